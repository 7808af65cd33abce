#!/bin/sh
# The console and programs fuzz targets without the sanitizers, for long
# runs: libFuzzer's coverage as in the suite's fuzz build, optimised. As
# there, the console target's grid, key-label line and code tables are
# counted but not comparison-traced, and the programs target runs on a
# console model of its own in which they and the printer are not
# instrumented at all and the field images are not traced (see
# programs/CMakeLists.txt), and its harness's own checks are not
# instrumented either (harness_ignorelist.txt).
#
#   fuzz/build_unsanitized.sh OUT_DIR [NATIVE_BUILD_DIR]
#
# NATIVE_BUILD_DIR (default build) holds generated/, the credit texts the
# screens include. Writes OUT_DIR/fuzz_console and OUT_DIR/fuzz_programs.
set -eu
out=${1:?usage: build_unsanitized.sh OUT_DIR [NATIVE_BUILD_DIR]}
gen=${2:-build}/generated
cd "$(dirname "$0")/.."
mkdir -p "$out/console" "$out/programs"
flags="-std=c++20 -O2 -g -ffp-contract=off -Isrc -Ifuzz -Itests -I$gen"
coverage=-fsanitize=fuzzer-no-link
for f in src/console/*.cpp; do
  name=$(basename "$f" .cpp)
  case $name in
    screen|screen_text|sjis|cp932_tables|key_labels)
      clang++ $flags $coverage -fno-sanitize-coverage=trace-cmp -c "$f" -o "$out/console/$name.o"
      clang++ $flags -c "$f" -o "$out/programs/console_$name.o" ;;
    printer)
      clang++ $flags $coverage -c "$f" -o "$out/console/$name.o"
      clang++ $flags -c "$f" -o "$out/programs/console_$name.o" ;;
    using_format)
      clang++ $flags $coverage -c "$f" -o "$out/console/$name.o"
      clang++ $flags $coverage -fno-sanitize-coverage=trace-cmp -c "$f" -o "$out/programs/console_$name.o" ;;
    *)
      clang++ $flags $coverage -c "$f" -o "$out/console/$name.o"
      cp "$out/console/$name.o" "$out/programs/console_$name.o" ;;
  esac
done
for f in src/calc_screen/*.cpp src/shell/*.cpp src/calculators/*.cpp src/conversions/*.cpp src/gradient_table/*.cpp; do
  clang++ $flags $coverage -c "$f" -o "$out/programs/$(basename "$(dirname "$f")")_$(basename "$f" .cpp).o"
done
clang++ $flags -fsanitize=fuzzer fuzz/console_fuzz.cpp "$out"/console/*.o -o "$out/fuzz_console"
clang++ $flags -fsanitize=fuzzer -fsanitize-coverage-ignorelist=fuzz/harness_ignorelist.txt fuzz/programs_fuzz.cpp \
  "$out"/programs/*.o -o "$out/fuzz_programs"
