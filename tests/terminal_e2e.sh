#!/usr/bin/env bash
# The terminal console in a real terminal: veldor run inside tmux panes,
# driven with send-keys and read back with capture-pane.
#
# Usage: terminal_e2e.sh BIN_DIR [CASE...]
# Runs the cases named (all of them when none is), each within
# TERMINAL_CASE_LIMIT seconds (60 unless set).
# Exits 0 when every check holds, 1 on a failure (each one printed with what
# differed), 77 when tmux is not installed.

set -u

BIN_DIR=${1:?usage: terminal_e2e.sh BIN_DIR}
BIN_DIR=$(cd "$BIN_DIR" 2>/dev/null && pwd) || { echo "FAIL: no directory $1"; exit 1; }
VELDOR="$BIN_DIR/veldor"
[[ -x $VELDOR ]] || { echo "FAIL: no program at $VELDOR"; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/tmux_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/named_cases.sh"
one_server veldor-e2e

# Columns a text takes on the terminal: two for East Asian wide and
# fullwidth characters, one for everything else (× and ─ included).
width_of() {
    local s=$1 w=0 i cp
    for ((i = 0; i < ${#s}; i++)); do
        printf -v cp '%d' "'${s:i:1}"
        if (((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
            (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
            (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE6F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
            (cp >= 0xFFE0 && cp <= 0xFFE6))); then
            w=$((w + 2))
        else
            w=$((w + 1))
        fi
    done
    echo "$w"
}

# Checks the termios state written by `stty -a` to a file: a shell's line mode.
check_cooked() {
    local what=$1 file=$2 flag
    for flag in icanon echo isig icrnl; do
        grep -qE "(^| )$flag( |$)" "$file" || fail "$what: terminal not restored, '$flag' is off: $(grep -oE -- "-?$flag( |$)" "$file" | head -1)"
    done
}

MENU="Ｍｅｎｕ"  # the main menu only
TITLE="式より流量Ｑ（ｍ3／sec）を求める。"
FAREWELL="        終了します。おつかれさま。。。。。"

# ===== Keys, alignment, colours and the end, on 80 x 25 =====

case_keys() {
    tm new-session -d -s main -x 80 -y 25 \
        "bash --norc --noprofile -c '\"\$0\"; echo \"rc=\$?\"; stty -a > \"\$1\"; printf \"PROMPT\\$ \"; sleep 600' '$VELDOR' '$WORK/stty_main'"

    if wait_for main "$MENU"; then
        tm send-keys -t main F1
        if wait_for main "$TITLE" && wait_for main "Ｉ：動水勾配"; then
            exponents=$(row main 5)
            formula=$(row main 6)
            [[ $exponents == *2.63* && $formula == *Ｄ* ]] || fail "flow screen rows 5/6 are not the formula: '$exponents' / '$formula'"
            at_exponent=$(($(width_of "${exponents%%2.63*}") + 1))
            after_d=$(($(width_of "${formula%%Ｄ*}Ｄ") + 1))
            if ((at_exponent != after_d || after_d != 34)); then
                fail "exponent 2.63 at column $at_exponent, the column after Ｄ is $after_d (both must be 34)"
                printf '    | %s\n    | %s\n' "$exponents" "$formula"
            fi
            # the title in reverse yellow, every cell on black
            title_sgr=$(tm capture-pane -p -e -t main | sed -n 3p)
            before_title=${title_sgr%%式より*}
            [[ $before_title == *$'\e[7m'* && $before_title == *$'\e[33m'* ]] ||
                fail "title not reverse yellow: $(printf '%q' "$before_title")"
            tm capture-pane -p -e -t main | grep -qF $'\e[40m' || fail "no black background on the flow screen"
        fi
        tm send-keys -t main F10
        wait_for main "$MENU"
        # Esc and a digit stand for the function key
        tm send-keys -t main Escape 1
        wait_for main "$TITLE"
        tm send-keys -t main Escape 0
        wait_for main "$MENU"
        tm send-keys -t main F10
        if wait_for main 'PROMPT$'; then
            screen=$(capture main)
            farewell_row=$(grep -nxF -- "$FAREWELL" <<<"$screen" | head -1 | cut -d: -f1)
            prompt_row=$(grep -nF -- 'PROMPT$' <<<"$screen" | head -1 | cut -d: -f1)
            if [[ -z $farewell_row ]]; then
                fail "farewell not on the screen after the end"
            elif ((prompt_row <= farewell_row)); then
                fail "shell prompt on row $prompt_row, not below the farewell on row $farewell_row"
            fi
            grep -qxF "rc=0" <<<"$screen" || fail "exit status: $(grep -F rc= <<<"$screen")"
            grep -qF "10終了" <<<"$screen" && fail "key labels still shown after the end"
            wait_file "$WORK/stty_main" && check_cooked "after F10" "$WORK/stty_main"
        fi
    fi
}

# ===== Ctrl-Z, fg, resize, Ctrl-C under an interactive shell =====

case_job_control() {
    tm new-session -d -s job -x 80 -y 25 "env PS1='sh> ' bash --norc --noprofile -i"
    if wait_for job "sh>"; then
        tm send-keys -t job -l "'$VELDOR'"
        tm send-keys -t job Enter
        if wait_for job "$MENU"; then
            tm send-keys -t job C-z
            if wait_for job "Stopped"; then
                tm send-keys -t job -l "stty -a > '$WORK/stty_stopped'; fg"
                tm send-keys -t job Enter
                wait_file "$WORK/stty_stopped" && check_cooked "while stopped" "$WORK/stty_stopped"
                # back in the program: repainted, and keys are raw again
                wait_gone job "Stopped" && wait_for job "$MENU"
                tm send-keys -t job F1
                wait_for job "$TITLE"
            fi
            # narrower and shorter than the grid: the notice of what is needed
            # in place of a cut screen; grown again: all of it
            wait_for job "計算キーは必ず"  # row 21
            before=$(capture job)
            tm resize-window -t job -x 60 -y 18
            wait_gone job "計算キーは必ず"
            wait_for job "Window too small:"
            notice=$(printf 'Window too small:\n80 columns x 25 lines needed,\nnow 60 x 18.')
            [[ $(capture job | head -3) == "$notice" && -z $(capture job | tail -n +4 | tr -d ' \n') ]] ||
                { fail "60 x 18: not just the notice:"; capture job | sed 's/^/    | /'; }
            tm resize-window -t job -x 80 -y 25
            wait_for job "計算キーは必ず"
            same=0
            for ((i = 0; i < 50; i++)); do
                [[ $(capture job) == "$before" ]] && { same=1; break; }
                sleep 0.1
            done
            ((same)) || { fail "after shrinking and growing the screen differs:"; diff <(echo "$before") <(capture job) | sed 's/^/    | /'; }
            tm send-keys -t job C-c
            wait_for job "sh>"
            tm send-keys -t job -l "echo \"rc=\$?\" > '$WORK/rc_int'; stty -a > '$WORK/stty_int'"
            tm send-keys -t job Enter
            if wait_file "$WORK/stty_int"; then
                [[ $(cat "$WORK/rc_int") == "rc=130" ]] || fail "after Ctrl-C: $(cat "$WORK/rc_int"), expected rc=130 (ended by SIGINT)"
                check_cooked "after Ctrl-C" "$WORK/stty_int"
            fi
        fi
    fi
}

# ===== 20-line mode =====

case_short_screen() {
    tm new-session -d -s short -x 80 -y 22 "'$VELDOR'; sleep 600"
    if wait_for short "$MENU" && wait_for short "10終了"; then
        screen=$(capture short)
        label_row=$(grep -nF "10終了" <<<"$screen" | cut -d: -f1)
        [[ $label_row == 20 ]] || fail "20-line mode: key labels on row $label_row, expected 20"
        below=$(sed -n '21,22p' <<<"$screen" | tr -d ' \n')
        [[ -z $below ]] || fail "20-line mode: text below the grid: '$below'"
    fi
}

# ===== Arguments: answered on a terminal, the full-screen program not started =====

case_arguments() {
    cat >"$WORK/args.sh" <<'SH'
cd "$1"
stty -g >stty_before
for prog in veldor mirtas; do
    "$2/$prog" --help >"$prog.help" 2>"$prog.help_err"; echo $? >"$prog.help_rc"
    "$2/$prog" --version >"$prog.version" 2>&1; echo $? >"$prog.version_rc"
    "$2/$prog" --bogus >"$prog.bad" 2>"$prog.bad_err"; echo $? >"$prog.bad_rc"
    "$2/$prog" a b >/dev/null 2>&1; echo $? >"$prog.two_rc"
done
stty -g >stty_after
echo ARGS DONE
exec sleep 600
SH
    tm new-session -d -s args -x 80 -y 25 "bash --norc --noprofile '$WORK/args.sh' '$WORK' '$BIN_DIR'"
    if wait_for args "ARGS DONE"; then
        for prog in veldor mirtas; do
            [[ $(cat "$WORK/$prog.help_rc") == 0 && $(head -1 "$WORK/$prog.help") == "Usage: $prog [--help | --version]" && ! -s $WORK/$prog.help_err ]] ||
                fail "$prog --help: status $(cat "$WORK/$prog.help_rc"), first line '$(head -1 "$WORK/$prog.help")'"
            for word in "Esc, then 1-9, 0" Ctrl-L NO_COLOR VELDOR_PRINTER VELDOR_AMBIGUOUS_WIDTH LC_CTYPE "Exit status"; do
                grep -qF -- "$word" "$WORK/$prog.help" || fail "$prog --help does not tell of '$word'"
            done
            [[ $(cat "$WORK/$prog.version_rc") == 0 ]] && grep -qxE "$prog [0-9]+\.[0-9]+(\.[0-9]+)*" "$WORK/$prog.version" ||
                fail "$prog --version: status $(cat "$WORK/$prog.version_rc"), output '$(cat "$WORK/$prog.version")'"
            [[ $(cat "$WORK/$prog.bad_rc") == 2 && ! -s $WORK/$prog.bad ]] && grep -qF "Usage: $prog" "$WORK/$prog.bad_err" ||
                fail "$prog --bogus: status $(cat "$WORK/$prog.bad_rc"), standard output '$(cat "$WORK/$prog.bad")'"
            [[ $(cat "$WORK/$prog.two_rc") == 2 ]] || fail "$prog a b: status $(cat "$WORK/$prog.two_rc"), expected 2"
        done
        [[ $(cat "$WORK/stty_after") == "$(cat "$WORK/stty_before")" ]] || fail "arguments: the terminal's modes changed"
        capture args | grep -qF "$MENU" && fail "arguments: the full-screen program was started"
    fi
}

# ===== A terminal too small =====

case_too_small() {
    tm new-session -d -s narrow -x 70 -y 25 \
        "bash --norc --noprofile -c '\"\$0\" 2> \"\$1\"; echo \$? > \"\$2\"; sleep 600' '$VELDOR' '$WORK/err_narrow' '$WORK/rc_narrow'"
    if wait_file "$WORK/rc_narrow"; then
        [[ $(cat "$WORK/rc_narrow") == 2 ]] || fail "70 columns: exit status $(cat "$WORK/rc_narrow"), expected 2"
        [[ $(wc -l <"$WORK/err_narrow") == 1 ]] || fail "70 columns: message not one line: $(cat "$WORK/err_narrow")"
        grep -q "80 columns" "$WORK/err_narrow" || fail "70 columns: unclear message: $(cat "$WORK/err_narrow")"
    fi
}

# ===== Running the cases =====

run_case() {
    FAILURES=0
    "case_$1"
    exit $((FAILURES > 0 ? 1 : 0))
}

ALL_CASES=(keys job_control short_screen arguments too_small)
select_cases "${@:2}" || exit 1
run_cases run_case "${TERMINAL_CASE_LIMIT:-60}" "${CASES[@]}"
