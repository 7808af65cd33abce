#!/usr/bin/env bash
# The Debian package as `./build.sh package` makes it: a build of its own,
# dynamically linked with Debian's flags, `cpack -G DEB`; lintian finds no
# error and no warning in it; it holds the programs, the compressed manual
# pages in English and Japanese, the completion, the copyright file and
# the changelog; installed into a scratch root, its programs compute and
# hand over by themselves.
#
# Usage: package_test.sh SOURCE_DIR BUILD_DIR
# The package is built in BUILD_DIR/package-build (kept, so that a second
# run only relinks). Exits 77 (skipped) on a system without dpkg.
set -u
SRC=${1:?usage: package_test.sh SOURCE_DIR BUILD_DIR}
BUILD=${2:?usage: package_test.sh SOURCE_DIR BUILD_DIR}
command -v dpkg-deb > /dev/null || exit 77
for tool in cpack dpkg-shlibdeps dpkg-buildflags lintian; do
    command -v $tool > /dev/null || { echo "FAIL: $tool is not installed (./build.sh installs it)"; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

PKG=$(cd "$BUILD" && pwd)/package-build
rm -f "$PKG"/veldor_*.deb
# build.sh runs lintian too and fails on its errors and warnings; the
# lintian run below says which.
PACKAGE_BUILD_DIR=$PKG "$SRC/build.sh" package > "$WORK/build.log" 2>&1
debs=("$PKG"/veldor_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { cat "$WORK/build.log"; echo "FAIL: not one .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}

# ----- lintian: no error, no warning (information and pedantic notes allowed)
lintian --tag-display-limit 0 "$deb" > "$WORK/lintian.log" 2>&1
tags=$(grep -E '^[EW]: ' "$WORK/lintian.log")
[[ -z $tags ]] || fail "lintian: $tags"

# ----- the control fields
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == veldor ]] || fail "package name: $(field Package)"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@]+@[^@\>]+\.[a-z]+\>$ && $maintainer != *localhost* ]] ||
    fail "maintainer: $maintainer"
[[ $(field Description | wc -l) -ge 3 ]] || fail "no extended description: $(field Description)"
# Dynamic programs: their libraries, as dpkg-shlibdeps names them.
depends=$(field Depends)
for lib in libc6 libstdc++6 libtinfo6; do
    [[ $depends == *"$lib ("* ]] || fail "Depends lacks $lib: $depends"
done
# The PDF writer, where the package build found cairo and pango: its
# libraries named, its font recommended.
if [[ -x $PKG/bin/veldor-pdf ]]; then
    dpkg-deb -c "$deb" | grep -q '\./usr/bin/veldor-pdf$' || fail "no /usr/bin/veldor-pdf in the package"
    grep -q libcairo2 <<< "$depends" && grep -q libpangocairo <<< "$depends" ||
        fail "the PDF writer's libraries are not named: $depends"
    [[ $(field Recommends) == fonts-noto-cjk ]] || fail "the PDF font is not recommended: $(field Recommends)"
elif [[ -n ${VELDOR_CI:-} ]]; then
    fail "the package build made no PDF writer"
fi

# ----- what it holds
ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for f in usr/bin/veldor usr/bin/mirtas \
         usr/share/man/man1/veldor.1.gz usr/share/man/man1/mirtas.1.gz \
         usr/share/man/ja/man1/veldor.1.gz usr/share/man/ja/man1/mirtas.1.gz \
         usr/share/bash-completion/completions/veldor usr/share/bash-completion/completions/mirtas \
         usr/share/doc/veldor/copyright usr/share/doc/veldor/changelog.gz; do
    [[ -e $ROOT/$f ]] || fail "missing /$f"
done
for p in veldor mirtas; do
    readelf -d "$ROOT/usr/bin/$p" | grep -q 'NEEDED.*libtinfo' || fail "/usr/bin/$p is not linked against the system's terminfo library"
done
head -1 "$ROOT/usr/share/doc/veldor/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not machine-readable"
zcat "$ROOT/usr/share/doc/veldor/changelog.gz" | head -1 | grep -qx "veldor ($(field Version)) unstable; urgency=medium" ||
    fail "changelog's first entry is not this version: $(zcat "$ROOT/usr/share/doc/veldor/changelog.gz" | head -1)"

# ----- the installed programs run
out=$("$ROOT/usr/bin/veldor" calc hw-flow D=300mm I=0.005 C=120 --format csv)
[[ $(sed -n 2p <<< "$out") == $'0.3,0.005,120,0.080598295,ok,\r' ]] || fail "installed veldor calc: $out"
out=$("$ROOT/usr/bin/mirtas" table manning D=0.3 n=0.013 k=2 --format csv)
[[ $(wc -l <<< "$out") -eq 3 ]] || fail "installed mirtas table: $out"
# The installed veldor starts the installed mirtas from its Manning screen.
out=$(cd "$WORK" && printf '8\n\e[15~\e[21~' | env -i "$ROOT/usr/bin/veldor" 2>&1)
grep -q 'Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式' <<< "$out" || fail "the installed veldor hands over to the installed mirtas"

[[ $failures -eq 0 ]] || { cat "$WORK/lintian.log"; exit 1; }
echo "all checks passed"
