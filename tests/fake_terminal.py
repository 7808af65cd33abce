"""A fake terminal for the programs: a pty, and a small emulation of an
xterm-like screen fed with the bytes the program sends.

The terminal speaks one character set (utf-8, cp932 or euc_jp), draws East
Asian ambiguous-width characters one or two columns wide, and answers the
cursor position request (ESC [ 6 n) with where its own cursor is, or never
answers; keys can be typed just before the answer. Its grid is what a user would see: one entry per column, "" for
the second column of a two-column character.
"""
import codecs
import os
import pty
import re
import select
import signal
import struct
import fcntl
import termios
import time
import unicodedata

CSI = re.compile(rb"\x1b\[([0-?]*)([ -/]*)([@-~])")


class FakeTerminal:
    def __init__(self, argv, env, encoding="utf-8", ambiguous=1, answers=True, rows=25, cols=80, ahead=b""):
        self.rows, self.cols = rows, cols
        self.encoding = encoding
        self.ambiguous = ambiguous
        self.answers = answers
        self.ahead = ahead  # keys "typed" just before the answer
        self.grid = [[" "] * cols for _ in range(rows)]
        self.row = self.col = 0
        self.pending_wrap = False
        self.last = None  # the character written last, for a repeat
        self.raw = b""  # every byte received
        self.requests = 0  # position requests seen
        self._buf = b""
        self._decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.started = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.status = None

    # ----- the program's side

    def send(self, data):
        os.write(self.fd, data)

    def pump(self, timeout, first_only=False):
        """Reads what the program sends within timeout seconds (with
        first_only, returns after the first bytes); False at its end."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return True
            r, _, _ = select.select([self.fd], [], [], left)
            if not r:
                return True
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                return False
            self.raw += data
            self.feed(data)
            if first_only:
                return True

    def wait_for(self, text, timeout=10.0):
        """Pumps until the screen shows text; True if it did."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if text in self.text():
                return True
            if not self.pump(0.05, first_only=True):
                return text in self.text()
        return text in self.text()

    def settle(self, quiet=0.3, timeout=10.0):
        """Pumps until the program has sent nothing for quiet seconds."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            before = len(self.raw)
            if not self.pump(quiet):
                return
            if len(self.raw) == before:
                return

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        end = time.monotonic() + 5
        try:
            while self.pump(0.2) and time.monotonic() < end:
                pass
        except OSError:
            pass
        if time.monotonic() >= end:
            os.kill(self.pid, signal.SIGKILL)
        _, self.status = os.waitpid(self.pid, 0)
        os.close(self.fd)

    # ----- the screen

    def text(self):
        return "\n".join("".join(line) for line in self.grid)

    def line(self, r):
        return "".join(self.grid[r])

    def width(self, ch):
        if self.encoding != "utf-8":
            # a character of two bytes is two columns; SS2 katakana one
            e = ch.encode(self.encoding, errors="replace")
            return 1 if len(e) == 1 or (self.encoding == "euc_jp" and e[0] == 0x8E) else 2
        if unicodedata.combining(ch):
            return 0
        eaw = unicodedata.east_asian_width(ch)
        if eaw in ("W", "F"):
            return 2
        if eaw == "A":
            return self.ambiguous
        return 1

    def feed(self, data):
        self._buf += data
        buf = self._buf
        i = 0
        while i < len(buf):
            b = buf[i]
            if b == 0x1B:
                if i + 1 >= len(buf):
                    break  # the rest of the sequence comes later
                if buf[i + 1 : i + 2] == b"[":
                    m = CSI.match(buf, i)
                    if not m:
                        if len(buf) - i < 32:
                            break
                        i += 2
                        continue
                    self.control(m.group(1).decode(), m.group(3).decode())
                    i = m.end()
                elif buf[i + 1 : i + 2] in (b"(", b")"):
                    if i + 2 >= len(buf):
                        break
                    i += 3
                else:
                    i += 2
            elif b == 0x0D:
                self.col, self.pending_wrap = 0, False
                i += 1
            elif b == 0x0A:
                self.row = min(self.row + 1, self.rows - 1)
                self.pending_wrap = False
                i += 1
            elif b < 0x20:
                i += 1
            else:
                j = i
                while j < len(buf) and buf[j] >= 0x20 and buf[j] != 0x1B:
                    j += 1
                for ch in self._decoder.decode(buf[i:j]):
                    self.put(ch)
                i = j
        self._buf = buf[i:]

    def control(self, params, final):
        if params.startswith("?"):
            return
        ps = [int(p) if p else 0 for p in params.split(";")] if params else []
        arg = lambda k, d: ps[k] if k < len(ps) and ps[k] > 0 else d
        if final == "H":
            self.row = min(arg(0, 1), self.rows) - 1
            self.col = min(arg(1, 1), self.cols) - 1
            self.pending_wrap = False
        elif final == "J" and arg(0, 0) == 2:
            self.grid = [[" "] * self.cols for _ in range(self.rows)]
        elif final == "K":
            self.break_wide(self.row, self.col)
            for c in range(self.col, self.cols):
                self.grid[self.row][c] = " "
        elif final == "b" and self.last is not None:
            # the character written last, n times more
            for _ in range(arg(0, 1)):
                self.put(self.last)
        elif final == "n" and params == "6":
            self.requests += 1
            if self.ahead:
                self.send(self.ahead)
                self.ahead = b""
            if self.answers:
                self.send(b"\x1b[%d;%dR" % (self.row + 1, self.col + 1))

    def break_wide(self, r, c):
        if self.grid[r][c] == "" and c > 0:
            self.grid[r][c - 1] = " "
        if c + 1 < self.cols and self.grid[r][c + 1] == "":
            self.grid[r][c + 1] = " "

    def put(self, ch):
        w = self.width(ch)
        if w == 0:
            return
        if self.pending_wrap or self.col + w > self.cols:
            self.col = 0
            self.row = min(self.row + 1, self.rows - 1)
            self.pending_wrap = False
        for k in range(w):
            self.break_wide(self.row, self.col + k)
        self.last = ch
        self.grid[self.row][self.col] = ch
        if w == 2:
            self.grid[self.row][self.col + 1] = ""
        self.col += w
        if self.col >= self.cols:
            self.col = self.cols - 1
            self.pending_wrap = True


# ===== The model's columns =====

# Where JIS X 0208 (and so Python's euc_jp) and code page 932 give one
# character different code points.
JIS_TO_CP932 = {"\u301c": "\uff5e", "\u2212": "\uff0d", "\u00ac": "\uffe2", "\u2016": "\u2225", "\u00a2": "\uffe0", "\u00a3": "\uffe1"}
# Controls shown as symbols in the key labels: a blank where the terminal's
# set has no such glyph.
SYMBOLS = set(chr(c) for c in range(0x2400, 0x2422)) | {"\u21b5"}


def model_columns(line):
    """(column, character, columns) of each character of a headless dump line,
    as the model places them: a character of two bytes in page 932 takes two."""
    out, col = [], 0
    for ch in line:
        w = len(ch.encode("cp932", errors="replace")) if ch not in SYMBOLS and ord(ch) >= 0x80 else 1
        if ch == "\u2500":
            w = 2
        out.append((col, ch, w))
        col += w
    return out


def misalignment(term, dump_lines, legacy=False):
    """Empty when the terminal's grid holds every character of the dump in
    the model's column (the second column of a two-column character holding
    its second half, a pad blank or the bar again); else the first fault."""
    for r, line in enumerate(dump_lines[: term.rows]):
        g = term.grid[r]
        end = 0
        for col, ch, w in model_columns(line):
            want = " " if legacy and ch in SYMBOLS else ch
            got = JIS_TO_CP932.get(g[col], g[col]) if legacy else g[col]
            if got != want:
                return "row %d col %d: expected %r, the terminal shows %r\n  model:    %s\n  terminal: %s" % (
                    r + 1, col + 1, want, got, line, term.line(r))
            if w == 2 and g[col + 1] not in ("", " ", ch):
                return "row %d col %d: after %r the terminal shows %r" % (r + 1, col + 2, ch, g[col + 1])
            end = col + w
        rest = "".join(g[end:]).strip()
        if rest:
            return "row %d: beyond the model's line the terminal shows %r" % (r + 1, rest)
    return ""
