#!/usr/bin/env python3
# Reads a tmux `capture-pane -p -e -N` dump into cells: one per terminal
# column, a two-column character taking two, each with the attributes that
# the SGR codes before it left in force (tmux carries them across lines).
# Columns are what the terminal shows: the programs draw the characters that
# take two columns on their screen but one on a terminal (x, square root, box
# bars and the like) with a pad after them, so a capture's characters at
# their terminal widths land in the screen's own columns.
#
# Usage: grid.py CAPTURE find ROW TEXT [NTH] | attr ROW TEXT | span ROW C1 C2
#        | runs ROW CHAR | attrs R1 R2 C1 C2 | bg R1 R2 C1 C2 COLOUR
import re
import sys
import unicodedata

NAMES = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"]
FLAGS = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink", 7: "rev", 8: "hidden", 9: "strike"}
OFF = {22: ("bold", "dim"), 23: ("italic",), 24: ("underline",), 25: ("blink",), 27: ("rev",), 28: ("hidden",), 29: ("strike",)}
ESCAPE = re.compile(r"\x1b\[([0-?]*)([ -/]*)([@-~])|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b.")


def width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def sgr(state, params):
    ps = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(ps):
        p = ps[i]
        if p == 0:
            state.clear()
            state.update(fg="default", bg="default")
        elif p in FLAGS:
            state[FLAGS[p]] = True
        elif p in OFF:
            for f in OFF[p]:
                state.pop(f, None)
        elif 30 <= p <= 37:
            state["fg"] = NAMES[p - 30]
        elif p == 39:
            state["fg"] = "default"
        elif 40 <= p <= 47:
            state["bg"] = NAMES[p - 40]
        elif p == 49:
            state["bg"] = "default"
        elif 90 <= p <= 97:
            state["fg"] = "bright-" + NAMES[p - 90]
        elif 100 <= p <= 107:
            state["bg"] = "bright-" + NAMES[p - 100]
        elif p in (38, 48):
            key = "fg" if p == 38 else "bg"
            if i + 2 < len(ps) and ps[i + 1] == 5:
                state[key] = "colour%d" % ps[i + 2]
                i += 2
            elif i + 1 < len(ps) and ps[i + 1] == 2 and i + 4 < len(ps):
                state[key] = "rgb(%d,%d,%d)" % tuple(ps[i + 2:i + 5])
                i += 4
        i += 1


def describe(state):
    flags = sorted(f for f in FLAGS.values() if state.get(f))
    return " ".join(["fg=" + state["fg"], "bg=" + state["bg"]] + flags)


def parse(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    state = {"fg": "default", "bg": "default"}
    rows = []
    for line in lines:
        cells = []  # (character or "" for the second column, attributes)
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = ESCAPE.match(line, i)
                if m is None:
                    i += 1
                    continue
                if m.group(3) == "m":
                    sgr(state, m.group(1))
                i = m.end()
                continue
            ch = line[i]
            w = width(ch)
            attrs = describe(state)
            if w == 0 and cells:
                cells[-1] = (cells[-1][0] + ch, cells[-1][1])
            else:
                cells.append((ch, attrs))
                if w == 2:
                    cells.append(("", attrs))
            i += 1
        rows.append(cells)
    return rows


def row_text(cells):
    text, cols = "", []
    for c, (ch, _) in enumerate(cells):
        if ch:
            text += ch
            cols.extend([c + 1] * len(ch))
    return text, cols


def find(rows, r, needle, nth=1):
    cells = rows[r - 1] if 0 < r <= len(rows) else []
    text, cols = row_text(cells)
    at = -1
    for _ in range(nth):
        at = text.find(needle, at + 1)
        if at < 0:
            return None
    start = cols[at]
    end = start + sum(width(ch) for ch in needle) - 1
    return start, end


def uniform(cells, c1, c2):
    seen = []
    for c in range(c1, c2 + 1):
        a = cells[c - 1][1] if c <= len(cells) else "(no cell)"
        if a not in seen:
            seen.append(a)
    return seen[0] if len(seen) == 1 else "mixed: " + " | ".join(seen)


def main():
    rows = parse(sys.argv[1])
    cmd, args = sys.argv[2], sys.argv[3:]
    if cmd == "find":
        hit = find(rows, int(args[0]), args[1], int(args[2]) if len(args) > 2 else 1)
        if hit is None:
            sys.exit(1)
        print(*hit)
    elif cmd == "attr":
        hit = find(rows, int(args[0]), args[1])
        if hit is None:
            print("(not found)")
            sys.exit(1)
        print(uniform(rows[int(args[0]) - 1], *hit))
    elif cmd == "span":
        r = int(args[0])
        print(uniform(rows[r - 1] if r <= len(rows) else [], int(args[1]), int(args[2])))
    elif cmd == "runs":
        cells = rows[int(args[0]) - 1]
        runs, start = [], None
        for c, (ch, _) in enumerate(cells + [(" ", "")]):
            if ch == args[1] and start is None:
                start = c + 1
            elif ch != args[1] and start is not None:
                runs.append("%d-%d" % (start, c))
                start = None
        print(" ".join(runs))
    elif cmd == "attrs":  # the distinct attributes of the cells in rows r1-r2, columns c1-c2
        r1, r2, c1, c2 = (int(a) for a in args[:4])
        seen = []
        for r in range(r1, r2 + 1):
            cells = rows[r - 1] if r <= len(rows) else []
            for c in range(c1, min(c2, len(cells)) + 1):
                if cells[c - 1][1] not in seen:
                    seen.append(cells[c - 1][1])
        print("\n".join(seen))
    elif cmd == "bg":
        r1, r2, c1, c2, want = int(args[0]), int(args[1]), int(args[2]), int(args[3]), args[4]
        bad = []
        for r in range(r1, r2 + 1):
            cells = rows[r - 1] if r <= len(rows) else []
            for c in range(c1, c2 + 1):
                # a cell never written is not in the capture: the terminal's own
                a = cells[c - 1][1] if c <= len(cells) else "fg=default bg=default"
                if " bg=" + want + " " not in " " + a + " ":
                    bad.append("%d:%d %s" % (r, c, a))
        print("%d %s" % (len(bad), "; ".join(bad[:3])))
    else:
        sys.exit("unknown command " + cmd)


main()
