#!/usr/bin/env python3
"""A terminal line the test can slow down: runs a command on a pty of its
own and relays between it and the terminal it was started on.

    slow_terminal.py PIDFILE COMMAND...

Keys go through at once, as typed (the outer terminal is put in raw mode,
so Ctrl-C and Ctrl-Z reach the inner line discipline and become signals
there). The command's output goes through at full speed until the relay
gets SIGUSR1; from then on it passes RATE bytes a second (SLOW_TERMINAL_RATE,
2000 unless set), like a slow serial line or a stalled link, until SIGUSR2
makes it fast again. A program writing a long table to a slowed line is
held in its writes, so a case can act on the table while it runs however
fast the machine computes it. The window size is passed on at the start and
on every SIGWINCH. The relay's pid goes to PIDFILE; it ends when the command
does, with its status.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import tty

RATE = int(os.environ.get("SLOW_TERMINAL_RATE", "2000"))
slow = False


def set_slow(on):
    global slow
    slow = on


def copy_size(master):
    try:
        size = fcntl.ioctl(sys.stdin.fileno(), termios.TIOCGWINSZ, b"\0" * 8)
        fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    except OSError:
        pass


def main():
    pidfile, argv = sys.argv[1], sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    copy_size(master)
    signal.signal(signal.SIGWINCH, lambda *_: copy_size(master))
    signal.signal(signal.SIGUSR1, lambda *_: set_slow(True))
    signal.signal(signal.SIGUSR2, lambda *_: set_slow(False))
    with open(pidfile + ".tmp", "w") as f:
        f.write(str(os.getpid()))
    os.rename(pidfile + ".tmp", pidfile)

    stdin, stdout = sys.stdin.fileno(), sys.stdout.fileno()
    saved = termios.tcgetattr(stdin)
    tty.setraw(stdin)
    status = 0
    try:
        while True:
            try:
                ready, _, _ = select.select([stdin, master], [], [], 0.05)
            except InterruptedError:
                continue
            if stdin in ready:
                data = os.read(stdin, 1024)
                if data:
                    os.write(master, data)
            if master in ready:
                try:
                    data = os.read(master, 64 if slow else 65536)
                except OSError:  # the command and all its children are gone
                    break
                if not data:
                    break
                os.write(stdout, data)
                if slow:
                    time.sleep(len(data) / RATE)
    finally:
        termios.tcsetattr(stdin, termios.TCSADRAIN, saved)
        _, raw = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(raw)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
