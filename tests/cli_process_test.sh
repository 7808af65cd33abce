#!/usr/bin/env bash
# The command line as whole processes: exit statuses, what goes to
# standard output and standard error, JSON Lines that parse, --input from
# standard input, a reader that goes away, the bash completion.
#
# Usage: cli_process_test.sh BIN_DIR SOURCE_DIR
set -u
BIN=${1:?usage: cli_process_test.sh BIN_DIR SOURCE_DIR}
SRC=${2:?usage: cli_process_test.sh BIN_DIR SOURCE_DIR}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ----- statuses and streams
"$BIN/veldor" calc hw-flow D=0.3 I=0.005 C=120 --format csv > "$WORK/out" 2> "$WORK/err"
[[ $? -eq 0 ]] || fail "an ok case: status 0"
[[ $(head -1 "$WORK/out") == $'D [m],I,C,Q [m3/s],status,message\r' ]] || fail "the CSV header: $(head -1 "$WORK/out")"
[[ ! -s $WORK/err ]] || fail "an ok case writes nothing on standard error"

"$BIN/veldor" calc manning D=0.3 I=0.01 n=0,0.013 --format csv > "$WORK/out" 2> "$WORK/err"
[[ $? -eq 1 ]] || fail "a guard: status 1"
[[ $(wc -l < "$WORK/out") -eq 3 ]] || fail "a guard: the other cases go on"

for args in "hw-flow D=0.3 I=0.005" "nosuch D=1" "hw-flow D=1 I=1 C=1 --format" "hw-flow D=x I=1 C=1"; do
    # shellcheck disable=SC2086
    "$BIN/veldor" calc $args > "$WORK/out" 2> "$WORK/err"
    status=$?
    [[ $status -eq 2 ]] || fail "usage fault ($args): status $status, not 2"
    [[ ! -s $WORK/out ]] || fail "usage fault ($args): something on standard output"
    [[ $(wc -l < "$WORK/err") -eq 1 ]] || fail "usage fault ($args): not one line on standard error"
    grep -q '^veldor calc: ' "$WORK/err" || fail "usage fault ($args): the line names the command"
done
"$BIN/mirtas" table weston D=0.3 n=0.013 > "$WORK/out" 2> "$WORK/err"
[[ $? -eq 2 && ! -s $WORK/out ]] || fail "mirtas table: an unknown method is a usage fault"

"$BIN/veldor" calc --help > "$WORK/out" 2> "$WORK/err"
[[ $? -eq 0 ]] && grep -q '^Usage: veldor calc' "$WORK/out" && [[ ! -s $WORK/err ]] || fail "veldor calc --help"
"$BIN/mirtas" table --help > "$WORK/out" 2> "$WORK/err"
[[ $? -eq 0 ]] && grep -q '^Usage: mirtas table' "$WORK/out" || fail "mirtas table --help"

# ----- the man page's list of quantities is the program's
sed -n '/^\.SS Quantities/,/^\.fi/p' "$SRC/doc/veldor.1" | sed '1,/^\.nf/d;$d' | sed 's/\\-/-/g' > "$WORK/man"
"$BIN/veldor" calc --list > "$WORK/list"
[[ -s $WORK/man ]] && cmp -s "$WORK/man" "$WORK/list" || fail "veldor.1's Quantities is not veldor calc --list: $(diff "$WORK/man" "$WORK/list" | head -5)"

# ----- JSON Lines parse, one object per case
if command -v python3 > /dev/null; then
    "$BIN/veldor" calc kutter D=0.1:0.3:0.1 I=0,0.005 n=0.013 --format json > "$WORK/json"
    python3 - "$WORK/json" <<'PY' || fail "JSON Lines do not parse as expected"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
