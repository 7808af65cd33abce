#!/usr/bin/env bash
# The values typed at a prompt in a real terminal (tmux): kept in the state
# folder's history file, brought back by Up in the next run; and the
# full-digit view (Ctrl-E) over the screen, gone at a key with the screen
# as it was.
#
# Usage: history_terminal_test.sh BIN_DIR
# Exits 0 when every check holds, 1 on a failure, 77 when tmux is missing.
set -u
BIN_DIR=$(cd "${1:?usage: history_terminal_test.sh BIN_DIR}" && pwd) || exit 1
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/tmux_support.sh"
one_server history
# A session of its own keeps the server up between the runs below.
tm new-session -d -s keep -x 80 -y 25 "exec sleep 3600"

MENU_PROMPT="    10キー・ファンクションキーより選択してください。?"
D_ROW="        [Ｆ・１]  Ｄ：管内径（ｍ）          "
STATE="$WORK/state"

start() {
    tm new-session -d -s "$1" -x 80 -y 25 -c "$WORK" \
        "$(printf '%q ' env -u VELDOR_HISTORY XDG_STATE_HOME="$STATE" VELDOR_PRINTER="$WORK/$1.prn" "$BIN_DIR/veldor")"
    wait_row "$1" 23 "$MENU_PROMPT" || { fail "$1: no main menu"; return 1; }
    tm send-keys -t "$1" F1 && wait_for "$1" "選択  ?"
}
leave() { tm send-keys -t "$1" F10 && wait_row "$1" 23 "$MENU_PROMPT" && tm send-keys -t "$1" F10; }

# First run: 0.3 typed at D, then left.
if start first; then
    tm send-keys -t first F1 && wait_for first "入力  ?" && tm send-keys -t first -l 0.3 && tm send-keys -t first Enter
    wait_row first 14 "${D_ROW}0.3000" || fail "first: D not entered"
    leave first
fi
for ((i = 0; i < 200; i++)); do [[ -s $STATE/veldor/history ]] && break; sleep 0.05; done
[[ $(cat "$STATE/veldor/history" 2>/dev/null) == $'0031.F1\t0.3' ]] ||
    fail "the history file holds \"$(cat "$STATE/veldor/history" 2>/dev/null)\""
[[ $(stat -c %a "$STATE/veldor/history" 2>/dev/null) == 600 && $(stat -c %a "$STATE/veldor") == 700 ]] ||
    fail "the history file and its folder are not private"

# Second run: Up at D's prompt brings 0.3 back; Ctrl-E shows its digits.
if start second; then
    tm send-keys -t second F1 && wait_for second "入力  ?" && tm send-keys -t second Up
    wait_for second "入力  ? 0.3" || fail "second: Up did not bring 0.3 back"
    tm send-keys -t second Enter
    wait_row second 14 "${D_ROW}0.3000" || fail "second: the value brought back is not entered"
    wait_for second "選択  ?"
    before=$(capture second)
    tm send-keys -t second C-e
    wait_for second "全桁表示" || fail "second: no full-digit view"
    wait_for second "Ｄ：管内径                      0.3 m" || fail "second: D's digits not in the view"
    tm send-keys -t second x
    wait_gone second "全桁表示"
    [[ $(capture second) == "$before" ]] || fail "second: the screen is not as before the view"
    leave second
fi

if ((FAILURES > 0)); then
    echo "$FAILURES check(s) failed"
    exit 1
fi
echo "history and the full-digit view in the terminal: all checks passed"
