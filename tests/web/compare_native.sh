#!/usr/bin/env bash
# The browser edition under Node against the native programs: the same keys
# give byte-identical screen dumps, exit status and printed file, for a set
# of runs that cover screens, the printer in both encodings, the hand-over
# both ways, a guard pause, a long table and the error report; and the
# answers to the programs' arguments and their command lines.
#   compare_native.sh NATIVE_BIN_DIR WEB_BIN_DIR
set -uo pipefail
native=$(cd "$1" && pwd) || exit 1
web=$(cd "$2" && pwd) || exit 1
for p in veldor mirtas; do
  [ -x "$native/$p" ] || { echo "no native $p in $native (build the native programs first)"; exit 1; }
  [ -x "$web/$p" ] || { echo "no web $p in $web"; exit 1; }
done

f() { case $1 in 1) printf '\033OP';; 2) printf '\033OQ';; 3) printf '\033OR';; 4) printf '\033OS';;
  5) printf '\033[15~';; 6) printf '\033[17~';; 7) printf '\033[18~';; 8) printf '\033[19~';;
  9) printf '\033[20~';; 10) printf '\033[21~';; esac; }
flow="$(f 1)$(f 1)0.3
$(f 3)0.005
$(f 4)120
$(f 7)"
pipe="1
0.2
6
0.013
"

# name | program | encoding | keys
cases=(
  "main menu, then the end of input|veldor||"
  "flow example, printed (UTF-8)|veldor||$flow$(f 9)$(f 10)$(f 10)"
  "flow example, printed (Shift-JIS)|veldor|shift_jis|$flow$(f 9)$(f 10)$(f 10)"
  "Manning to MIRTAS and back, twice|veldor||8
$(f 5)1
0.3
$(f 10)9
一覧
10
$(f 10)"
  "MIRTAS table of 3000 rows on screen and on paper|mirtas||${pipe}4
3000
7
MANN
x9
MANN
x$(f 10)"
  "zero divisor guard and its pause|mirtas||7
MANN
x$(f 10)"
  "error report: a negative diameter|veldor||8
1
-0.2
3
0.001
6
0.013
7
"
  "conversion menu and back|veldor||$(f 10)
$(f 10)"
)

fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The arguments: standard output, standard error and status as natively.
# The short forms give the long forms' answers (-h is --help, -V is
# --version), so they are compared with the native long forms.
same_answer() {  # name, native arguments, web arguments (one word each or none)
  local name=$1 nargs=$2 wargs=$3 p
  for p in veldor mirtas; do
    (cd "$scratch" && "$native/$p" $nargs </dev/null >"n.out" 2>"n.err"; echo $? >"n.status")
    (cd "$scratch" && "$web/$p" $wargs </dev/null >"w.out" 2>"w.err"; echo $? >"w.status")
    local f ok=1
    for f in out err status; do
      cmp -s "$scratch/n.$f" "$scratch/w.$f" || { echo "FAIL $p $name: $f differs"; diff "$scratch/n.$f" "$scratch/w.$f" | head -6; ok=0; fail=1; }
    done
    [ $ok = 1 ] && echo "ok   $p $name (status $(cat "$scratch/n.status"), $(wc -c <"$scratch/n.out") bytes out, $(wc -c <"$scratch/n.err") bytes err)"
  done
}
same_answer "--help" --help --help
same_answer "-h" --help -h
same_answer "--version" --version --version
same_answer "-V" --version -V
same_answer "an unknown argument" --bogus --bogus
same_answer "an unknown word" calcx calcx
same_answer "a second argument after --help" "--help x" "--help x"
same_answer "-- before the arguments" "-- --help" "-- --help"

# The command line: records, faults and status byte for byte as natively,
# by the same code. One case a line: the program, then its arguments; a
# small input file for --input, given on standard input too.
printf 'D,I,C\n0.3,0.005,120\n0.2,0.001,100\n0.1,-1,100\n' >"$scratch/pipes.csv"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  eval "set -- $line"
  p=$1
  shift
  (cd "$scratch" && "$native/$p" "$@" <pipes.csv >n.out 2>n.err; echo $? >n.status)
  (cd "$scratch" && "$web/$p" "$@" <pipes.csv >w.out 2>w.err; echo $? >w.status)
  ok=1
  for f in out err status; do
    cmp -s "$scratch/n.$f" "$scratch/w.$f" || { echo "FAIL $line: $f differs"; diff <(head -c 2000 "$scratch/n.$f") <(head -c 2000 "$scratch/w.$f") | head -6; ok=0; fail=1; }
  done
  [ -s "$scratch/n.out" ] || [ -s "$scratch/n.err" ] || { echo "FAIL $line: nothing from the native program"; ok=0; fail=1; }
  [ $ok = 1 ] && echo "ok   $line (status $(cat "$scratch/n.status"), $(wc -c <"$scratch/n.out") bytes out, $(wc -c <"$scratch/n.err") bytes err)"
done <<'CASES'
veldor calc --list
veldor calc hw-flow D=0.3 I=0.005 C=120
veldor calc hw-flow D=50:300:25mm I=0.005 C=110 --unit Q=L/s --format csv
veldor calc manning D=0.2 I=0.001:0.01:0.001 n=0.013 --format json
veldor calc hw-flow D=0.3 I=0.005 C=120 --format text --digits screen
veldor calc hw-flow --input - --format csv
veldor calc hw-flow --input pipes.csv --format json
veldor calc hw-flow --input no-such-file.csv
veldor calc hw-flow --input .
veldor calc hw-flow D=abc I=0.005 C=120
veldor calc no-such-calculation
veldor calc
mirtas table manning D=0.3 n=0.013 k=200 p=0.0001 --format csv
mirtas table kutter D=0.2 n=0.013 k=50
mirtas table manning D=0.2 n=0.013 k=100000 --format csv
mirtas table manning D=0.3
mirtas table no-such-method
CASES
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r name program encoding keys <<<"$c"
  # The keys may hold line feeds: take everything after the third bar.
  keys=${c#*|*|*|}
  i=$((i + 1))
  for side in native web; do
    d="$scratch/$i-$side"
    mkdir -p "$d"
    printf '%s' "$keys" >"$d/.input"
    bin=$native; [ $side = web ] && bin=$web
    (cd "$d" && env -u VELDOR_PRINTER VELDOR_PRINTER_ENCODING="$encoding" "$bin/$program" <.input >.output 2>.errors; echo $? >.status)
  done
  n="$scratch/$i-native" w="$scratch/$i-web"
  ok=1
  [ -s "$n/.output" ] || { echo "FAIL $name: no dumps from the native program ($(cat "$n/.errors"))"; ok=0; }
  for file in .output .status veldor-printer.txt; do
    if [ -e "$n/$file" ] || [ -e "$w/$file" ]; then
      cmp -s "$n/$file" "$w/$file" || { echo "FAIL $name: $file differs"; diff <(od -c "$n/$file" 2>/dev/null) <(od -c "$w/$file" 2>/dev/null) | head -10; ok=0; }
    fi
  done
  if [ $ok = 1 ]; then
    printed=0
    [ -e "$n/veldor-printer.txt" ] && printed=$(wc -c <"$n/veldor-printer.txt")
    echo "ok   $name ($(grep -c $'^\f$' "$n/.output") dumps, $(wc -c <"$n/.output") bytes, status $(cat "$n/.status"), printed $printed bytes)"
  else
    fail=1
  fi
done
exit $fail
