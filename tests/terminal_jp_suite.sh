#!/usr/bin/env bash
# veldor in tmux with VELDOR_AMBIGUOUS_WIDTH=1, and with the width asked of
# tmux itself (which draws ambiguous-width characters one column wide): both
# must show, cell for cell and colour for colour (capture-pane -e), the
# screens as they were before the width was ever asked, kept in
# tests/fixtures/narrow_screens/.
#
# Usage: terminal_jp_suite.sh BIN_DIR            check
#        terminal_jp_suite.sh BIN_DIR --record   write the fixtures from BIN_DIR's veldor
# Exits 0 when every screen is the same, 1 on a difference, 77 without tmux.

set -u

BIN_DIR=${1:?usage: terminal_jp_suite.sh BIN_DIR [--record]}
RECORD=${2:-}
VELDOR="$(cd "$BIN_DIR" 2>/dev/null && pwd)/veldor"
FIXTURES="$(cd "$(dirname "$0")" && pwd)/fixtures/narrow_screens"
[[ -x $VELDOR ]] || { echo "FAIL: no program at $VELDOR"; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/tmux_support.sh"
one_server veldor-jp

# wait_still SESSION TEXT: until the pane shows the text and then stays the
# same, attributes too, for 0.3 s; 10 s at most for each.
wait_still() {
    local session=$1 text=$2 i before now
    wait_for "$session" "$text" || return 1
    before=$(tm capture-pane -p -e -t "$session")
    for ((i = 0; i < 30; i++)); do
        sleep 0.3
        now=$(tm capture-pane -p -e -t "$session")
        [[ $now == "$before" ]] && return 0
        before=$now
    done
    fail "$session: the screen never came to rest"
    return 1
}

# name, keys (send-keys words), text that shows the screen is there
SCREENS=(
    "main_menu||選択してください"
    "flow|F1|Ｑ：流量（ｍ3／sec）"
    "kutter|F9|Ｋｕｔｔｅｒ"
    "conversion5|N Enter 5 Enter|等値換算延長Ｌ2"
)

# One pane per screen and setting, all started at once.
settings=(narrow asked)
[[ $RECORD == --record ]] && settings=(record)
for setting in "${settings[@]}"; do
    case $setting in
        narrow) env_set="VELDOR_AMBIGUOUS_WIDTH=1" ;;
        *) env_set="-u VELDOR_AMBIGUOUS_WIDTH" ;;  # the width is asked of tmux
    esac
    for entry in "${SCREENS[@]}"; do
        IFS='|' read -r name keys marker <<<"$entry"
        tm new-session -d -s "$setting-$name" -x 80 -y 25 \
            "env $env_set TERM=screen '$VELDOR'; sleep 600"
    done
done

for setting in "${settings[@]}"; do
    for entry in "${SCREENS[@]}"; do
        IFS='|' read -r name keys marker <<<"$entry"
        session="$setting-$name"
        wait_still "$session" "Ｍｅｎｕ" || continue
        if [[ -n $keys ]]; then
            # shellcheck disable=SC2086  # the keys are words for send-keys
            for k in $keys; do tm send-keys -t "$session" "$k"; sleep 0.1; done
        fi
        wait_still "$session" "$marker" || continue
        tm capture-pane -p -e -t "$session" >"$WORK/$session.txt"
        if [[ $setting == record ]]; then
            mkdir -p "$FIXTURES"
            cp "$WORK/$session.txt" "$FIXTURES/$name.txt"
            echo "recorded $FIXTURES/$name.txt"
        elif ! diff -u "$FIXTURES/$name.txt" "$WORK/$session.txt" >"$WORK/$session.diff"; then
            fail "$setting, $name: the screen differs from the one-column screen:"
            sed 's/^/    | /' "$WORK/$session.diff" | head -40
        fi
    done
done

((FAILURES == 0)) || { echo "$FAILURES failure(s)"; exit 1; }
echo ok
