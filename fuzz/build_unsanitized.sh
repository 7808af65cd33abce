#!/bin/sh
# The console and programs fuzz targets without the sanitizers, for long
# runs: libFuzzer's coverage as in the suite's fuzz build (the grid and the
# code tables counted but not comparison-traced), optimised.
#
#   fuzz/build_unsanitized.sh OUT_DIR [NATIVE_BUILD_DIR]
#
# NATIVE_BUILD_DIR (default build) holds generated/, the credit texts the
# screens include. Writes OUT_DIR/fuzz_console and OUT_DIR/fuzz_programs.
set -eu
out=${1:?usage: build_unsanitized.sh OUT_DIR [NATIVE_BUILD_DIR]}
gen=${2:-build}/generated
cd "$(dirname "$0")/.."
mkdir -p "$out/obj"
flags="-std=c++20 -O2 -g -ffp-contract=off -Isrc -Ifuzz -Itests -I$gen"
for f in src/console/*.cpp src/calc_screen/*.cpp src/shell/*.cpp src/calculators/*.cpp src/conversions/*.cpp \
         src/gradient_table/*.cpp; do
  name=$(basename "$(dirname "$f")")_$(basename "$f" .cpp)
  case $name in
    console_screen|console_screen_text|console_sjis|console_cp932_tables|console_key_labels|console_printer) extra=-fno-sanitize-coverage=trace-cmp ;;
    *) extra= ;;
  esac
  clang++ $flags -fsanitize=fuzzer-no-link $extra -c "$f" -o "$out/obj/$name.o"
done
clang++ $flags -fsanitize=fuzzer fuzz/console_fuzz.cpp "$out"/obj/console_*.o -o "$out/fuzz_console"
clang++ $flags -fsanitize=fuzzer fuzz/programs_fuzz.cpp "$out"/obj/*.o -o "$out/fuzz_programs"
