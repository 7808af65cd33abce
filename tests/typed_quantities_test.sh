#!/usr/bin/env bash
# The screens' quantities are typed: a table that names a quantity of its
# own screen compiles, one that names a quantity of another screen does not.
#
# Usage: typed_quantities_test.sh CXX SOURCE_DIR GENERATED_DIR
set -u
CXX=${1:?usage: typed_quantities_test.sh CXX SOURCE_DIR GENERATED_DIR}
SRC=${2:?}
GEN=${3:?}
dir=$SRC/tests/fixtures/typed_quantities
compile() { "$CXX" -std=c++20 -fsyntax-only -I"$SRC/src" -I"$GEN" "$1" 2>&1; }
failures=0
if ! out=$(compile "$dir/own_quantities.cpp"); then
    echo "FAIL: a screen's own quantities do not compile:"
    echo "$out"
    failures=$((failures + 1))
fi
for f in "$dir"/*.cpp; do
    [[ $(basename "$f") == own_quantities.cpp ]] && continue
    if compile "$f" > /dev/null; then
        echo "FAIL: $(basename "$f") compiles"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] || exit 1
echo "all checks passed"