objs = [json.loads(l) for l in lines]
assert len(objs) == 6, len(objs)
assert [o["status"] for o in objs] == ["guard", "ok"] * 3, objs
assert isinstance(objs[1]["V"], float) and objs[0]["V"] is None
PY
    # --keep's texts read back by Python's own readers, whatever they hold
    printf 'no,D [mm],"区間 ""A"", x",Q,L\r\nP-1,100,北区,0.01,50\r\n"P,2",0,"a""b\\",0.01,50\r\nP-3,400,"two\nlines\t\001",0.1,1000\r\n' > "$WORK/kept.csv"
    for fmt in csv tsv json; do
        "$BIN/veldor" calc weston --input "$WORK/kept.csv" --keep 'no' --keep '区間 "A", x' --format $fmt > "$WORK/kept-out.$fmt" 2> "$WORK/kept.err"
        [[ $? -eq 1 ]] || fail "--keep $fmt: status 1 after a guard and a range: $(cat "$WORK/kept.err")"
    done
    # (the second name has a comma, so it is given with a --keep of its own)
    python3 - "$WORK" <<'PY' || fail "--keep's columns do not read back"
import csv, json, sys
work = sys.argv[1]
want = [["P-1", "北区"], ["P,2", 'a"b\\'], ["P-3", "two\nlines\t\x01"]]
rows = list(csv.reader(open(work + "/kept-out.csv", encoding="utf-8", newline="")))
assert rows[0][:2] == ["no", '区間 "A", x'], rows[0]
assert [r[:2] for r in rows[1:]] == want, rows
assert [r[-2] for r in rows[1:]] == ["ok", "guard", "range"], rows
tsv = list(csv.reader(open(work + "/kept-out.tsv", encoding="utf-8", newline=""), delimiter="\t"))
assert tsv == rows, (tsv, rows)
objs = [json.loads(l) for l in open(work + "/kept-out.json", encoding="utf-8")]
assert [[o["no"], o['区間 "A", x']] for o in objs] == want, objs
assert list(objs[0])[:3] == ["no", '区間 "A", x', "D"], objs[0]
PY
    "$BIN/mirtas" table kutter D=0.3 n=0.013 --format json --digits screen > "$WORK/json"
    python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' "$WORK/json" || fail "table JSON does not parse"
fi

# ----- --input from standard input
printf 'D [mm],I [%%],C\n300,0.5,120\n' | "$BIN/veldor" calc hw-flow --input - --format csv > "$WORK/out"
[[ $(sed -n 2p "$WORK/out") == $'0.3,0.005,120,0.080598295,ok,\r' ]] || fail "--input -: $(sed -n 2p "$WORK/out")"

# ----- a long sweep: no progress line when standard error is not a
# terminal; a reader that goes away ends it with status 1, whole records
"$BIN/veldor" calc hw-flow D=0.00001:1:0.00001 I=0.005 C=130 --format csv 2> "$WORK/err" | head -c 100000 > "$WORK/out"
status=${PIPESTATUS[0]}
[[ $status -eq 1 ]] || fail "a reader that goes away: status $status, not 1"
grep -q 'standard output' "$WORK/err" || fail "a reader that goes away: said on standard error"
"$BIN/veldor" calc hw-flow D=0.00001:1:0.00001 I=0.005 C=130 --format csv > "$WORK/out" 2> "$WORK/err"
[[ ! -s $WORK/err ]] || fail "no progress line when standard error is not a terminal"
[[ $(wc -l < "$WORK/out") -eq 100001 ]] || fail "the sweep: $(wc -l < "$WORK/out") lines"

# ----- the progress line: on a terminal's standard error, standard output
# elsewhere, a run of more than a second; gone at the end
if command -v python3 > /dev/null; then
    python3 - "$BIN/veldor" "$WORK/progress" <<'PY' || fail "no progress line on a terminal's standard error"
import os, pty, subprocess, sys
master, slave = pty.openpty()
with open(os.devnull, "wb") as out:
    p = subprocess.Popen([sys.argv[1], "calc", "hw-flow", "D=0.0000001:1:0.0000001", "I=0.005", "C=130",
                          "--format", "csv"], stdout=out, stderr=slave)
