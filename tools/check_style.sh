#!/usr/bin/env bash
# The house habits, as continuous integration checks them:
#   - no trailing blanks, no blank before a tab, no conflict markers, in
#     every tracked text file (fuzz inputs are bytes and are left alone);
#   - every C++ file as clang-format formats it (.clang-format);
#   - commit subjects under 72 characters, for the commits after BASE.
#
#   tools/check_style.sh [BASE]     BASE defaults to the root of the history
#                                   for files, and to HEAD~20 for subjects
# Exits 0 when all hold, 1 with each fault listed.
set -uo pipefail
cd "$(dirname "$0")/.."
base=${1:-}
failed=0
fail() { echo "style: $*"; failed=1; }

empty_tree=$(git hash-object -t tree /dev/null)
if ! out=$(git -c core.whitespace=trailing-space,space-before-tab diff --check "$empty_tree" HEAD -- . \
    ':!fuzz/corpus' ':!fuzz/regressions' 2>&1); then
    fail "whitespace:"
    echo "$out" | head -40
fi

if command -v clang-format >/dev/null; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c' | grep -v '^fuzz/corpus/')
    for f in "${files[@]}"; do
        clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || fail "$f is not formatted (clang-format -i $f)"
    done
else
    fail "clang-format is not installed"
fi

range=${base:+$base..HEAD}
range=${range:-HEAD~20..HEAD}
git rev-parse -q --verify "${range%%..*}" >/dev/null || range=HEAD
while IFS= read -r subject; do
    ((${#subject} < 72)) || fail "commit subject of ${#subject} characters: $subject"
done < <(git log --no-merges --format=%s "$range")
exit $failed
