#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` from the build gives one .deb with
# both programs, their manual pages and the bash completion; installed into
# a scratch root, its programs compute and hand over by themselves.
#
# Usage: package_test.sh BUILD_DIR
# Exits 77 (skipped) where cpack or dpkg-deb is missing.
set -u
BUILD=${1:?usage: package_test.sh BUILD_DIR}
command -v cpack > /dev/null && command -v dpkg-deb > /dev/null || exit 77
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" > "$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
debs=("$WORK"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: not one .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
dpkg-deb -f "$deb" Package | grep -qx veldor || fail "package name"
# A program linked against shared libraries names them; a static one needs none.
if readelf -d "$BUILD/bin/veldor" 2> /dev/null | grep -q NEEDED; then
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "no library dependencies: $(dpkg-deb -f "$deb" Depends)"
elif [[ -x $BUILD/bin/veldor-pdf ]]; then
    # static programs: the PDF writer's libraries are the package's only ones
    depends=$(dpkg-deb -f "$deb" Depends)
    grep -q libcairo2 <<< "$depends" && grep -q libpangocairo <<< "$depends" ||
        fail "the PDF writer's libraries are not named: $depends"
else
    [[ -z $(dpkg-deb -f "$deb" Depends) ]] || fail "a static program with dependencies: $(dpkg-deb -f "$deb" Depends)"
fi
if [[ -x $BUILD/bin/veldor-pdf ]]; then
    dpkg-deb -c "$deb" | grep -q '\./usr/bin/veldor-pdf$' || fail "no /usr/bin/veldor-pdf in the package"
    [[ $(dpkg-deb -f "$deb" Recommends) == fonts-noto-cjk ]] || fail "the PDF font is not recommended"
fi

ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/veldor usr/bin/mirtas usr/share/man/man1/veldor.1 usr/share/man/man1/mirtas.1 \
         usr/share/bash-completion/completions/veldor usr/share/bash-completion/completions/mirtas; do
    [[ -e $ROOT/$f ]] || fail "missing /$f"
done

out=$("$ROOT/usr/bin/veldor" calc hw-flow D=300mm I=0.005 C=120 --format csv)
[[ $(sed -n 2p <<< "$out") == $'0.3,0.005,120,0.080598295,ok,\r' ]] || fail "installed veldor calc: $out"
out=$("$ROOT/usr/bin/mirtas" table manning D=0.3 n=0.013 k=2 --format csv)
[[ $(wc -l <<< "$out") -eq 3 ]] || fail "installed mirtas table: $out"
# The installed veldor starts the installed mirtas from its Manning screen.
out=$(cd "$WORK" && printf '8\n\e[15~\e[21~' | env -i "$ROOT/usr/bin/veldor" 2>&1)
grep -q 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式' <<< "$out" || fail "the installed veldor hands over to the installed mirtas"

[[ $failures -eq 0 ]] || exit 1
echo "all checks passed"