os.close(slave)
seen = b""
while True:
    try:
        chunk = os.read(master, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
status = p.wait()
open(sys.argv[2], "wb").write(seen)
assert status == 0, status
assert b"veldor calc: " in seen and b"of 10000000 cases" in seen, seen[:200]
assert seen.endswith(b"\r\x1b[K"), seen[-40:]
PY
fi

# ----- the bash completion, from the program's own list
PATH="$BIN:$PATH" bash -c '
    source "$1/completion/veldor"
    COMP_WORDS=(veldor calc hw-gr); COMP_CWORD=2; _veldor; [[ "${COMPREPLY[*]}" == hw-gradient ]] || exit 1
    COMP_WORDS=(veldor calc hw-gradient ""); COMP_CWORD=3; _veldor; [[ "${COMPREPLY[*]}" == "D= Q= C= L=" ]] || exit 2
    COMP_WORDS=(veldor calc hw-flow --for); COMP_CWORD=3; _veldor; [[ "${COMPREPLY[*]}" == --format ]] || exit 3
    # a quantity given is not offered again
    COMP_WORDS=(veldor calc hw-gradient Q=1 D=0.3 ""); COMP_CWORD=5; _veldor; [[ "${COMPREPLY[*]}" == "C= L=" ]] || exit 5
    # after SYM=NUMBER and --unit SYM=, the units of that quantity kind only
    COMP_WORDS=(veldor calc hw-flow D=0.3); COMP_CWORD=3; _veldor; [[ "${COMPREPLY[*]}" == "D=0.3mm D=0.3cm D=0.3m D=0.3km" ]] || exit 6
    COMP_WORDS=(veldor calc hw-flow I=5); COMP_CWORD=3; _veldor; [[ "${COMPREPLY[*]}" == "I=5% I=5‰" ]] || exit 7
    COMP_WORDS=(veldor calc hw-flow C=1); COMP_CWORD=3; _veldor; [[ -z "${COMPREPLY[*]}" ]] || exit 8
    COMP_WORDS=(veldor calc hw-flow --unit Q=L); COMP_CWORD=4; _veldor; [[ "${COMPREPLY[*]}" == "Q=L/s Q=L/min" ]] || exit 9
    COMP_WORDS=(veldor calc weston --unit ""); COMP_CWORD=4; _veldor; [[ "${COMPREPLY[*]}" == "D= Q= L= V= h=" ]] || exit 10
    # as bash splits the words at "=" and ":": the candidates cut back to its word
    COMP_LINE="veldor calc tokyo --unit Q=L"; COMP_POINT=${#COMP_LINE}
    COMP_WORDS=(veldor calc tokyo --unit Q = L); COMP_CWORD=6; _veldor; [[ "${COMPREPLY[*]}" == "L/s L/min" ]] || exit 11
    COMP_LINE="veldor calc tokyo D=10:30:5c"; COMP_POINT=${#COMP_LINE}
    COMP_WORDS=(veldor calc tokyo D = 10 : 30 : 5c); COMP_CWORD=9; _veldor; [[ "${COMPREPLY[*]}" == "5cm" ]] || exit 12
    unset COMP_LINE COMP_POINT
    source "$1/completion/mirtas"
    COMP_WORDS=(mirtas table k); COMP_CWORD=2; _mirtas; [[ "${COMPREPLY[*]}" == kutter ]] || exit 4
    COMP_WORDS=(mirtas table kutter n=0.013 ""); COMP_CWORD=4; _mirtas; [[ "${COMPREPLY[*]}" == "D= I0= p= k=" ]] || exit 13
    COMP_WORDS=(mirtas table kutter p=1); COMP_CWORD=3; _mirtas; [[ "${COMPREPLY[*]}" == "p=1% p=1‰" ]] || exit 14
' _ "$SRC" || fail "bash completion (case $?)"

[[ $failures -eq 0 ]] || exit 1
echo "all checks passed"
