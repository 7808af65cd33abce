#!/usr/bin/env bash
# The hand-over on a system without /proc: in a mount namespace of its own
# with an empty file system over /proc, VELDOR must still find MIRTAS (and
# MIRTAS find VELDOR) beside itself from the path it was started by, and
# must never run a file of that name from the working directory.
#   no_proc_test.sh <bin dir>
# Skipped (77) where a mount namespace cannot be made (not root, no
# unshare), and in a sanitizer build, whose run-time library reads /proc
# itself and cannot start without it.
#   no_proc_test.sh <bin dir> [sanitized]
set -euo pipefail
bin=$1
if [ "${2:-}" = sanitized ]; then
  echo "a sanitizer build needs /proc: skipped"
  exit 77
fi

if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null ||
   ! unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null; then
  echo "no mount namespace here: skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/programs" "$work/cwd"
cp "$bin/veldor" "$bin/mirtas" "$work/programs/"
# The decoys: what a start from the working directory would run.
for p in veldor mirtas; do
  printf '#!/bin/sh\ntouch "%s/ran-%s"\n' "$work" "$p" > "$work/cwd/$p"
  chmod +x "$work/cwd/$p"
done

# Main menu 8 (Manning), key 5 hands over to MIRTAS, its key 10 back to
# VELDOR, whose key 10 ends. Function keys as Esc and a digit.
keys=$'\e8\e5\e0\e0'
mirtas_heading='Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。'
menu_title='ノルカミエラトス'
farewell='終了します。おつかれさま。。。。。'
failures=0

# run <name> <command...>: runs the command without /proc (checked before
# it starts) in the scratch working directory, keys on standard input; the
# dumps in $work/<name>.out.
run() {
  local name=$1
  shift
  local status=0
  printf '%s' "$keys" | (cd "$work/cwd" && unshare -m sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self/exe && exec "$@"' sh "$@") \
    > "$work/$name.out" 2> "$work/$name.err" || status=$?
  echo "$status" > "$work/$name.status"
}

check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Started by an absolute path, and by a relative one.
run absolute "$work/programs/veldor"
run relative ../programs/veldor
for name in absolute relative; do
  check "$name: MIRTAS ran" grep -q "$mirtas_heading" "$work/$name.out"
  check "$name: VELDOR again after MIRTAS" \
    awk -v m="$mirtas_heading" -v v="$menu_title" 'index($0, m) { seen = 1 } seen && index($0, v) { back = 1 } END { exit !back }' "$work/$name.out"
  check "$name: exit status 0" test "$(cat "$work/$name.status")" = 0
done

# Found through PATH, argv[0] holds no path: the start fails as a missing
# file, the handler goes back to the main menu, and its key 10 ends.
run path env PATH="$work/programs:/usr/bin:/bin" veldor
check "through PATH: MIRTAS did not run" sh -c "! grep -q '$mirtas_heading' '$work/path.out'"
check "through PATH: the main menu again, then the farewell" grep -q "$farewell" "$work/path.out"
check "through PATH: exit status 0" test "$(cat "$work/path.status")" = 0

check "no file of the working directory ran" test ! -e "$work/ran-veldor" -a ! -e "$work/ran-mirtas"

# The premise: with /proc, the same start through PATH finds MIRTAS.
printf '%s' "$keys" | (cd "$work/cwd" && PATH="$work/programs:/usr/bin:/bin" veldor) > "$work/with_proc.out" 2>&1 || true
check "with /proc, through PATH: MIRTAS ran" grep -q "$mirtas_heading" "$work/with_proc.out"

[ "$failures" -eq 0 ]
