#!/usr/bin/env bash
# --help in the user's language: Japanese when the first of LC_ALL,
# LC_MESSAGES and LANG that is set and not empty starts with "ja", English
# otherwise; in the locale's character set (UTF-8, Shift-JIS, EUC-JP); the
# Japanese text tells of every setting and key the English one does, within
# 80 columns; an unknown argument is reported in the same language.
#
# Usage: help_language_test.sh BIN_DIR
set -u
BIN=${1:?usage: help_language_test.sh BIN_DIR}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Every locale variable cleared but those a case sets.
clean=(env -u LC_ALL -u LC_MESSAGES -u LC_CTYPE -u LANG -u LANGUAGE)

# ----- which language: settings, expected first word
while read -r expected settings; do
    for prog in veldor mirtas; do
        # shellcheck disable=SC2086
        first=$("${clean[@]}" $settings "$BIN/$prog" --help | head -1)
        case $expected in
            ja) [[ $first == "使い方: $prog "* ]] || fail "$prog --help with '$settings': '$first', expected Japanese" ;;
            en) [[ $first == "Usage: $prog "* ]] || fail "$prog --help with '$settings': '$first', expected English" ;;
        esac
    done
done <<'CASES'
ja LANG=ja_JP.UTF-8
ja LC_MESSAGES=ja_JP.UTF-8 LANG=en_US.UTF-8
ja LC_ALL=ja_JP.UTF-8 LANG=C
ja LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8
ja LC_CTYPE=C.UTF-8 LANG=ja_JP.UTF-8
en LC_ALL=C.UTF-8 LANG=ja_JP.UTF-8
en LC_MESSAGES=C LANG=ja_JP.UTF-8
en LANG=en_US.UTF-8
en LC_CTYPE=ja_JP.UTF-8
en
CASES

for prog in veldor mirtas; do
    ja=$("${clean[@]}" LANG=ja_JP.UTF-8 "$BIN/$prog" --help)
    en=$("${clean[@]}" "$BIN/$prog" --help)
    # ----- the same settings and keys named
    for word in --help --version VELDOR_PRINTER VELDOR_PRINTER_ENCODING shift_jis veldor-printer.txt NO_COLOR TERM \
                LC_CTYPE LC_MESSAGES VELDOR_AMBIGUOUS_WIDTH F1-F10 Esc Enter Backspace Ctrl-T Ctrl-L Ctrl-C Ctrl-Z "128 + N"; do
        grep -qF -- "$word" <<< "$en" || fail "$prog --help (English) does not tell of '$word'"
        grep -qF -- "$word" <<< "$ja" || fail "$prog --help (Japanese) does not tell of '$word'"
    done
    if [[ $prog == mirtas ]]; then
        for word in D= I0= k= p= n= "mirtas D=0.2 n=0.013" "mirtas table"; do
            grep -qF -- "$word" <<< "$ja" || fail "mirtas --help (Japanese) does not tell of '$word'"
        done
    else
        grep -qF "veldor calc" <<< "$ja" || fail "veldor --help (Japanese) does not tell of veldor calc"
    fi
    # ----- within 80 columns, a wide character counted as two
    if command -v python3 > /dev/null; then
        wide=$(python3 -c '
import sys, unicodedata
for n, line in enumerate(sys.stdin.read().splitlines(), 1):
    w = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if w > 80: print(n, w, line)' <<< "$ja")
        [[ -z $wide ]] || fail "$prog --help (Japanese) has lines over 80 columns: $wide"
    fi
    # ----- in the locale's character set
    if command -v iconv > /dev/null; then
        for pair in ja_JP.SJIS:CP932 ja_JP.eucJP:EUC-JP; do
            got=$("${clean[@]}" LANG=${pair%%:*} "$BIN/$prog" --help | iconv -f "${pair#*:}" -t UTF-8)
            [[ $got == "$ja" ]] || fail "$prog --help in ${pair%%:*} is not the Japanese text in ${pair#*:}"
        done
    fi
    # ----- an unknown argument, in Japanese
    err=$("${clean[@]}" LANG=ja_JP.UTF-8 "$BIN/$prog" --bogus 2>&1 > /dev/null)
    status=$("${clean[@]}" LANG=ja_JP.UTF-8 "$BIN/$prog" --bogus > /dev/null 2>&1; echo $?)
    [[ $status -eq 2 ]] || fail "$prog --bogus in Japanese: status $status, not 2"
    [[ $(head -1 <<< "$err") == "$prog: 使えない引数です: \"--bogus\"" ]] || fail "$prog --bogus in Japanese: '$(head -1 <<< "$err")'"
    [[ $(sed -n 2p <<< "$err") == "使い方: $prog "* ]] || fail "$prog --bogus in Japanese: no Japanese usage after the fault"
done

# ----- the command lines' own --help, in UTF-8 as their records are
for cmd in "veldor calc" "mirtas table"; do
    # shellcheck disable=SC2086
    ja=$("${clean[@]}" LANG=ja_JP.UTF-8 "$BIN"/$cmd --help)
    # shellcheck disable=SC2086
    en=$("${clean[@]}" LANG=en_US.UTF-8 "$BIN"/$cmd --help)
    [[ $(head -1 <<< "$ja") == "使い方: $cmd "* ]] || fail "$cmd --help in Japanese: '$(head -1 <<< "$ja")'"
    [[ $(head -1 <<< "$en") == "Usage: $cmd "* ]] || fail "$cmd --help in English: '$(head -1 <<< "$en")'"
    for word in --format --digits --unit csv json text full screen "0.0005" ok; do
        grep -qF -- "$word" <<< "$en" || continue
        grep -qF -- "$word" <<< "$ja" || fail "$cmd --help (Japanese) does not tell of '$word'"
    done
    if command -v python3 > /dev/null; then
        wide=$(python3 -c '
import sys, unicodedata
for n, line in enumerate(sys.stdin.read().splitlines(), 1):
    w = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if w > 80: print(n, w, line)' <<< "$ja")
        [[ -z $wide ]] || fail "$cmd --help (Japanese) has lines over 80 columns: $wide"
    fi
done

[[ $failures -eq 0 ]] || exit 1
echo "help language: all checks passed"
