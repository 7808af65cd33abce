#!/usr/bin/env bash
# The printer command under Node against the native programs: how the
# command ended gives the same screens (the error number of the report),
# exit status and line on standard error; a command still running 10 s after
# its input was closed is left running, with the same note.
#   node_printer_command.sh NATIVE_BIN_DIR WEB_BIN_DIR
set -uo pipefail
native=$(cd "$1" && pwd) || exit 1
web=$(cd "$2" && pwd) || exit 1

# The flow example, then key 9 (print), a job of 680 bytes, and the end of
# the input: at a printer fault's report (status 1, the cause on standard
# error), else at the screen (status 0).
keys=$'\033OP\033OP0.3\n\033OR0.005\n\033OS120\n\033[18~\033[20~'

fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

run() {  # side, command -> $scratch/$side.{out,err,status}
  local side=$1 bin=$native
  [ "$side" = web ] && bin=$web
  (cd "$scratch" && printf '%s' "$keys" | VELDOR_PRINTER="|$2" timeout 25 "$bin/veldor" >"$side.out" 2>"$side.err"; echo $? >"$side.status")
}

# name | command | expected stderr (a fixed part of the line)
cases=(
  "exits 3: error 25|exit 3|exited with status 3"
  "not found (127): error 68|no-such-printer-command-here|exited with status 127: "
  "cannot execute (126): error 68|exit 126|exited with status 126"
  "ended by a signal: error 25|cat >/dev/null; kill -TERM \$\$|ended by signal 15 (Terminated)"
  "its first line of standard error|cat >/dev/null; echo 'paper jam  ' >&2; echo more >&2; exit 4|exited with status 4: paper jam"
  "takes the job and ends well|cat >printed.txt|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name command expected <<<"$c"
  rm -f "$scratch/printed.txt"
  run native "$command"
  [ -e "$scratch/printed.txt" ] && mv "$scratch/printed.txt" "$scratch/printed-native.txt"
  run web "$command"
  ok=1
  for f in out err status; do
    cmp -s "$scratch/native.$f" "$scratch/web.$f" || { echo "FAIL $name: $f differs"; diff "$scratch/native.$f" "$scratch/web.$f" | head -6; ok=0; }
  done
  if [ -n "$expected" ]; then
    grep -qF "veldor: printer command \"$command\": $expected" "$scratch/web.err" || { echo "FAIL $name: no line naming the cause ($(head -c 200 "$scratch/web.err"))"; ok=0; }
    [ "$(cat "$scratch/web.status")" = 1 ] || { echo "FAIL $name: status $(cat "$scratch/web.status"), not 1"; ok=0; }
  else
    cmp -s "$scratch/printed.txt" "$scratch/printed-native.txt" || { echo "FAIL $name: the command got other bytes than natively"; ok=0; }
  fi
  if [ $ok = 1 ]; then echo "ok   $name (status $(cat "$scratch/web.status"))"; else fail=1; fi
done

# A command that outlives the wait: both sides side by side (10 s each); the
# job's end waits 10 s, not the command's 30 s (timeout 25 would end it).
name="still running after its input closed"
command="sleep 30"
run native "$command" & run web "$command"; wait
ok=1
for f in native web; do
  [ "$(cat "$scratch/$f.status")" = 0 ] || { echo "FAIL $name: $f status $(cat "$scratch/$f.status")"; ok=0; }
  grep -q "^veldor: printer command \"sleep 30\": still running 10 s after its input was closed; left running (process group [0-9]*)$" "$scratch/$f.err" ||
    { echo "FAIL $name: $f said: $(head -c 200 "$scratch/$f.err")"; ok=0; }
  # Not ours to leave behind.
  group=$(sed -n 's/.*left running (process group \([0-9]*\)).*/\1/p' "$scratch/$f.err")
  [ -n "$group" ] && kill -- "-$group" 2>/dev/null; [ -n "$group" ] && kill "$group" 2>/dev/null
done
cmp -s "$scratch/native.out" "$scratch/web.out" || { echo "FAIL $name: the screens differ"; ok=0; }
if [ $ok = 1 ]; then echo "ok   $name"; else fail=1; fi
exit $fail
