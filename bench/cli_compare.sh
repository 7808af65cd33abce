#!/usr/bin/env bash
# The command line's speed beside a bare C program computing the same rows
# (bench/cli_yardstick.c): whole processes, output to /dev/null, run in
# turn (interleaved) ROUNDS times; the median of each.
#
#   bench/cli_compare.sh [ROUNDS]        (default 11)
#   BUILD_DIR=out bench/cli_compare.sh   the programs of another build (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-11}
bin=${BUILD_DIR:-build}/bin
yard=$(mktemp -d)/cli_yardstick
trap 'rm -rf "$(dirname "$yard")"' EXIT
${CC:-cc} -O2 -ffp-contract=off -o "$yard" bench/cli_yardstick.c -lm

declare -A cmd=(
  [calc]="$bin/veldor calc hw-flow D=0.000001:1:0.000001 I=0.005 C=130 --format csv"
  [calc_screen]="$bin/veldor calc hw-flow D=0.000001:1:0.000001 I=0.005 C=130 --format csv --digits screen"
  [c_calc]="$yard hw-flow"
  [table]="$bin/mirtas table manning D=0.3 n=0.013 k=1000000 --format csv"
  [table_screen]="$bin/mirtas table manning D=0.3 n=0.013 k=1000000 --format csv --digits screen"
  [c_table]="$yard table"
)
order=(calc calc_screen c_calc table table_screen c_table)
source bench/interleaved.sh
interleaved_medians
echo "machine: nproc $(nproc), CPU$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-); $rounds rounds, medians"
for name in calc calc_screen c_calc table table_screen c_table; do
  printf '%-13s %8.1f ms\n' "$name" "$(echo "${med[$name]} / 1000" | bc -l)"
done
printf 'calc / C: %.2f   calc --digits screen / C: %.2f\n' \
  "$(echo "${med[calc]} / ${med[c_calc]}" | bc -l)" "$(echo "${med[calc_screen]} / ${med[c_calc]}" | bc -l)"
printf 'table / C: %.2f   table --digits screen / C: %.2f\n' \
  "$(echo "${med[table]} / ${med[c_table]}" | bc -l)" "$(echo "${med[table_screen]} / ${med[c_table]}" | bc -l)"
# Memory stays flat: the largest resident set of the 1,000,000-case sweep.
if command -v /usr/bin/time >/dev/null; then
  /usr/bin/time -f 'calc peak resident set: %M kB' ${cmd[calc]} > /dev/null
  /usr/bin/time -f 'table peak resident set: %M kB' ${cmd[table]} > /dev/null
fi
