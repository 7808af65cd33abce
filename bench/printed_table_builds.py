#!/usr/bin/env python3
"""A 1,000,000-row printed table (Manning, D = 0.3 m, n = 0.013, gradients
0.001 + j x 0.000001) by two builds of mirtas, side by side: whole
processes, headless, the printer a file, the two run in turn within each
round so that the machine's load falls on both alike. Prints each build's
median wall and CPU time, and whether their printer files are the same.

    bench/printed_table_builds.py OLD_BIN_DIR NEW_BIN_DIR [ROUNDS]
"""
import filecmp
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

KEYS = b"1\n0.3\n3\n0.001\n4\n1000000\n5\n0.000001\n6\n0.013\n9\nMANN\nx"


def main():
    builds = {"old": sys.argv[1], "new": sys.argv[2]}
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp()
    wall = {k: [] for k in builds}
    cpu = {k: [] for k in builds}
    for _ in range(rounds):
        for name, bin_dir in builds.items():
            out = os.path.join(work, name + ".prn")
            if os.path.exists(out):
                os.remove(out)
            r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.monotonic()
            subprocess.run([os.path.join(bin_dir, "mirtas")], input=KEYS, stdout=subprocess.DEVNULL,
                           env={"VELDOR_PRINTER": out, "PATH": "/usr/bin:/bin"}, check=True)
            wall[name].append(time.monotonic() - t0)
            r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[name].append(r1.ru_utime - r0.ru_utime + r1.ru_stime - r0.ru_stime)
    for name in builds:
        print("%s: wall median %.3f s (%.3f-%.3f), CPU median %.3f s" %
              (name, statistics.median(wall[name]), min(wall[name]), max(wall[name]), statistics.median(cpu[name])))
    same = filecmp.cmp(os.path.join(work, "old.prn"), os.path.join(work, "new.prn"), shallow=False)
    print("printer files %s (%d bytes)" % ("the same" if same else "DIFFER", os.path.getsize(os.path.join(work, "new.prn"))))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
