#!/usr/bin/env python3
"""Start-up on a terminal, with and without the ambiguous-width probe: the
time from starting veldor in a pty to the moment the fake terminal of
tests/fake_terminal.py shows the whole main menu (its key labels, drawn
last). Settings interleaved, round by round, so that the machine's load
falls on all of them alike.

    bench/probe_startup.py BIN_DIR [ROUNDS]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from fake_terminal import FakeTerminal  # noqa: E402

BIN_DIR = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
VELDOR = os.path.join(BIN_DIR, "veldor")
BASE = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "TERM": "xterm"}

SETTINGS = [
    ("VELDOR_AMBIGUOUS_WIDTH=1 (no probe)", {"VELDOR_AMBIGUOUS_WIDTH": "1"}, True),
    ("terminal answers the probe", {}, True),
    ("terminal never answers", {}, False),
]


def once(env, answers):
    t0 = time.monotonic()
    term = FakeTerminal([VELDOR], dict(BASE, **env), answers=answers)
    shown = term.wait_for("10終了")
    t1 = time.monotonic()
    term.close()
    if not shown:
        raise SystemExit("the main menu never showed")
    return (t1 - t0) * 1000.0


times = {name: [] for name, _, _ in SETTINGS}
for _ in range(ROUNDS):
    for name, env, answers in SETTINGS:
        times[name].append(once(env, answers))

print("machine: nproc %d, load %s; %d rounds" % (os.cpu_count(), " ".join("%.1f" % x for x in os.getloadavg()), ROUNDS))
base = statistics.median(times[SETTINGS[0][0]])
for name, _, _ in SETTINGS:
    t = sorted(times[name])
    med = statistics.median(t)
    print("%-40s median %6.1f ms  (min %6.1f, 90%% %6.1f)  %+6.1f ms" % (name, med, t[0], t[int(len(t) * 0.9) - 1], med - base))
