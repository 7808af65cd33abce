#!/usr/bin/env python3
"""veldor on Japanese terminals, through a pty and the fake terminal of
fake_terminal.py: terminals that draw ambiguous-width characters one or two
columns wide (asked with the cursor position request, or never answering),
and terminals that speak Shift-JIS or EUC-JP as the locale says.

Every screen the fake terminal shows is compared with the model's own
screen, the headless dump of the same keys: each character must stand in
its model column.

    terminal_jp_test.py BIN_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fake_terminal import SYMBOLS, FakeTerminal, JIS_TO_CP932, misalignment  # noqa: E402

BIN_DIR = os.path.abspath(sys.argv[1])
VELDOR = os.path.join(BIN_DIR, "veldor")
MIRTAS = os.path.join(BIN_DIR, "mirtas")
WORK = tempfile.mkdtemp()
FAILURES = []

F1, F9, F10 = b"\x1bOP", b"\x1b[20~", b"\x1b[21~"

# (name, keys from the start, text that shows the screen is there)
SCREENS = [
    ("main menu", b"", "選択してください"),
    ("flow (formula)", F1, "Ｑ：流量（ｍ3／sec）"),
    ("Kutter (fraction bars)", F1 + F10 + F9, "Ｋｕｔｔｅｒ"),
    ("conversion 5 (× and ÷)", F1 + F10 + F9 + F10 + b"N\r5\r", "等値換算延長Ｌ2"),
]


def fail(msg):
    FAILURES.append(msg)
    print("FAIL: " + msg)


def base_env(**extra):
    env = {"PATH": "/usr/bin:/bin", "HOME": WORK, "TERM": "xterm"}
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def dump_after(keys, program=VELDOR):
    """The model's screen once the keys have been typed: the headless dump."""
    out = subprocess.run([program], input=keys.replace(b"\r", b"\n"), stdout=subprocess.PIPE, cwd=WORK, env=base_env(), timeout=30).stdout
    return out.decode("utf-8").split("\f\n")[-1].split("\n")


def start(encoding="utf-8", ambiguous=1, answers=True, ahead=b"", program=VELDOR, **env):
    return FakeTerminal([program], base_env(**env), encoding=encoding, ambiguous=ambiguous, answers=answers, ahead=ahead)


def aligned(term, model, legacy=False, timeout=10.0):
    """Pumps until the terminal shows the model's screen, within timeout
    seconds however busy the machine is; None then, else the last
    misalignment."""
    end = time.monotonic() + timeout
    while True:
        m = misalignment(term, model, legacy)
        if not m or time.monotonic() >= end:
            return m
        if not term.pump(0.05, first_only=True):
            return misalignment(term, model, legacy)


def walk_screens(term, what, legacy=False, expect_aligned=True):
    """Goes through SCREENS; the misalignments found, by screen. Where the
    screens are expected to line up, each is waited for until it does; where
    they cannot, each is taken once the program has gone quiet (a screen
    drawn only in part under load misaligns all the more)."""
    faults, typed = [], b""
    for name, keys, marker in SCREENS:
        term.send(keys[len(typed):])
        typed = keys
        if not term.wait_for(marker):
            faults.append("%s: %s never showed; the terminal shows:\n%s" % (what, name, term.text()))
            break
        if expect_aligned:
            m = aligned(term, dump_after(keys), legacy)
        else:
            term.settle(0.2)
            m = misalignment(term, dump_after(keys), legacy)
        if m:
            faults.append("%s, %s: %s" % (what, name, m))
    return faults


# ===== Ambiguous widths =====

WIDTH_CASES = [
    # what, terminal's width of ambiguous characters, answers, environment, position requests, lines up
    ("terminal answers: one column", 1, True, {}, 1, True),
    ("terminal answers: two columns", 2, True, {}, 1, True),
    ("terminal never answers, draws one column", 1, False, {}, 1, True),
    ("VELDOR_AMBIGUOUS_WIDTH=2, terminal never answers", 2, False, {"VELDOR_AMBIGUOUS_WIDTH": "2"}, 0, True),
    ("VELDOR_AMBIGUOUS_WIDTH=1 on a two-column terminal", 2, True, {"VELDOR_AMBIGUOUS_WIDTH": "1"}, 0, False),
    ("terminal never answers, draws two columns", 2, False, {}, 1, False),
]

for what, amb, answers, env, requests, lines_up in WIDTH_CASES:
    term = start(ambiguous=amb, answers=answers, **env)
    faults = walk_screens(term, what, expect_aligned=lines_up)
    term.close()
    if term.requests != requests:
        fail("%s: %d position requests, expected %d" % (what, term.requests, requests))
    if lines_up and faults:
        for f in faults:
            fail(f)
    if not lines_up and len(faults) < 2:
        # the formula screens cannot line up when the width is wrong
        fail("%s: the screens lined up, though the width the program assumed is wrong" % what)

