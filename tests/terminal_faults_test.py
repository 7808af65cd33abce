#!/usr/bin/env python3
"""The programs on a pty under the faults a terminal meets: every signal
that ends a program, a terminal that stops reading, a printer file at its
size limit, and key sequences of any length.

Each case compares the terminal's modes after the program with the modes it
was started with (echo and canonical mode back, nothing left raw) and reads
the bytes the program sent.

    terminal_faults_test.py BIN_DIR
"""
import fcntl
import os
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

BIN_DIR = os.path.abspath(sys.argv[1])
VELDOR = os.path.join(BIN_DIR, "veldor")
MIRTAS = os.path.join(BIN_DIR, "mirtas")
WORK = tempfile.mkdtemp()
FAILURES = []

MOUSE_ON = b"\x1b[?1000h"
MOUSE_OFF = b"\x1b[?1000l"
SELECT = "より選択".encode()  # the prompt of both programs' menus


def fail(msg):
    FAILURES.append(msg)
    print("FAIL: " + msg)


def env(**extra):
    e = {"PATH": "/usr/bin:/bin", "HOME": WORK, "TERM": "xterm", "LC_ALL": "C.UTF-8", "VELDOR_AMBIGUOUS_WIDTH": "1",
         # the program's own fault handling is tested, not a sanitizer's report
         "ASAN_OPTIONS": "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:handle_sigtrap=0"}
    e.update(extra)
    return e


