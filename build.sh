#!/usr/bin/env bash
# Builds the programs (installing missing build tools where it can), then
#   ./build.sh run    starts veldor
#   ./build.sh test   runs the whole test suite
#   ./build.sh web    builds the browser edition into build-web/site/
#   ./build.sh serve  builds it and serves it on 127.0.0.1 for a local try
#   ./build.sh package  builds the Debian package (build/veldor_*.deb)
set -euo pipefail
cd "$(dirname "$0")"

# ----- the browser edition: Emscripten's compiler, node for its tools -----
build_web() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v emcmake >/dev/null || need+=(emscripten)
  command -v node >/dev/null || need+=(nodejs)
  command -v python3 >/dev/null || need+=(python3)
  # {fmt}'s headers only: the shortest digits of the command line.
  [ -e /usr/include/fmt/format.h ] || need+=(libfmt-dev)
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}" >&2
    local sudo=sudo
    [ "$(id -u)" -ne 0 ] || sudo=""
    command -v apt-get >/dev/null || { echo "please install: ${need[*]}" >&2; exit 1; }
    $sudo apt-get update -qq && $sudo apt-get install -y -qq "${need[@]}"
  fi
  # Emscripten's own tools run under node and look for their modules in
  # Debian's folder, which a node from elsewhere does not search.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  local dir=${WEB_BUILD_DIR:-build-web}
  emcmake cmake -S . -B "$dir" ${WEB_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  echo "built: $dir/site/ (the page), $dir/veldor.js (node $dir/veldor.js < keys)" >&2
}

case "${1:-run}" in
  web)
    build_web
    exit ;;
  serve)
    build_web
    port=${PORT:-8000}
    echo "serving $(pwd)/${WEB_BUILD_DIR:-build-web}/site at http://127.0.0.1:$port/ (Ctrl-C ends it)"
    cd "${WEB_BUILD_DIR:-build-web}/site"
    exec python3 -m http.server "$port" --bind 127.0.0.1 ;;
esac

# ----- build dependencies (Debian/Ubuntu package names) -----
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v tmux >/dev/null || need+=(tmux)
command -v strace >/dev/null || need+=(strace)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/ncursesw/curses.h ] || [ -e /usr/include/ncurses.h ] || need+=(libncurses-dev)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -e /usr/include/fmt/format.h ] || need+=(libfmt-dev)
# The package's library dependencies are read by dpkg-shlibdeps.
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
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
  package)
    cmake --build "$build_dir" -j "$(nproc)" --target veldor mirtas
    (cd "$build_dir" && cpack -G DEB) ;;
  *) echo "usage: $0 [run|test|build|web|serve|package]" >&2; exit 2 ;;
esac
