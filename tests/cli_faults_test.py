#!/usr/bin/env python3
"""The command line as a whole process under faults: an ending signal while
standard output is a pipe nobody reads, while --input waits on a terminal
(the first Ctrl-C) or on a FIFO whose writer stalls; /dev/zero as input
under a memory limit; a full filesystem and a file size limit; a closed or
failing standard output; the peak resident set of a long input.

Every wait is for an event (the pipe full, the input taken, the process
asleep), with generous limits; the time from a signal to the end is printed,
not judged against the machine's speed.

    cli_faults_test.py BIN_DIR

BIN_DIR holds veldor and mirtas: the native programs or the Node wrappers,
which must give the same statuses."""
import array
import fcntl
import os
import pty
import resource
import signal
import subprocess
import sys
import tempfile
import termios
import time

BIN = sys.argv[1]
VELDOR = os.path.join(BIN, "veldor")
MIRTAS = os.path.join(BIN, "mirtas")
LONG_SWEEP = ["calc", "hw-flow", "D=0.000001:1:0.000001", "I=0.005", "C=130"]
LIMIT = 30.0  # seconds for any awaited event: far beyond what it takes
failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def wait_until(condition, limit=LIMIT):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.01)
    return False


def in_pipe(fd):
    n = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, n)
    return n[0]


