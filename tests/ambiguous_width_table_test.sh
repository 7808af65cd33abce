#!/usr/bin/env bash
# The checked-in ambiguous-width ranges are what their generator writes from
# the Unicode database they name (skipped where python3 has another one).
#   ambiguous_width_table_test.sh SOURCE_DIR
set -u
src=$1
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
table="$src/src/terminal/ambiguous_width_table.inc"
want=$(sed -n 's/.*from Unicode \([0-9.]*\)\..*/\1/p' "$table" | head -1)
have=$(python3 -c 'import unicodedata; print(unicodedata.unidata_version)')
[[ $want == "$have" ]] || { echo "SKIP: the table is from Unicode $want, python3 has $have"; exit 77; }
diff -u "$table" <(python3 "$src/tools/gen_ambiguous_width.py") || { echo "FAIL: run tools/gen_ambiguous_width.py again"; exit 1; }
echo ok
