#!/usr/bin/env bash
# Builds the programs (installing missing build tools where it can), then
#   ./build.sh run    starts veldor
#   ./build.sh test   runs the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

# ----- build dependencies (Debian/Ubuntu package names) -----
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v tmux >/dev/null || need+=(tmux)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/ncursesw/curses.h ] || [ -e /usr/include/ncurses.h ] || need+=(libncurses-dev)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  if command -v apt-get >/dev/null; then
    $sudo apt-get update -qq && $sudo apt-get install -y -qq "${need[@]}"
  else
    echo "please install: ${need[*]}" >&2
    exit 1
  fi
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" ${CMAKE_ARGS:-} >/dev/null

case "${1:-run}" in
  run)
    cmake --build "$build_dir" -j "$(nproc)" --target veldor mirtas
    exec "$build_dir/bin/veldor" ;;
  test)
    cmake --build "$build_dir" -j "$(nproc)"
    ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" ;;
  build) cmake --build "$build_dir" -j "$(nproc)" ;;
  *) echo "usage: $0 [run|test|build]" >&2; exit 2 ;;
esac