def asleep(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"
    except OSError:
        return False


def ended(p, limit=LIMIT):
    """The exit status after the process ends, and the seconds it took."""
    t = time.monotonic()
    try:
        p.wait(limit)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return None, limit
    return p.returncode, time.monotonic() - t


def whole_records(data, end=b"\r\n"):
    return data.endswith(end) and all(line.endswith(b"\r") for line in data.split(b"\n")[:-1])


def read_all(fd):
    data = b""
    while True:
        chunk = os.read(fd, 1 << 16)
        if not chunk:
            return data
        data += chunk


# ----- a signal while standard output is a pipe that is not read
for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    r, w = os.pipe()
    size = fcntl.fcntl(r, 1032)  # F_GETPIPE_SZ
    p = subprocess.Popen([VELDOR] + LONG_SWEEP + ["--format", "csv"], stdout=w, stderr=subprocess.PIPE)
    os.close(w)
    # Full to within a write: the writer can only be waiting now.
    full = wait_until(lambda: in_pipe(r) > size - 4096 and asleep(p.pid))
    p.send_signal(sig)
    status, took = ended(p)
    data = read_all(r)
    os.close(r)
    err = p.stderr.read()
    check(full, f"{sig.name}, pipe not read: the pipe filled")
    check(status == -sig, f"{sig.name}, pipe not read: ended by the signal ({status}, {took * 1000:.0f} ms)")
    check(whole_records(data) and data.startswith(b"D [m],I,C"),
          f"{sig.name}, pipe not read: the output ends with a whole record ({data[-24:]!r})")
    check(err == b"", f"{sig.name}, pipe not read: nothing on standard error ({err[:80]!r})")


# ----- a signal while standard output is a terminal that takes nothing more
# (a paused window): the pty's master is never read
master, slave = pty.openpty()
p = subprocess.Popen([VELDOR] + LONG_SWEEP, stdout=slave, stderr=subprocess.PIPE)
os.close(slave)
last = [-1]


def stalled():
    now = in_pipe(master)
    still = now > 0 and now == last[0] and asleep(p.pid)
    last[0] = now
    return still


full = wait_until(lambda: time.sleep(0.05) or stalled())
p.send_signal(signal.SIGTERM)
status, took = ended(p)
os.close(master)
check(full and status == -signal.SIGTERM,
      f"SIGTERM, a terminal that reads nothing: ended by it ({status}, {took * 1000:.0f} ms)")

# ----- a signal while --input - waits on a terminal: Ctrl-C typed once,
# and SIGTERM and SIGHUP sent
def on_terminal(how):
    master, slave = pty.openpty()
    out = tempfile.TemporaryFile()

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    p = subprocess.Popen([VELDOR, "calc", "weston", "--input", "-", "--format", "csv"], stdin=slave, stdout=out,
                         stderr=subprocess.PIPE, preexec_fn=own_terminal)
    os.write(master, b"D,Q,L\n0.3,0.05,100\n")
    # The two lines taken, and the program asleep waiting for more.
    taken = wait_until(lambda: in_pipe(slave) == 0 and asleep(p.pid))
    if how == "ctrl-c":
        os.write(master, b"\x03")
        sig = signal.SIGINT
    else:
        sig = how
        p.send_signal(sig)
    status, took = ended(p)
    err = p.stderr.read()
    os.close(master)
    os.close(slave)
    name = "Ctrl-C" if how == "ctrl-c" else how.name
    check(taken, f"{name}, --input - on a terminal: the rows were taken")
    check(status == -sig, f"{name}, --input - on a terminal: ended by the first one ({status}, {took * 1000:.0f} ms)")
    check(err == b"", f"{name}, --input - on a terminal: nothing on standard error ({err[:80]!r})")


for how in ("ctrl-c", signal.SIGTERM, signal.SIGHUP):
    on_terminal(how)

# ----- a FIFO whose writer writes a header and stalls
with tempfile.TemporaryDirectory() as d:
    fifo = os.path.join(d, "cases")
    os.mkfifo(fifo)
    p = subprocess.Popen([VELDOR, "calc", "weston", "--input", fifo], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    w = os.open(fifo, os.O_WRONLY)  # waits for the program to open it
    os.write(w, b"D,Q,L\n")
    taken = wait_until(lambda: asleep(p.pid))
    p.send_signal(signal.SIGTERM)
    status, took = ended(p)
    os.close(w)
    check(taken and status == -signal.SIGTERM,
          f"SIGTERM, --input from a stalled FIFO: ended by it ({status}, {took * 1000:.0f} ms)")


# ----- /dev/zero as input under a memory limit: a usage fault naming the
# line, no abort. Node reserves far more address space than it uses, so
# there the limit is on the data segment's growth instead.
def limited(kind):
    def preexec():
        resource.setrlimit(kind, (256 << 20, 256 << 20))
    return preexec


native = open(VELDOR, "rb").read(4) == b"\x7fELF"
# A sanitizer's shadow memory is no measure of the program's own.
sanitized = native and b"__asan_init" in open(VELDOR, "rb").read()
p = subprocess.run([VELDOR, "calc", "weston", "--input", "/dev/zero"], capture_output=True, timeout=120,
                   preexec_fn=None if sanitized else limited(resource.RLIMIT_AS if native else resource.RLIMIT_DATA))
check(p.returncode == 2 and p.stdout == b"" and p.stderr.count(b"\n") == 1 and b"/dev/zero: line 1 is longer" in p.stderr,
      f"--input /dev/zero under a memory limit: a usage fault ({p.returncode}, {p.stderr[:100]!r})")


# ----- a file size limit and a full filesystem: status 1, one line naming
# the cause, the file ending with its last whole record
def sized(blocks):
    def preexec():
        resource.setrlimit(resource.RLIMIT_FSIZE, (blocks * 1024, blocks * 1024))
    return preexec


with tempfile.TemporaryDirectory() as d:
    for fmt, end in (("csv", b"\r\n"), ("json", b"}\n")):
        path = os.path.join(d, "out." + fmt)
        with open(path, "wb") as f:
            p = subprocess.run([VELDOR] + LONG_SWEEP + ["--format", fmt], stdout=f, stderr=subprocess.PIPE,
                               timeout=120, preexec_fn=sized(101))
        data = open(path, "rb").read()
        check(p.returncode == 1 and p.stderr == b"veldor calc: standard output: File too large\n",
              f"ulimit -f, {fmt}: status 1 and the cause ({p.returncode}, {p.stderr!r})")
        check(0 < len(data) <= 101 * 1024 and data.endswith(end),
              f"ulimit -f, {fmt}: cut back to a whole record ({len(data)} bytes, {data[-12:]!r})")

mount = tempfile.mkdtemp()
if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", mount], capture_output=True).returncode == 0:
    try:
        path = os.path.join(mount, "full.csv")
        with open(path, "wb") as f:
            p = subprocess.run([VELDOR] + LONG_SWEEP + ["--format", "csv"], stdout=f, stderr=subprocess.PIPE,
                               timeout=120)
        data = open(path, "rb").read()
        check(p.returncode == 1 and p.stderr == b"veldor calc: standard output: No space left on device\n",
              f"a full filesystem: status 1 and the cause ({p.returncode}, {p.stderr!r})")
        check(len(data) > 0 and whole_records(data), f"a full filesystem: whole records ({len(data)} bytes)")
    finally:
        subprocess.run(["umount", mount])
else:
    print("skip a full filesystem: no tmpfs can be mounted here")
os.rmdir(mount)

# ----- a closed or failing standard output
for args, who in ((["calc", "hw-flow", "D=1", "I=1", "C=1"], "veldor calc"), (["--help"], "veldor"),
                  (["calc", "--help"], "veldor calc")):
    p = subprocess.run([VELDOR] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60,
                       preexec_fn=lambda: os.close(1))
    check(p.returncode == 1 and p.stderr == f"{who}: standard output: Bad file descriptor\n".encode(),
          f"{' '.join(args)} with standard output closed: status 1 ({p.returncode}, {p.stderr!r})")
for program, args, who in ((VELDOR, ["--version"], "veldor"), (MIRTAS, ["--help"], "mirtas"),
                           (MIRTAS, ["table", "kutter", "D=1", "n=0.013"], "mirtas table")):
    with open("/dev/full", "wb") as full:
        p = subprocess.run([program] + args, stdout=full, stderr=subprocess.PIPE, timeout=60)
    check(p.returncode == 1 and p.stderr == f"{who}: standard output: No space left on device\n".encode(),
          f"{who} {' '.join(args)} to /dev/full: status 1 and one line ({p.returncode}, {p.stderr!r})")

# ----- memory: a long input streams. Its rows are fed through a pipe and
# the peak resident set read once every row has been taken, the program
# still waiting for the end: a program that gathers its input holds it all
# then (28 MB of text here). The bound is near the program's own (native
# about 2 MB, Node its runtime's 60).
def vm_hwm(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) << 10
    return 0


bound = (8 if native else 80) << 20
rows = 2_000_000
with tempfile.TemporaryFile() as out:
    p = subprocess.Popen([VELDOR, "calc", "hw-flow", "--input", "-", "--format", "csv"], stdin=subprocess.PIPE,
                         stdout=out, stderr=subprocess.DEVNULL)
    p.stdin.write(b"D [mm],I,C\n")
    for _ in range(rows // 10_000):
        p.stdin.write(b"300,0.005,120\n" * 10_000)
    p.stdin.flush()
    taken = wait_until(lambda: in_pipe(p.stdin.fileno()) == 0 and asleep(p.pid))
    peak = vm_hwm(p.pid)
    p.stdin.close()
    status, _ = ended(p)
    out.seek(0)
    lines = sum(chunk.count(b"\n") for chunk in iter(lambda: out.read(1 << 20), b""))
check(taken and status == 0 and lines == rows + 1, f"{rows} rows of --input -: every record ({lines} lines)")
if sanitized:
    print(f"skip {rows} rows of --input -: peak resident set {peak >> 20} MB, a sanitizer's")
else:
    check(0 < peak < bound, f"{rows} rows of --input -: peak resident set {peak >> 20} MB (bound {bound >> 20} MB)")

print(f"{failures} failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
