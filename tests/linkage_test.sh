#!/usr/bin/env bash
# The programs are linked as the build promises: fully static where the
# static C library and terminfo library are installed (and the options ask
# for it), else with the C++ runtime linked in; a static program carries the
# frame descriptions' search table and its start registers none of them, so
# its first exception does not sort them all.
#
# Usage: linkage_test.sh BIN_DIR CXX STATIC STATIC_CXX_RUNTIME INSTRUMENTED [KIND]
# (STATIC to INSTRUMENTED ON or OFF, as configured; INSTRUMENTED for a
# sanitizer or fuzz build, which keeps its dynamic runtimes; KIND the static
# link the configure chose, "static" or "static-pie", empty for none).
set -u
bin=$1 cxx=$2 static=$3 cxx_runtime=$4 instrumented=$5 kind=${6:-}
command -v readelf >/dev/null || { echo "SKIP: readelf is not installed"; exit 77; }
on() { [[ $1 == ON || $1 == 1 || $1 == TRUE ]]; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Whether the static libraries are there, found the way a link finds them.
have_static=1
[[ $("$cxx" -print-file-name=libc.a) == /* ]] || have_static=0
libdir=$(pkg-config --variable=libdir ncursesw 2>/dev/null)
for lib in libncursesw.a libtinfo.a; do
    [[ -e $libdir/$lib || $("$cxx" -print-file-name=$lib) == /* ]] || have_static=0
done

want=dynamic
if ! on "$instrumented" && on "$cxx_runtime"; then
    want=cxx-runtime-linked-in
    on "$static" && ((have_static)) && want=static
fi

for p in veldor mirtas; do
    exe=$bin/$p
    [[ -x $exe ]] || { fail "no program at $exe"; continue; }
    headers=$(readelf -lW "$exe")
    needed=$(readelf -dW "$exe" | grep NEEDED)
    case $want in
        static)
            grep -q INTERP <<<"$headers" && fail "$p: dynamically linked, though the static libraries are installed"
            grep -q GNU_EH_FRAME <<<"$headers" || fail "$p: static, without the frame descriptions' search table (--eh-frame-hdr)"
            type=$(readelf -hW "$exe" | grep -o 'Type: *[A-Z]*' | grep -o '[A-Z]*$')
            [[ $kind == static && $type != EXEC ]] && fail "$p: configured plain static, but the program is of type $type"
            [[ $kind == static-pie && $type != DYN ]] && fail "$p: configured static-pie, but the program is of type $type"
            # The start of a plain static program registers the frame
            # descriptions with the unwinder when it is the compiler's own
            # (crtbeginT.o); the one the build puts in its place does not.
            if [[ $type == EXEC ]] && command -v objdump >/dev/null; then
                objdump -d --disassemble=frame_dummy "$exe" | grep -q 'call.*<__register_frame_info' &&
                    fail "$p: its start registers every frame description (crtbeginT.o)"
            fi ;;
        cxx-runtime-linked-in)
            grep -q 'libstdc++' <<<"$needed" && fail "$p: needs the shared C++ library, though the runtime is to be linked in" ;;
    esac
    echo "$p: expected $want; $(grep -q INTERP <<<"$headers" && echo dynamic || echo static)"
done
exit $failed
