#!/usr/bin/env bash
# The command line's peak resident set for a long input and a long sweep:
# 10,000,000 rows of --input (generated into a pipe, 140 MB of text) and a
# sweep of 100,000,000 cases, both written to /dev/null. Each must stay
# under 16 MB whatever the size; prints the figures, exits 1 past the bound.
#
#   bench/cli_memory.sh [BIN_DIR]    (default build/bin; needs /usr/bin/time)
set -euo pipefail
bin=${1:-build/bin}
bound_kb=$((16 * 1024))
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)"; exit 2; }
status=0
measure() {  # name, then the command; its standard input is this one's
  local name=$1 report kb seconds
  shift
  report=$(mktemp)
  /usr/bin/time -o "$report" -f '%M %e' "$@" > /dev/null
  read -r kb seconds < "$report"
  rm -f "$report"
  echo "$name: peak resident set $((kb / 1024)) MB ($kb kB), $seconds s"
  [ "$kb" -lt "$bound_kb" ] || { echo "  past the bound of $((bound_kb / 1024)) MB"; status=1; }
}
rows() {
  printf 'D [mm],I,C\n'
  local block
  block=$(printf '300,0.005,120\n%.0s' $(seq 1000))
  for _ in $(seq 10000); do printf '%s\n' "$block"; done
}
rows | measure "10,000,000 rows of --input -" "$bin/veldor" calc hw-flow --input - --format csv
measure "100,000,000 cases of a sweep" "$bin/veldor" calc hw-flow D=0.01:1:0.01 I=0.001:1:0.001 C=1:1000:1 --format csv < /dev/null
exit $status
