#!/usr/bin/env bash
# Builds the programs (installing missing build tools where it can), then
#   ./build.sh run    starts veldor
#   ./build.sh test   runs the whole test suite
#   ./build.sh web    builds the browser edition into build-web/site/
#   ./build.sh serve  builds it and serves it on 127.0.0.1 for a local try
#   ./build.sh package  builds the Debian package (build-package/veldor_*.deb)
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
# Printing to PDF: the writer's libraries and font, and the tools that
# read its pages back in the tests.
[ -e /usr/include/cairo/cairo-pdf.h ] || need+=(libcairo2-dev)
[ -e /usr/include/pango-1.0/pango/pangocairo.h ] || need+=(libpango1.0-dev)
[ -e /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ] || need+=(fonts-noto-cjk)
command -v pdftotext >/dev/null || need+=(poppler-utils)
command -v qpdf >/dev/null || need+=(qpdf)
[ -e /usr/include/fmt/format.h ] || need+=(libfmt-dev)
# The package's library dependencies are read by dpkg-shlibdeps, its
# flags by dpkg-buildflags; lintian checks it (so does the package test).
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
case "${1:-run}" in
  test|package) command -v lintian >/dev/null || need+=(lintian) ;;
esac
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

# ----- the Debian package, built as Debian builds its own -----
# Dynamically linked against the system's libraries (lintian takes a static
# program, or ncurses linked in, for an error), with Debian's compiler and
# linker flags, in a build folder of its own so that build/ stays static.
# cpack installs without building everything first: only the programs (and
# the compressed pages they depend on) go into the package.
if [ "${1:-run}" = package ]; then
  pkg_dir=${PACKAGE_BUILD_DIR:-build-package}
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$pkg_dir" -DCMAKE_BUILD_TYPE=None -DVELDOR_STATIC=OFF -DVELDOR_STATIC_CXX_RUNTIME=OFF \
      -DVELDOR_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON ${PACKAGE_CMAKE_ARGS:-} >/dev/null
  targets=(veldor mirtas)
  # the PDF writer, where cairo and pango were found
  [[ $(cmake --build "$pkg_dir" --target help) == *" veldor-pdf"* ]] && targets+=(veldor-pdf)
  cmake --build "$pkg_dir" -j "$(nproc)" --target "${targets[@]}"
  (cd "$pkg_dir" && cpack -G DEB >/dev/null)
  deb=$(ls "$pkg_dir"/veldor_*.deb)
  echo "built: $deb" >&2
  lintian --fail-on error,warning "$deb"
  exit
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
  *) echo "usage: $0 [run|test|build|web|serve|package]" >&2; exit 2 ;;
esac
