#!/usr/bin/env bash
# The installed programs: `cmake --install` into a scratch prefix puts both
# programs in bin/, both manual pages compressed in share/man/man1 and in
# Japanese in share/man/ja/man1, the copyright and changelog in
# share/doc/veldor; the installed veldor hands over to the installed mirtas
# and back (Manning screen, key 5 "一覧", then key 10 in mirtas); the pages
# render without warnings, and `man -L ja` finds the Japanese ones.
#
# Usage: install_test.sh CMAKE BUILD_DIR
# Exits 0 when every check holds, 1 on a failure (each one printed).

set -u

CMAKE=${1:?usage: install_test.sh CMAKE BUILD_DIR}
BUILD=${2:?usage: install_test.sh CMAKE BUILD_DIR}

PREFIX=$(mktemp -d)
WORK=$(mktemp -d)
trap 'rm -rf "$PREFIX" "$WORK"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! "$CMAKE" --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1; then
    cat "$WORK/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

# ----- what went where
for p in veldor mirtas; do
    [[ -x $PREFIX/bin/$p ]] || fail "no program bin/$p"
    [[ -f $PREFIX/share/man/man1/$p.1.gz ]] || fail "no manual page share/man/man1/$p.1.gz"
    [[ -f $PREFIX/share/man/ja/man1/$p.1.gz ]] || fail "no Japanese manual page share/man/ja/man1/$p.1.gz"
done
for f in copyright changelog.gz; do
    [[ -f $PREFIX/share/doc/veldor/$f ]] || fail "no share/doc/veldor/$f"
done

# the printer's PDF writer, where it was built
if [[ -x $BUILD/bin/veldor-pdf ]]; then
    [[ -x $PREFIX/bin/veldor-pdf ]] || fail "no PDF writer bin/veldor-pdf"
fi

# ----- the installed programs find each other
# F5 and F10 as a terminal sends them. No PATH: each program looks for the
# other in its own directory only.
F5=$'\e[15~'
F10=$'\e[21~'
screens=$(cd "$WORK" && printf '8\n%s%s' "$F5" "$F10" | env -i "$PREFIX/bin/veldor")
status=$?
[[ $status -eq 0 ]] || fail "installed veldor ended with status $status"
# The main menu, the table program's input screen, then the main menu again.
order=$(printf '%s\n' "$screens" | awk '
    /ノルカミエラトス/ { if (last != "V") { printf "V"; last = "V" } }
    /Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より/ { if (last != "M") { printf "M"; last = "M" } }')
[[ $order == VMV ]] || fail "expected menu, gradient table, menu; the screens went $order"

# ----- the manual pages
if command -v groff > /dev/null; then
    for page in man1/veldor.1 man1/mirtas.1 ja/man1/veldor.1 ja/man1/mirtas.1; do
        warnings=$(zcat "$PREFIX/share/man/$page.gz" | groff -Kutf8 -man -Tutf8 -ww -z 2>&1)
        [[ -z $warnings ]] || fail "groff warns about $page: $warnings"
    done
fi
if command -v man > /dev/null; then
    for p in veldor mirtas; do
        page=$(MANPATH="$PREFIX/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings "$p" 2> "$WORK/man.err")
        [[ -s $WORK/man.err ]] && fail "man warns about $p: $(cat "$WORK/man.err")"
        grep -q "^NAME" <<< "$page" || fail "man $p does not render the page"
        grep -q "EXIT STATUS" <<< "$page" || fail "man $p has no EXIT STATUS section"
        grep -q "VELDOR_PRINTER" <<< "$page" || fail "man $p does not name VELDOR_PRINTER"
        page=$(MANPATH="$PREFIX/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -L ja "$p" 2> "$WORK/man.err")
        [[ -s $WORK/man.err ]] && fail "man -L ja warns about $p: $(cat "$WORK/man.err")"
        grep -q "^名前" <<< "$page" || fail "man -L ja $p does not render the Japanese page"
        grep -q "終了ステータス" <<< "$page" || fail "man -L ja $p has no 終了ステータス section"
        grep -q "VELDOR_PRINTER" <<< "$page" || fail "man -L ja $p does not name VELDOR_PRINTER"
    done
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install: all checks passed"
