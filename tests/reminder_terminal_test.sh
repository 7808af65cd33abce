#!/usr/bin/env bash
# The reminder line in a real terminal (tmux, read back with its
# attributes): steady red on a fresh screen, blinking red from a condition's
# entry until compute or clear; with NO_COLOR no colour, the blink kept.
#
# Usage: reminder_terminal_test.sh BIN_DIR
# Exits 0 when every check holds, 1 on a failure, 77 when tmux or python3
# is missing.
set -u
BIN_DIR=$(cd "${1:?usage: reminder_terminal_test.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/tmux_support.sh"
one_server reminder
# A session of its own keeps the server up between the two runs below:
# otherwise the second run's new session races the exit of the server whose
# last session has just ended ("server exited unexpectedly").
tm new-session -d -s keep -x 80 -y 25 "exec sleep 3600"

REMINDER="（[Ｆ・７]計算キーは必ず押してください。）"
MENU_PROMPT="    10キー・ファンクションキーより選択してください。?"
SELECT="        10キー・ファンクションキーより選択  ?"

# expect SESSION WANT WHAT: the reminder is drawn with exactly WANT.
expect() {
    local s=$1 want=$2 what=$3 r got
    wait_row "$s" 22 "$SELECT" || { fail "$what: no selection line"; show_pane "$s"; return; }
    r=$(capture "$s" | grep -nF "$REMINDER" | head -1 | cut -d: -f1)
    [[ -n $r ]] || { fail "$what: no reminder on the screen"; return; }
    snap "$s"
    got=$(grid "$s" attr "$r" "$REMINDER")
    [[ $got == "$want" ]] || fail "$what: the reminder is drawn \"$got\", expected \"$want\""
}

# enter SESSION KEY VALUE ROW TEXT: a condition typed, its row showing TEXT.
enter() {
    local s=$1
    tm send-keys -t "$s" "$2" && wait_for "$s" "入力  ?" && tm send-keys -t "$s" -l "$3" && tm send-keys -t "$s" Enter
    wait_row "$s" "$4" "$5" || fail "the entry of $3 is not shown"
}

run_flow_screen() {
    local s=$1 colour=$2 plain=$3 no_colour=${4:-}
    tm new-session -d -s "$s" -x 80 -y 25 -c "$WORK" \
        "$(printf '%q ' env ${no_colour:+NO_COLOR=1} VELDOR_PRINTER="$WORK/$s.prn" "$BIN_DIR/veldor")"
    wait_row "$s" 23 "$MENU_PROMPT" || { fail "$s: no main menu"; return; }
    tm send-keys -t "$s" F1
    expect "$s" "$plain" "$s: a fresh screen"
    enter "$s" F1 0.3 14 "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"
    expect "$s" "$colour blink" "$s: after an entry"
    enter "$s" F3 0.005 15 "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0050"
    enter "$s" F4 120 16 "        [Ｆ・４]  Ｃ：流速係数            120"
    tm send-keys -t "$s" F7
    wait_row "$s" 20 "           ＝  0.0806（ｍ3／sec）" || fail "$s: no result"
    expect "$s" "$plain" "$s: after compute"
    enter "$s" F4 120 16 "        [Ｆ・４]  Ｃ：流速係数            120"
    expect "$s" "$colour blink" "$s: after the same value again"
    tm send-keys -t "$s" F8
    wait_row "$s" 16 "        [Ｆ・４]  Ｃ：流速係数              0" || fail "$s: not cleared"
    expect "$s" "$plain" "$s: after clear"
    tm send-keys -t "$s" F10 && wait_row "$s" 23 "$MENU_PROMPT" && tm send-keys -t "$s" F10
}

run_flow_screen colours "fg=red bg=black" "fg=red bg=black"
run_flow_screen plain "fg=default bg=default" "fg=default bg=default" no_colour

if ((FAILURES > 0)); then
    echo "$FAILURES check(s) failed"
    exit 1
fi
echo "reminder in the terminal: all checks passed"
