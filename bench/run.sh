#!/usr/bin/env bash
# Builds the benchmarks in a Release build and runs them, after a line that
# names the machine.
#
#   bench/run.sh                      every benchmark
#   bench/run.sh --benchmark_filter=Redraw
#   BUILD_DIR=out bench/run.sh        another build directory (default build-bench)
#
# The exhaustive check of the 16-digit expansion is separate (minutes):
#   build-bench/bin/veldor_expansion_check
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target bench -j "$(nproc)"
echo "machine: nproc $(nproc), CPU$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
exec "$build_dir/bin/veldor_bench" "$@"