class Pty:
    """A program on a pty of its own, as its controlling terminal."""

    def __init__(self, argv, environment, cwd=WORK, fsize=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes = termios.tcgetattr(slave)  # what the program finds

        def child():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            if fsize is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))

        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=environment, cwd=cwd,
                                     preexec_fn=child, close_fds=True)
        os.close(slave)
        self.out = b""

    def send(self, data):
        os.write(self.master, data)

    def pump(self, seconds):
        """Reads what comes within the time; False once the program has gone."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return True
            r, _, _ = select.select([self.master], [], [], left)
            if not r:
                return True
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return False
            if not data:
                return False
            self.out += data

    def wait_for(self, needle, seconds=10.0, start=0):
        end = time.monotonic() + seconds
        while needle not in self.out[start:] and time.monotonic() < end:
            if not self.pump(0.05):
                break
        return needle in self.out[start:]

    def settle(self, quiet=0.3, seconds=10.0):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            before = len(self.out)
            if not self.pump(quiet) or len(self.out) == before:
                return

    def ended(self, seconds, read=True):
        """The exit status once the program has ended within the time (the
        terminal read meanwhile only when read), None if it has not."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                break
            if read:
                self.pump(0.02)
            else:
                time.sleep(0.02)
        if self.proc.poll() is not None and read:
            self.pump(0.2)  # what it sent last
        return self.proc.poll()

    def modes_now(self):
        return termios.tcgetattr(self.master)

    def finish(self):
        """Ends the program if it still runs, draining the terminal."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.pump(0.2)
            self.proc.wait()
        os.close(self.master)


def modes_differ(before, after):
    names = ("iflag", "oflag", "cflag", "lflag")
    out = [n for n, a, b in zip(names, before, after) if a != b]
    if before[6] != after[6]:
        out.append("cc")
    return out


def check_restored(t, what, signo, mouse=True):
    status = t.proc.returncode
    if status != -signo:
        fail("%s: ended with status %r, not by signal %d" % (what, status, signo))
    diff = modes_differ(t.modes, t.modes_now())
    if diff:
        fail("%s: the terminal's modes are not the ones the program found (%s differ)" % (what, ", ".join(diff)))
    if mouse and MOUSE_ON in t.out and t.out.rfind(MOUSE_OFF) < t.out.rfind(MOUSE_ON):
        fail("%s: mouse reporting left on" % what)


# ===== Every signal that ends a program =====

# Signals whose default is to ignore, stop or continue, the two that cannot
# be caught, and the two the programs ignore on purpose (a write fault is a
# printer error): none of these ends a program that holds the terminal.
NOT_ENDING = {signal.SIGKILL, signal.SIGSTOP, signal.SIGCHLD, signal.SIGURG, signal.SIGWINCH, signal.SIGCONT,
              signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ}


def ending_signals():
    standard = [s for s in signal.valid_signals() if isinstance(s, signal.Signals) and s < 32]
    realtime = list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))
    return [int(s) for s in standard if s not in NOT_ENDING] + realtime


def signals_restore():
    sigs = ending_signals()
    for group in range(0, len(sigs), 12):
        terms = {s: Pty([VELDOR], env()) for s in sigs[group:group + 12]}
        for s, t in terms.items():
            if not t.wait_for(SELECT) or not t.wait_for(MOUSE_ON):
                fail("signal %d: the main menu did not come" % s)
                continue
            t.settle(0.1)
            os.kill(t.proc.pid, s)
        for s, t in terms.items():
            if t.ended(10) is None:
                fail("signal %d: the program still runs 10 s after it" % s)
            else:
                check_restored(t, "signal %d" % s, s)
            t.finish()


# ===== A terminal that reads nothing =====

# mirtas: D = 0.3, n = 0.013, k rows, then key 7 (the table on the screen)
# or key 9 (printed), Manning's formula.
def table_keys(rows, key):
    return b"1\r0.3\r6\r0.013\r4\r%d\r%s\rMANN\r" % (rows, key)


def stall(t, keys):
    """Types the keys, reads the table's start, then stops reading until the
    program can write no more."""
    t.wait_for(SELECT)
    t.settle(0.1)
    mark = len(t.out)
    t.send(keys)
    t.pump(0.5)
    started = len(t.out) - mark > 4096
    time.sleep(1.5)  # nothing read: the pty's queue fills within a few frames
    return started


def stalled_terminal():
    for signo in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        t = Pty([MIRTAS], env())
        what = "%s with the terminal not reading" % signal.Signals(signo).name
        if not stall(t, table_keys(10000000, b"7")):
            fail("%s: the table did not start" % what)
        os.kill(t.proc.pid, signo)
        if t.ended(5, read=False) is None:
            fail("%s: the program still runs 5 s after the signal" % what)
            t.pump(1)  # let it go on as before, to see what it leaves
            t.ended(5)
        else:
            # The hand-back bytes the terminal did not take are dropped:
            # only the modes can be set back.
            check_restored(t, what, signo, mouse=False)
        t.finish()


# ===== The printer file at its size limit, a signal in the middle =====

def whole_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    return data, data == b"" or data.endswith(b"\r\n")


def under_way(t, keys, prn):
    """Types the keys and reads the terminal until the printed table has put
    a megabyte into the file: the program is then in the middle of it (a
    table of 10,000,000 rows is 650 MB), however fast it prints."""
    t.wait_for(SELECT)
    t.settle(0.1)
    t.send(keys)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        t.pump(0.005)
        if os.path.exists(prn) and os.path.getsize(prn) > (1 << 20):
            return True
    return False


def printer_file_limit():
    # A file-size limit set on the running program just beyond what it has
    # written: the lines it still holds do not fit.
    for extra in (100, 1000, 30000):
        prn = os.path.join(WORK, "limit-%d.prn" % extra)
        t = Pty([MIRTAS], env(VELDOR_PRINTER=prn))
        what = "a signal in a printed table, %d bytes below the size limit" % extra
        if not under_way(t, table_keys(10000000, b"9"), prn):
            fail("%s: the table did not start" % what)
        size = os.path.getsize(prn) if os.path.exists(prn) else 0
        resource.prlimit(t.proc.pid, resource.RLIMIT_FSIZE, (size + extra, size + extra))
        os.kill(t.proc.pid, signal.SIGTERM)
        if t.ended(5, read=False) is None:
            t.pump(1)
            t.ended(5)
        t.finish()
        data, whole = whole_lines(prn)
        if not whole:
            fail("%s: the printer file ends inside a line: ...%r" % (what, data[-40:]))
        if len(data) <= size:
            fail("%s: the lines held at the signal were not written (%d bytes, %d before)" % (what, len(data), size))


# ===== Key sequences of any length, the X10 mouse form, late answers =====

def typed_nothing(keys, what):
    """keys at the main menu type nothing: the screen does not change (not a
    byte is sent), and a key after them is still taken (F1 opens its
    screen)."""
    t = Pty([VELDOR], env())
    if not t.wait_for(SELECT):
        fail("%s: the main menu did not come" % what)
    t.settle(0.1)
    mark = len(t.out)
    t.send(keys)
    t.settle(0.3)
    if t.out[mark:]:
        fail("%s: the screen changed: %r" % (what, t.out[mark:]))
    t.send(b"\x1bOP")
    if not t.wait_for("流量".encode(), 5, start=mark):
        fail("%s: F1 after it did not open the first screen" % what)
    t.finish()


def long_sequences():
    cases = [
        (b"\x1b[<0;1234567890;25M", "an SGR click with a ten-digit column"),
        (b"\x1b[<0;3;2500000000M", "an SGR click with a row beyond any number"),
        (b"\x1b[<0;3;10M\x1b[<0;3;10m", "an SGR click and release off the label line"),
        (b"\x1b[M #*\x1b[M#\x23*", "an X10 click and release off the label line"),
        (b"\x1b[<0;00000000000000000003;10M", "an SGR click with leading zeros"),
        (b"\x1b[1;30000000000000R", "a late position answer with a long column"),
        (b"\x1b[" + b"9" * 300 + b"~", "a 300-digit function key"),
        (b"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16R", "a position answer of sixteen fields"),
    ]
    for keys, what in cases:
        typed_nothing(keys, what)


def x10_label_click():
    """An X10 press on the label of F1 is F1, as the SGR form's is."""
    for form, keys in (("SGR", b"\x1b[<0;3;25M\x1b[<0;3;25m"), ("X10", b"\x1b[M #9\x1b[M##9")):
        t = Pty([VELDOR], env())
        t.wait_for(SELECT)
        t.settle(0.1)
        mark = len(t.out)
        t.send(keys)
        if not t.wait_for("流量".encode(), 5, start=mark):
            fail("a click in the %s form on F1's label did not open the first screen" % form)
        t.finish()


def main():
    if not os.path.exists("/dev/ptmx"):
        print("SKIP: no pseudo-terminals")
        return 77
    signals_restore()
    stalled_terminal()
    printer_file_limit()
    long_sequences()
    x10_label_click()
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
