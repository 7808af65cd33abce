#!/usr/bin/env python3
"""The screen table in a pseudo-terminal with frames against headless.

    bench/pty_table.py BIN_DIR [ROWS [ROUNDS]]

Runs BIN_DIR/mirtas with the keys of a Manning table (D = 0.3, n = 0.013,
I0 = 0.001, pitch 0.000001, ROWS rows, default 1,000,000), its wait's key
and key 10 in both programs, alternately headless (keys on standard input,
dumps to /dev/null) and on an 80 x 25 pseudo-terminal read until the
programs end (TERM=xterm-256color), ROUNDS of each (default 9); prints the
medians of the whole processes and their ratio.
"""
import os, pty, sys, time, select, struct, fcntl, termios, subprocess, statistics
binp = os.path.join(sys.argv[1], "mirtas")
rows = sys.argv[2] if len(sys.argv) > 2 else "1000000"
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
keys = "1\r0.3\r3\r0.001\r4\r%s\r5\r0.000001\r6\r0.013\r7\rMANN\rx10\r10\r" % rows
def in_pty():
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ['TERM'] = 'xterm-256color'; os.environ['VELDOR_AMBIGUOUS_WIDTH'] = '1'
        os.execv(binp, [binp])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    os.write(fd, keys.encode())
    while True:
        r,_,_ = select.select([fd],[],[],0.05)
        if r:
            try:
                if not os.read(fd, 65536): break
            except OSError: break
    os.waitpid(pid, 0); os.close(fd)
    return time.perf_counter() - t0
def headless():
    t0 = time.perf_counter()
    subprocess.run([binp], input=keys.replace("\r","\n").encode(), stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t0
p=[]; h=[]
for i in range(rounds):
    h.append(headless()); p.append(in_pty())
mp, mh = statistics.median(p), statistics.median(h)
print("pty %.3f s, headless %.3f s, ratio %.3f" % (mp, mh, mp/mh))