# Keys typed while the width is asked are not lost, and they are decoded as
# keys typed later are: Esc then a digit is the function key.
for what, answers, ahead in (("F1 typed before the answer", True, F1), ("F1 typed while the terminal keeps silent", False, F1),
                             ("Esc 1 typed before the answer", True, b"\x1b1")):
    term = start(ambiguous=2 if answers else 1, answers=answers, ahead=ahead)
    if not term.wait_for("Ｑ：流量（ｍ3／sec）"):
        fail("%s: the flow screen never showed:\n%s" % (what, term.text()))
    else:
        m = aligned(term, dump_after(F1))
        if m:
            fail("%s: %s" % (what, m))
    term.close()

# ===== The locale's encoding =====

CP932_TO_JIS = {ord(v): k for k, v in JIS_TO_CP932.items()}


def expected_bytes(text, encoding):
    if encoding == "euc_jp":
        return text.translate(CP932_TO_JIS).encode("euc_jp")
    return text.encode(encoding)


ENCODING_CASES = [
    # what, environment, the terminal's character set
    ("LC_ALL=ja_JP.SJIS", {"LC_ALL": "ja_JP.SJIS"}, "cp932"),
    ("LC_ALL=ja_JP.eucJP", {"LC_ALL": "ja_JP.eucJP"}, "euc_jp"),
    ("LC_CTYPE=ja_JP.eucJP under LANG=C.UTF-8", {"LC_CTYPE": "ja_JP.eucJP", "LANG": "C.UTF-8"}, "euc_jp"),
    ("LC_ALL=C.UTF-8 over LANG=ja_JP.SJIS", {"LC_ALL": "C.UTF-8", "LANG": "ja_JP.SJIS"}, "utf-8"),
    ("LANG=C", {"LANG": "C"}, "utf-8"),
]

menu = dump_after(b"")
FLOW_D = b"1\r1\r"  # the flow screen, then its key 1: D

for what, env, encoding in ENCODING_CASES:
    legacy = encoding != "utf-8"
    term = start(encoding=encoding, **env)
    if not term.wait_for("選択してください"):
        fail("%s: no main menu; the terminal shows:\n%s" % (what, term.text()))
        term.close()
        continue
    m = aligned(term, menu, legacy)
    if m:
        fail("%s, main menu: %s" % (what, m))
    try:
        term.raw.decode(encoding)
    except UnicodeDecodeError as e:
        fail("%s: the terminal got bytes that are not %s: %s" % (what, encoding, e))
    text_bytes = re.sub(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()].", b"", term.raw)  # colours split the key labels
    for line in menu:
        for run in re.split(r" {2,}", line.strip()):
            if legacy:
                run = "".join(" " if ch in SYMBOLS else ch for ch in run)  # the key labels' ↵
            if run and not run.isascii() and expected_bytes(run, encoding) not in text_bytes:
                fail("%s: the main menu's %r is not sent as its %s bytes %r" % (what, run, encoding, expected_bytes(run, encoding)))
    if legacy and term.requests != 0:
        fail("%s: the width was asked of a %s terminal" % (what, encoding))
    # A full-width number typed in the terminal's set is the number.
    term.send(FLOW_D)
    if term.wait_for("管径Ｄ（ｍ）を入力"):
        term.send(expected_bytes("０．３", encoding) + b"\r")
        m = aligned(term, dump_after(FLOW_D + b"0.3\r"), legacy)
        if m:
            fail("%s, ０．３ typed for D: %s" % (what, m))
    else:
        fail("%s: the flow screen's D prompt never showed:\n%s" % (what, term.text()))
    term.close()

# mirtas speaks the locale's set too.
for what, encoding, amb, env in (
    ("mirtas, LC_ALL=ja_JP.SJIS", "cp932", 1, {"LC_ALL": "ja_JP.SJIS"}),
    ("mirtas, LC_ALL=ja_JP.eucJP", "euc_jp", 1, {"LC_ALL": "ja_JP.eucJP"}),
):
    term = start(encoding=encoding, ambiguous=amb, program=MIRTAS, **env)
    if not term.wait_for("勾配のピッチ"):
        fail("%s: the input screen never showed:\n%s" % (what, term.text()))
    else:
        m = aligned(term, dump_after(b"", MIRTAS), encoding != "utf-8")
        if m:
            fail("%s: %s" % (what, m))
    term.close()

if FAILURES:
    print("%d failure(s)" % len(FAILURES))
    sys.exit(1)
print("ok")
