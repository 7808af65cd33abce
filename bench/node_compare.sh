#!/usr/bin/env bash
# The browser edition's command line (the Node wrappers of build-web)
# against the native programs: whole processes, Node's start-up included,
# output to /dev/null, run in turn (interleaved) ROUNDS times; the median
# of each and the ratio. Both must give the same bytes (checked first).
#
#   bench/node_compare.sh [ROUNDS]      (default 11)
#   BUILD_DIR=build WEB_BUILD_DIR=build-web bench/node_compare.sh
#   CASES=10000000 bench/node_compare.sh 5   (cases of the sweep and rows of
#                                             the table; default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-11}
bin=${BUILD_DIR:-build}/bin
web=${WEB_BUILD_DIR:-build-web}

cases=${CASES:-1000000}
step=$(echo "scale=12; 1 / $cases" | bc | sed 's/^\./0./; s/0*$//')
calc_args="calc hw-flow D=$step:1:$step I=0.005 C=130 --format csv"
table_args="table manning D=0.3 n=0.013 k=$cases --format csv"
declare -A cmd=(
  [calc_native]="$bin/veldor $calc_args"
  [calc_node]="$web/veldor $calc_args"
  [table_native]="$bin/mirtas $table_args"
  [table_node]="$web/mirtas $table_args"
  [start_native]="$bin/veldor calc hw-flow D=0.05 I=0.005 C=130"
  [start_node]="$web/veldor calc hw-flow D=0.05 I=0.005 C=130"
)
order=(calc_native calc_node table_native table_node start_native start_node)

for pair in calc table; do
  if ! cmp -s <(${cmd[${pair}_native]}) <(${cmd[${pair}_node]}); then
    echo "$pair: the Node wrapper's output differs from the native program's" >&2
    exit 1
  fi
done

source bench/interleaved.sh
interleaved_medians
echo "machine: nproc $(nproc), load $(cut -d' ' -f1 /proc/loadavg), node $(node --version); $cases cases, $rounds rounds, medians"
for name in "${order[@]}"; do
  printf '%-13s %8.1f ms\n' "$name" "$(echo "${med[$name]} / 1000" | bc -l)"
done
for pair in calc table start; do
  printf '%-6s node / native: %.2f\n' "$pair" "$(echo "${med[${pair}_node]} / ${med[${pair}_native]}" | bc -l)"
done
