#!/usr/bin/env bash
# The programs in a real terminal, the whole way round: veldor and mirtas run
# in tmux panes, typed at with send-keys and read back with capture-pane
# (text, and with -e the colours and attributes of every cell).
#
# Usage: terminal_suite.sh BIN_DIR [GROUP...]
# Runs the groups named (all of them when none is), each within
# TERMINAL_CASE_LIMIT seconds (60 unless set).
# Exits 0 when every check holds, 1 on a failure (each one printed with what
# differed), 77 when tmux or python3 is missing.
#
# The checks come in groups that run at the same time, each on its own tmux
# server (its own -L socket) and in its own panes, so that none depends on
# another. Every wait polls the pane with a bound of 10 s; nothing sleeps for
# a fixed time.

set -u

BIN_DIR=${1:?usage: terminal_suite.sh BIN_DIR}
BIN_DIR=$(cd "$BIN_DIR" 2>/dev/null && pwd) || { echo "FAIL: no directory $1"; exit 1; }
VELDOR="$BIN_DIR/veldor"
MIRTAS="$BIN_DIR/mirtas"
for p in "$VELDOR" "$MIRTAS"; do
    [[ -x $p ]] || { echo "FAIL: no program at $p"; exit 1; }
done
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/tmux_support.sh"
source "$(dirname "${BASH_SOURCE[0]}")/named_cases.sh"
TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
RUN_ID="$$-$RANDOM"
GROUP_NAMES=(menu_keys calculator layout conversion hand_over ends job_control geometry long_output fatal_signals conventions label_clicks)

cleanup() {
    local g
    for g in "${GROUP_NAMES[@]}"; do
        tmux -L "vsuite-$RUN_ID-$g" kill-server 2>/dev/null
        rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/vsuite-$RUN_ID-$g"  # the server leaves its socket behind
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

# ===== A program in a pane =====
# run.sh TAG COMMAND...: runs the command on the pane's terminal and keeps
# what the checks need afterwards: the terminal modes before and after
# (stty -g), the exit status, the shell's own pid (the program is its child);
# then shows the status and a prompt, and stays.

cat >"$WORK/run.sh" <<'SH'
trap : INT QUIT  # survives the program's Ctrl-C and Ctrl-\; handlers, so the program does not inherit them
ulimit -c 0     # the fatal signals' tests leave no core files
tag=$1; shift
dir=$(dirname "$0")
echo $$ >"$dir/$tag.wrapper"
stty -g >"$dir/$tag.stty_before"
printf 'BEFORE %s\n' "$tag"
"$@"
rc=$?
stty -g >"$dir/$tag.stty_after"
echo "$rc" >"$dir/$tag.rc"
printf 'rc=%s\nPROMPT$ ' "$rc"
exec sleep 600
SH

# run_hup.sh TAG COMMAND...: for the end of the terminal itself. The pane's
# shell dies of the hangup as a login shell would, and the program, in its
# foreground group, gets SIGHUP; a subshell that only ignores the hangup by a
# handler (which the program does not inherit) stays to record the status.
cat >"$WORK/run_hup.sh" <<'SH'
tag=$1; shift
dir=$(dirname "$0")
(
    trap : HUP
    echo $BASHPID >"$dir/$tag.wrapper"
    "$@"
    echo $? >"$dir/$tag.rc"
)
exit 0
SH

# start SESSION COLUMNS LINES TAG PROGRAM: the program under run.sh, its
# printer output going to $WORK/TAG.prn
start() {
    local s=$1 x=$2 y=$3 tag=$4 prog=$5 runner=${6:-run.sh}
    tm new-session -d -s "$s" -x "$x" -y "$y" -c "$WORK" \
        "$(printf '%q ' bash --norc --noprofile "$WORK/$runner" "$tag" env VELDOR_PRINTER="$WORK/$tag.prn" "$prog")"
}

# start_slow SESSION COLUMNS LINES TAG PROGRAM: as start, on a line the
# case can slow down (slow_terminal.py; its pid in $WORK/TAG.relay): slow TAG
# holds the program in its writes however fast it computes, fast TAG lets
# it go on at full speed.
start_slow() {
    local s=$1 x=$2 y=$3 tag=$4 prog=$5
    tm new-session -d -s "$s" -x "$x" -y "$y" -c "$WORK" \
        "$(printf '%q ' python3 "$TESTS_DIR/slow_terminal.py" "$WORK/$tag.relay" bash --norc --noprofile "$WORK/run.sh" "$tag" env VELDOR_PRINTER="$WORK/$tag.prn" "$prog")"
}
slow() { wait_file "$WORK/$1.relay" && kill -USR1 "$(cat "$WORK/$1.relay")"; }
fast() { wait_file "$WORK/$1.relay" && kill -USR2 "$(cat "$WORK/$1.relay")"; }

# The program's pid: the child of the wrapper shell of TAG.
prog_pid() {
    local tag=$1 i pid
    for ((i = 0; i < 200; i++)); do
        if [[ -s $WORK/$tag.wrapper ]]; then
            pid=$(ps -o pid=,comm= --ppid "$(cat "$WORK/$tag.wrapper")" | awk '$2 == "veldor" || $2 == "mirtas" { print $1 }')
            [[ -n $pid ]] && { echo "$pid"; return 0; }
        fi
        sleep 0.05
    done
    fail "$tag: the program's process is not found"
    return 1
}

# check_attr SESSION ROW TEXT WANT: the cells of TEXT on ROW (as last
# snapped) have exactly the attributes WANT.
check_attr() {
    local s=$1 r=$2 text=$3 want=$4 got
    got=$(grid "$s" attr "$r" "$text")
    [[ $got == "$want" ]] || fail "$s: \"$text\" on row $r is drawn \"$got\", expected \"$want\""
}

check_span() {
    local s=$1 r=$2 c1=$3 c2=$4 want=$5 got
    got=$(grid "$s" span "$r" "$c1" "$c2")
    [[ $got == "$want" ]] || fail "$s: row $r columns $c1-$c2 are drawn \"$got\", expected \"$want\""
}

# check_cols SESSION "ROW|TEXT|COLUMN" ...: where each text starts.
check_cols() {
    local s=$1 spec r text want got
    shift
    for spec in "$@"; do
        IFS='|' read -r r text want <<<"$spec"
        got=$(grid "$s" find "$r" "$text" | cut -d' ' -f1)
        [[ $got == "$want" ]] || fail "$s: \"$text\" on row $r starts at column ${got:-(not found)}, expected $want: '$(row "$s" "$r")'"
    done
}

check_runs() {
    local s=$1 r=$2 want=$3 got
    got=$(grid "$s" runs "$r" "─")
    [[ $got == "$want" ]] || fail "$s: the bars on row $r cover columns '$got', expected '$want': '$(row "$s" "$r")'"
}

# After the end of TAG's program in SESSION: the exit status, the terminal
# modes exactly as before, the cursor shown, no alternate screen or keypad
# mode left on, the key labels gone, and the shell's text in plain colours.
check_restored() {
    local s=$1 tag=$2 want_rc=$3 what=$4 screen prompt_row flags
    wait_file "$WORK/$tag.rc" || return 1
    wait_for "$s" 'PROMPT$' || return 1
    [[ $(cat "$WORK/$tag.rc") == "$want_rc" ]] || fail "$what: exit status $(cat "$WORK/$tag.rc"), expected $want_rc"
    [[ $(cat "$WORK/$tag.stty_after") == "$(cat "$WORK/$tag.stty_before")" ]] ||
        fail "$what: terminal modes not restored: before $(cat "$WORK/$tag.stty_before"), after $(cat "$WORK/$tag.stty_after")"
    flags=$(tm display-message -p -t "$s" '#{cursor_flag} #{alternate_on} #{keypad_flag} #{keypad_cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag}')
    [[ $flags == "1 0 0 0 0 0" ]] || fail "$what: cursor/alternate screen/keypad/mouse modes are '$flags', expected '1 0 0 0 0 0'"
    screen=$(capture "$s")
    grep -qE '10終了|10KUTT' <<<"$screen" && fail "$what: key labels still shown after the end"
    prompt_row=$(grep -nF 'PROMPT$' <<<"$screen" | head -1 | cut -d: -f1)
    snap "$s"
    check_attr "$s" "$prompt_row" 'PROMPT$' "fg=default bg=default"
    check_attr "$s" "$((prompt_row - 1))" "rc=$want_rc" "fg=default bg=default"
}

MENU="Ｍｅｎｕ"
MENU_LABELS="1HW(Q)↵ 2HW(D)↵ 3HW(I)↵ 4HW(C)↵ 5HW(V)↵ 6Weston 7東京↵  8Mannin 9Kutter 10終了↵"
FLOW_LABELS="1管径↵  2       3勾配↵  4Ｃ↵    5       6       7計算↵  8消去↵  9印刷↵  10終了↵"
CONV_MENU_LABELS="11↵     22↵     33↵     4公式↵  5前画面 6前画面 7計算↵  8消去↵  9印刷↵  10終了↵"
CONV_LABELS="11↵     22↵     33↵     4前画面 5前画面 6前画面 7計算↵  8消去↵  9印刷↵  10終了↵"
MIRTAS_LABELS="1管径↵  2       3勾配↵  4個数↵  5間隔↵  6Ｎ↵    7計算↵  8消去↵  9印刷↵  10終了↵"
SHOW_LABELS="1MANN↵  2MANN↵  3MANN↵  4MANN↵  5MANN↵  6KUTT↵  7KUTT↵  8KUTT↵  9KUTT↵  10KUTT↵"
PRINT_LABELS="1MANN↵  2MANN↵  3MANN↵  4MANN↵  5中止↵  6中止↵  7KUTT↵  8KUTT↵  9KUTT↵  10KUTT↵"
MIRTAS_TITLE="     Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式より管の流速Ｖ・流量Ｑを求める。"
PROMPT_SELECT="        10キー・ファンクションキーより選択  ?"
KUTTER_PROMPT="        10キー・ファンクションキーより選択　　?"
REMINDER="        （[Ｆ・７]計算キーは必ず押してください。）"
FAREWELL="        終了します。おつかれさま。。。。。"

# Row and text of each calculator's title, by its function key on the menu.
TITLES=(
    ""
    "3|        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。"
    "3|        Ｈazen－Ｗilliams  式より管内径Ｄ（ｍ）を求める。"
    "3|        Ｈazen－Ｗilliams  式より動水勾配Ｉ（ｈ／Ｌ）を求める。"
    "3|        Ｈazen－Ｗilliams  式より流速係数Ｃを求める。"
    "3|        Ｈazen－Ｗilliams  式より流速Ｖを求める。"
    "2|        Ｗｅｓｔｏｎ  式より管の摩擦損出水頭ｈを求める。"
    "2|        東京都実験式より管の摩擦損出水頭ｈを求める。"
    "2|        Ｍａｎｎｉｎｇ  式より管の流速Ｖ・流量Ｑを求める。"
    "2|        Ｋｕｔｔｅｒ  式より管の流速Ｖ・流量Ｑを求める。"
)

# The main menu is drawn and waits at its prompt.
at_menu() { wait_row "$1" 23 "    10キー・ファンクションキーより選択してください。?"; }

# ===== Main menu: every function key, Esc-digit, colours, the end =====

group_menu_keys() {
    local s=menu k r title
    start $s 80 25 menu "$VELDOR"
    at_menu $s || return
    # the label line as drawn, and the menu's colours
    wait_row $s 25 "$MENU_LABELS"
    snap $s
    for r in 2 3 4 5 6; do check_span $s $r 1 80 "fg=yellow bg=black rev"; done
    check_attr $s 3 "ノルカミエラトス" "fg=yellow bg=black rev"
    check_attr $s 8 "$MENU" "fg=blue bg=black blink"
    check_attr $s 8 "参考文献" "fg=blue bg=black"
    check_attr $s 10 "[Ｆ・１]  Ｈazen－Ｗilliams　式より流量Ｑを求める。" "fg=cyan bg=black"
    check_attr $s 23 "10キー・ファンクションキーより選択してください。?" "fg=yellow bg=black"
    check_attr $s 25 "1" "fg=green bg=black"
    check_attr $s 25 "HW(Q)↵" "fg=white bg=black"
    check_attr $s 25 "10" "fg=green bg=black"
    check_attr $s 25 "終了↵" "fg=white bg=black"
    read -r bad where <<<"$(grid $s bg 1 25 1 80 black)"
    ((bad == 0)) || fail "menu: $bad cells are not on black: $where"

    # F1 to F9 open their screens, F10 there comes back
    for k in 1 2 3 4 5 6 7 8 9; do
        IFS='|' read -r r title <<<"${TITLES[k]}"
        tm send-keys -t $s "F$k"
        wait_row $s "$r" "$title" || continue
        tm send-keys -t $s F10
        at_menu $s
    done
    # Esc and a digit: the same keys where the terminal keeps F-keys to itself
    for k in 1 2 3 4 5 6 7 8 9; do
        IFS='|' read -r r title <<<"${TITLES[k]}"
        tm send-keys -t $s Escape "$k"
        wait_row $s "$r" "$title" || continue
        tm send-keys -t $s Escape 0
        at_menu $s
    done
    # Esc 0 on the menu is F10 there too: the farewell and the end
    tm send-keys -t $s Escape 0
    check_restored $s menu 0 "after the menu's exit key" || return
    grep -qxF -- "$FAREWELL" <<<"$(capture $s)" || fail "menu: no farewell after the exit key"
}

# ===== A calculator: the flow screen's keys, the printer, Ctrl-T, colours =====

group_calculator() {
    local s=calc before printed
    start $s 80 25 calc "$VELDOR"
    at_menu $s || return
    tm send-keys -t $s F1
    wait_row $s 22 "$PROMPT_SELECT" || return
    wait_row $s 25 "$FLOW_LABELS"

    # colours as drawn: the band, the conditions, their values, the reminder
    # and the prompt
    snap $s
    check_span $s 2 1 77 "fg=yellow bg=black rev"
    check_span $s 3 1 77 "fg=yellow bg=black rev"
    check_span $s 3 78 80 "fg=white bg=black"
    check_attr $s 14 "[Ｆ・１]  Ｄ：管内径（ｍ）" "fg=cyan bg=black"
    check_attr $s 14 "0.0000" "fg=white bg=black"
    check_attr $s 16 "0" "fg=white bg=black"
    [[ $(row $s 21) == "$REMINDER" ]] || fail "calc: row 21 is not the reminder: $(row $s 21)"
    check_attr $s 21 "${REMINDER#        }" "fg=red bg=black"
    check_attr $s 22 "${PROMPT_SELECT#        }" "fg=yellow bg=black"

    # F1: its prompt, with the labels still there; Ctrl-T hides and shows them
    tm send-keys -t $s F1
    wait_row $s 23 "        管径Ｄ（ｍ）を入力  ?" || return
    snap $s
    check_attr $s 23 "管径Ｄ（ｍ）を入力  ?" "fg=cyan bg=black"
    tm send-keys -t $s C-t
    wait_row $s 25 ""
    [[ $(row $s 23) == "        管径Ｄ（ｍ）を入力  ?" ]] || fail "calc: Ctrl-T changed the prompt: $(row $s 23)"
    tm send-keys -t $s C-t
    wait_row $s 25 "$FLOW_LABELS"
    tm send-keys -t $s -l 0.3
    tm send-keys -t $s Enter
    wait_row $s 14 "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000" || return
    tm send-keys -t $s F3
    wait_for $s "        勾配（Ｉ＝ｈ／Ｌ）を小数で入力  ?"
    tm send-keys -t $s -l 0.005
    tm send-keys -t $s Enter
    wait_row $s 15 "        [Ｆ・３]  Ｉ：動水勾配（ｈ／Ｌ）    0.0050" || return
    tm send-keys -t $s F4
    wait_for $s "流速係数Ｃ" && wait_for $s "を入力  ?"
    tm send-keys -t $s -l 120
    tm send-keys -t $s Enter
    wait_row $s 16 "        [Ｆ・４]  Ｃ：流速係数            120" || return

    # blank keys type nothing: F2 F5 F6 then F7 is a clean "計算"
    tm send-keys -t $s F2 F5 F6 F7
    wait_row $s 20 "           ＝  0.0806（ｍ3／sec）" || return
    wait_row $s 22 "$PROMPT_SELECT"

    # F9: the block goes to the printer file, the screen stays as it was
    before=$(capture $s)
    tm send-keys -t $s F9
    if wait_file "$WORK/calc.prn"; then
        wait_screen $s "$before"
        printed=$(cat "$WORK/calc.prn")
        grep -qF "0.0806" <<<"$printed" || fail "calc: the printed block has no result 0.0806: $printed"
        grep -qF "Ｈazen－Ｗilliams  式より流量Ｑ" <<<"$printed" || fail "calc: the printed block has no title"
        grep -qF "[Ｆ・" <<<"$printed" && fail "calc: the printed block shows key markers"
        [[ $(grep -c -v $'\r$' "$WORK/calc.prn") == 0 ]] ||
            fail "calc: printed lines do not end in CR LF"
    fi

    # F8 clears conditions and result
    tm send-keys -t $s F8
    wait_row $s 20 "           ＝  0.0000（ｍ3／sec）"
    wait_row $s 14 "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.0000"
    wait_row $s 16 "        [Ｆ・４]  Ｃ：流速係数              0"

    # F10: back to the menu, the labels are the menu's again
    tm send-keys -t $s F10
    at_menu $s && wait_row $s 25 "$MENU_LABELS"
    tm send-keys -t $s F10
    check_restored $s calc 0 "after leaving the flow screen and the menu"
}

# ===== Layout: exponents and fraction bars, the guard message's colours =====

group_layout() {
    local s=layout r
    start $s 80 25 layout "$VELDOR"
    at_menu $s || return

    # Weston: bars under their numerators, √Ｖ, Ｄ and 2 × ｇ under them,
    # the square of Ｖ just after it
    tm send-keys -t $s F6
    wait_row $s 23 "$PROMPT_SELECT" || return
    snap $s
    check_cols $s "3|2|67" "4|0.01739|26" "4|Ｄ|46" "4|Ｌ|56" "4|Ｖ|65" "6|√|35" "6|Ｖ|37" "6|Ｄ|56" "6|2|63" "6|ｇ|68"
    check_runs $s 5 "26-49 55-58 63-68"
    for r in 3 4 5 6; do
        [[ $(row $s $((r + 14))) == "$(row $s $r)" ]] || fail "Weston: row $((r + 14)) is not row $r again: '$(row $s $((r + 14)))'"
    done
    # the guard on a fresh screen: its message reverse blinking yellow
    tm send-keys -t $s F7
    if wait_for $s "０で除算しました。Ｄを再入力"; then
        snap $s
        r=$(capture $s | grep -nF "０で除算しました。Ｄを再入力" | head -1 | cut -d: -f1)
        check_attr $s "$r" "***      ０で除算しました。Ｄを再入力   ***" "fg=yellow bg=black blink rev"
        # a key pressed during the pause is kept for the screen after it
        tm send-keys -t $s F1
        wait_gone $s "０で除算しました。Ｄを再入力"
    fi
    # and with values, the result
    wait_for $s "管内径（ｍ）を入力  ?" && tm send-keys -t $s -l 0.2 && tm send-keys -t $s Enter
    wait_gone $s "管内径（ｍ）を入力  ?"
    tm send-keys -t $s F2 && wait_for $s "を入力  ?" && tm send-keys -t $s -l 0.03 && tm send-keys -t $s Enter
    wait_gone $s "を入力  ?"
    tm send-keys -t $s F5 && wait_for $s "延長（ｍ）を入力  ?" && tm send-keys -t $s -l 100 && tm send-keys -t $s Enter
    wait_gone $s "を入力  ?"
    tm send-keys -t $s F7
    wait_row $s 21 "           ＝    0.190（ｍ）"
    tm send-keys -t $s F10
    at_menu $s || return

    # Manning: 1 over its bar and ｎ under it, 2/3 after Ｒ, 1/2 after Ｉ
    tm send-keys -t $s F8
    wait_row $s 22 "$PROMPT_SELECT" || return
    snap $s
    check_cols $s "3|1|17" "3|2/3|25" "3|1/2|33" "4|Ｒ|23" "4|Ｉ|31" "5|ｎ|16"
    check_runs $s 4 "15-18"
    check_runs $s 16 "15-18"
    for r in 3 4 5; do
        [[ $(row $s $((r + 12))) == "$(row $s $r)" ]] || fail "Manning: row $((r + 12)) is not row $r again"
    done
    tm send-keys -t $s F10
    at_menu $s || return

    # Kutter: three fractions, one inside another
    tm send-keys -t $s F9
    wait_row $s 22 "$KUTTER_PROMPT" || return
    snap $s
    check_cols $s "3|1|24" "3|0.00155|31" "5|ｎ|24" "5|Ｉ|34" "6|√|51" "6|Ｒ|55" "6|Ｉ|61" \
        "7|0.00155|29" "7|ｎ|45" "8|1 ＋|16" "9|Ｉ|32" "9|√|43" "9|Ｒ|45"
    check_runs $s 4 "23-26 31-38"
    check_runs $s 6 "15-46"
    check_runs $s 8 "29-36 43-48"
    tm send-keys -t $s F10
    at_menu $s || return

    # conversion 1: the exponent 0.38 after ｎ, and after n's field below
    tm send-keys -t $s -l N
    tm send-keys -t $s Enter
    wait_for $s "番号[ 1 ～ 10 ] [ B ] を選択してください。?" || return
    snap $s
    check_span $s 2 1 73 "fg=cyan bg=black rev"
    check_span $s 2 74 80 "fg=white bg=black"
    check_attr $s 4 "等長管群の合成及び分解" "fg=yellow bg=black rev"
    check_attr $s 22 "終了するには前画面に戻ってください。" "fg=red bg=black"
    tm send-keys -t $s F1
    wait_for $s "番号または、ファンクションキーを選択　　?" || return
    snap $s
    check_cols $s "6|0.38|25" "7|ｎ|23" "18|0.38|34" "19|0.00　　|30"
    check_attr $s 15 "0.0000" "fg=white bg=black"
    check_attr $s 15 "（ｍ）" "fg=cyan bg=black"
    tm send-keys -t $s F10
    wait_for $s "番号[ 1 ～ 10 ] [ B ] を選択してください。?"
    tm send-keys -t $s -l B
    tm send-keys -t $s Enter
    at_menu $s || return
    tm send-keys -t $s F10
    check_restored $s layout 0 "after the layout screens"
}

# ===== Conversions: the menu's and a screen's keys, the about screen =====

CONV_PROMPT="        番号または、ファンクションキーを選択　　?"
MENU2_PROMPT="    番号[ 1 ～ 10 ] [ B ] を選択してください。?"

enter_conversion_1() {
    local s=$1
    tm send-keys -t $s -l N
    tm send-keys -t $s Enter
    wait_row $s 23 "$MENU2_PROMPT" || return 1
    tm send-keys -t $s F1
    wait_row $s 21 "$CONV_PROMPT"
}

group_conversion() {
    local s=conv k
    start $s 80 25 conv "$VELDOR"
    at_menu $s || return
    tm send-keys -t $s -l N
    tm send-keys -t $s Enter
    wait_row $s 23 "$MENU2_PROMPT" || return
    wait_row $s 25 "$CONV_MENU_LABELS"
    wait_row $s 2 "     等  値  換  算  式　（Ｈ－Ｗ式変形）　　　　　　　　　　　　    　"
    # F7 to F10 at the menu select nothing: the F4 after them finds the
    # menu and opens the about screen, any key comes back
    tm send-keys -t $s F7 F8 F9 F10
    tm send-keys -t $s F4
    if wait_for $s "なにか、キーを押してください。"; then
        tm send-keys -t $s -l x
        wait_row $s 23 "$MENU2_PROMPT"
        wait_row $s 25 "$CONV_MENU_LABELS"
    fi
    tm send-keys -t $s F1
    wait_row $s 21 "$CONV_PROMPT" || return
    wait_row $s 4 "    [ 1 ]  ｎ本の口径ｄ1なる並列管路を合成する口径ｄ2を求める。  　"
    wait_row $s 25 "$CONV_LABELS"
    # F1, F2: the two conditions
    tm send-keys -t $s F1
    wait_row $s 22 "        管径ｄ1（ｍ）を入力  ?" || return
    tm send-keys -t $s -l 0.3
    tm send-keys -t $s Enter
    wait_row $s 15 "         [ 1 ]  ｄ1：口径    0.3000（ｍ）"
    tm send-keys -t $s F2
    wait_row $s 22 "        本数ｎ（本）を入力  ?" || return
    tm send-keys -t $s -l 2
    tm send-keys -t $s Enter
    wait_row $s 16 "         [ 2 ]   ｎ：本数    2.00（本）"
    # F3: nothing here; what follows it is the next selection
    tm send-keys -t $s F3 F1
    wait_row $s 22 "        管径ｄ1（ｍ）を入力  ?" &&
        [[ $(row $s 21) == "$CONV_PROMPT 1" ]] || fail "conv: F3 did more than redraw: $(row $s 21)"
    tm send-keys -t $s Enter  # an empty entry is 0
    wait_row $s 15 "         [ 1 ]  ｄ1：口径    0.0000（ｍ）"
    tm send-keys -t $s F1 && wait_row $s 22 "        管径ｄ1（ｍ）を入力  ?" && tm send-keys -t $s -l 0.3 && tm send-keys -t $s Enter
    wait_row $s 15 "         [ 1 ]  ｄ1：口径    0.3000（ｍ）"
    # F7 computes, F9 prints, F8 clears
    tm send-keys -t $s F7
    wait_row $s 19 "        ｄ2 ＝  0.3000 ×     2.00　　＝   0.3904（ｍ）"
    tm send-keys -t $s F9
    if wait_file "$WORK/conv.prn"; then
        grep -qF "0.3904" "$WORK/conv.prn" || fail "conv: the printed block has no result: $(cat "$WORK/conv.prn")"
    fi
    tm send-keys -t $s F8
    wait_row $s 19 "        ｄ2 ＝  0.0000 ×     0.00　　＝   0.0000（ｍ）"
    # F4, F5, F6: straight back to the main menu
    for k in 4 5 6; do
        tm send-keys -t $s "F$k"
        at_menu $s && wait_row $s 25 "$MENU_LABELS" || fail "conv: F$k did not lead to the main menu"
        enter_conversion_1 $s || return
    done
    # F10: the conversion menu, with key 4 "公式" again
    tm send-keys -t $s F10
    wait_row $s 23 "$MENU2_PROMPT" && wait_row $s 25 "$CONV_MENU_LABELS"
    tm send-keys -t $s -l B
    tm send-keys -t $s Enter
    at_menu $s || return
    tm send-keys -t $s F10
    check_restored $s conv 0 "after the conversions"
}

# ===== The hand-over veldor -> mirtas -> veldor, and mirtas' keys =====

MIRTAS_PROMPT_ROW=14

group_hand_over() {
    local s=hand pid pid2 pid3 before
    start $s 80 25 hand "$VELDOR"
    at_menu $s || return
    pid=$(prog_pid hand) || return
    tm send-keys -t $s F8
    wait_row $s 22 "$PROMPT_SELECT" || return
    # "5" typed is not the key: only the label hands over
    tm send-keys -t $s -l 5
    tm send-keys -t $s Enter
    wait_row $s 22 "$PROMPT_SELECT"
    # F5 and, typed ahead while the programs change, mirtas' own keys
    tm send-keys -t $s F5 F1 0.3 Enter F6 0.013 Enter
    wait_row $s 2 "$MIRTAS_TITLE" || return
    wait_row $s 8 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.3000" ||
        fail "hand-over: the diameter typed ahead was lost"
    wait_row $s 12 "              [Ｆ・６]  ｎ：粗度係数               0.0130" ||
        fail "hand-over: the roughness typed ahead was lost"
    wait_row $s $MIRTAS_PROMPT_ROW "$PROMPT_SELECT"
    wait_row $s 25 "$MIRTAS_LABELS"
    pid2=$(prog_pid hand)
    [[ $pid2 == "$pid" ]] || fail "hand-over: mirtas is process $pid2, not veldor's $pid replaced"
    snap $s
    check_span $s 2 1 78 "fg=yellow bg=black rev"
    check_span $s 3 1 78 "fg=yellow bg=black rev"
    check_attr $s 10 "10" "fg=white bg=black"
    check_attr $s 10 "[Ｆ・４]  ｋ：勾配の個数" "fg=cyan bg=black"
    check_attr $s 13 "（[Ｆ・７]計算キーは必ず押してください。）" "fg=red bg=black"

    # F3, F4, F5: the series of gradients
    tm send-keys -t $s F3 && wait_for $s "勾配（ｈ／Ｌ）を小数で入力  ?" && tm send-keys -t $s -l 0.001 && tm send-keys -t $s Enter
    wait_row $s 9 "              [Ｆ・３]  Ｉ：最初の勾配（ｈ／Ｌ）   0.0010"
    tm send-keys -t $s F4 && wait_for $s "勾配の個数（ｋ）を入力し  ?" && tm send-keys -t $s -l 3 && tm send-keys -t $s Enter
    wait_row $s 10 "              [Ｆ・４]  ｋ：勾配の個数             3"
    tm send-keys -t $s F5 && wait_for $s "勾配の間隔（ｐ）を入力  ?" && tm send-keys -t $s -l 0.002 && tm send-keys -t $s Enter
    wait_row $s 11 "              [Ｆ・５]  ｐ：勾配のピッチ           0.0020"

    # F2 is blank: F2 then F7 is a clean "計算", the method prompt with its keys
    tm send-keys -t $s F2 F7
    wait_for $s "  画面表示します。（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）?" || return
    wait_row $s 25 "$SHOW_LABELS"
    tm send-keys -t $s F1
    if wait_for $s "       Ｍａｎｎｉｎｇの公式"; then
        wait_for $s "    なにか、キーを押してください。"
        wait_for $s "        0.3000    0.0130     0.0070        1.1446        0.0809"
        wait_row $s 25 "$SHOW_LABELS"
        # the wait takes any key, then the input screen again with its keys
        tm send-keys -t $s -l q
        wait_row $s 2 "$MIRTAS_TITLE" && wait_row $s $MIRTAS_PROMPT_ROW "$PROMPT_SELECT"
        wait_row $s 25 "$MIRTAS_LABELS"
    fi
    # Kutter by F6 at the method prompt
    tm send-keys -t $s F7
    wait_for $s "Ｋｕｔｔｅｒ公式か）?" || return
    tm send-keys -t $s F6
    if wait_for $s "       Ｋｕｔｔｅｒの公式"; then
        wait_for $s "    なにか、キーを押してください。"
        tm send-keys -t $s F3  # a function key ends the wait too; its rest selects nothing
        wait_row $s $MIRTAS_PROMPT_ROW "$PROMPT_SELECT"
        wait_row $s 9 "              [Ｆ・３]  Ｉ：最初の勾配（ｈ／Ｌ）   0.0010"
    fi

    # F9: the print prompt; F5 there cancels, F1 prints Manning
    tm send-keys -t $s F9
    wait_for $s "  印刷します（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）?" && wait_row $s 25 "$PRINT_LABELS"
    tm send-keys -t $s F5
    wait_row $s 25 "$MIRTAS_LABELS"
    [[ -e $WORK/hand.prn ]] && fail "mirtas: the cancelled print wrote to the printer"
    tm send-keys -t $s F9
    wait_row $s 25 "$PRINT_LABELS"
    tm send-keys -t $s F1
    if wait_file "$WORK/hand.prn"; then
        wait_for $s "    なにか、キーを押してください。"
        grep -qF "Ｍａｎｎｉｎｇの公式" "$WORK/hand.prn" || fail "mirtas: the printed table has no title"
        grep -qF "0.0809" "$WORK/hand.prn" || fail "mirtas: the printed table has no last row: $(cat "$WORK/hand.prn")"
        tm send-keys -t $s Space
        wait_row $s 25 "$MIRTAS_LABELS"
    fi

    # F8 clears D and n only; then the guard: reverse blinking yellow
    tm send-keys -t $s F8
    wait_row $s 8 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.0000"
    wait_row $s 12 "              [Ｆ・６]  ｎ：粗度係数               0.0000"
    wait_row $s 10 "              [Ｆ・４]  ｋ：勾配の個数             3"
    tm send-keys -t $s F7
    wait_for $s "Ｋｕｔｔｅｒ公式か）?" && tm send-keys -t $s F1
    if wait_for $s "０で除算しました。ｎを再入力"; then
        snap $s
        r=$(capture $s | grep -nF "０で除算しました。ｎを再入力" | head -1 | cut -d: -f1)
        check_attr $s "$r" "***      ０で除算しました。ｎを再入力   ***" "fg=yellow bg=black blink rev"
        wait_row $s 25 "$MIRTAS_LABELS"
    fi
    wait_row $s $MIRTAS_PROMPT_ROW "$PROMPT_SELECT"

    # F10: back to veldor in the same pane and process, a key typed ahead
    # reaching its menu
    tm send-keys -t $s F10 F1
    wait_row $s 3 "${TITLES[1]#*|}" || fail "hand-back: veldor's menu did not take the F1 typed ahead"
    pid3=$(prog_pid hand)
    [[ $pid3 == "$pid" ]] || fail "hand-back: veldor is process $pid3, not $pid replaced"
    tm send-keys -t $s F10
    at_menu $s && wait_row $s 25 "$MENU_LABELS"
    tm send-keys -t $s F10
    check_restored $s hand 0 "after veldor, mirtas and veldor again"
}

# ===== How the programs end: error reports and signals =====

# Waits for a session's program to have started and shown TEXT.
started() {
    local s=$1 tag=$2 text=$3
    wait_for $s "$text" || return 1
    prog_pid "$tag"
}

group_ends() {
    local pid screen msg_row loc_row prompt_row
    # the error report of veldor: F2 then F7 on a fresh screen
    start err 80 25 err "$VELDOR"
    at_menu err && tm send-keys -t err F2 && wait_row err 22 "$PROMPT_SELECT" && tm send-keys -t err F7
    # the report waits for a key, then the screen comes back; the end as usual
    if wait_for err "    なにか、キーを押してください。"; then
        screen=$(capture err)
        msg_row=$(grep -nxF "引数が許される範囲ではありません(ERR=5)" <<<"$screen" | cut -d: -f1)
        loc_row=$(grep -nE '^\[No line number\]  module=VELDOR   at address [0-9A-F]{4}:[0-9A-F]{4}$' <<<"$screen" | cut -d: -f1)
        if [[ -z $msg_row || -z $loc_row ]]; then
            fail "veldor's error report is not on the screen:"
            show_pane err
        elif ((loc_row != msg_row + 1)); then
            fail "veldor's error report: message on row $msg_row, location on $loc_row"
        fi
        tm send-keys -t err Space && wait_row err 22 "$PROMPT_SELECT" && tm send-keys -t err F10 && at_menu err &&
            tm send-keys -t err F10
    fi
    check_restored err err 0 "after veldor's error report and its end"

    # the error report of mirtas: a falling series reaches a negative gradient
    start merr 80 25 merr "$MIRTAS"
    if wait_row merr 14 "$PROMPT_SELECT"; then
        tm send-keys -t merr F1 && wait_for merr "を入力  ?" && tm send-keys -t merr -l 0.3 && tm send-keys -t merr Enter
        wait_row merr 8 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.3000"
        tm send-keys -t merr F6 && wait_for merr "を入力  ?" && tm send-keys -t merr -l 0.013 && tm send-keys -t merr Enter
        wait_row merr 12 "              [Ｆ・６]  ｎ：粗度係数               0.0130"
        tm send-keys -t merr F5 && wait_for merr "を入力  ?" && tm send-keys -t merr -l -- -0.001 && tm send-keys -t merr Enter
        wait_row merr 11 "              [Ｆ・５]  ｐ：勾配のピッチ          -0.0010"
        tm send-keys -t merr F7 && wait_for merr "Ｋｕｔｔｅｒ公式か）?" && tm send-keys -t merr F1
        if wait_for merr "    なにか、キーを押してください。"; then
            capture merr | grep -qE '^\[No line number\]  module=MIRTAS   at address [0-9A-F]{4}:[0-9A-F]{4}$' ||
                { fail "mirtas' error report has no location line:"; show_pane merr; }
            capture merr | grep -qxF "引数が許される範囲ではありません(ERR=5)" || fail "mirtas' error report has no message"
            # a key: the input screen again, its values kept; F10 back to veldor, F10 its end
            tm send-keys -t merr Space
            wait_row merr 11 "              [Ｆ・５]  ｐ：勾配のピッチ          -0.0010" &&
                tm send-keys -t merr F10 && at_menu merr && tm send-keys -t merr F10
        fi
        check_restored merr merr 0 "after mirtas' error report and its end"
    fi

    # Ctrl-C during the guard's pause
    start int 80 25 int "$VELDOR"
    at_menu int && tm send-keys -t int F6 && wait_row int 23 "$PROMPT_SELECT" && tm send-keys -t int F7 &&
        wait_for int "０で除算しました。Ｄを再入力" && tm send-keys -t int C-c
    check_restored int int 130 "after Ctrl-C in the guard's pause"

    # Ctrl-C in mirtas' wait for any key, after veldor handed over
    start mint 80 25 mint "$VELDOR"
    if at_menu mint; then
        tm send-keys -t mint F9 && wait_row mint 22 "$KUTTER_PROMPT" && tm send-keys -t mint F5
        wait_row mint 2 "$MIRTAS_TITLE" && tm send-keys -t mint F1 && wait_for mint "を入力  ?" && tm send-keys -t mint -l 0.3 && tm send-keys -t mint Enter
        wait_row mint 8 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.3000"
        tm send-keys -t mint F6 && wait_for mint "を入力  ?" && tm send-keys -t mint -l 0.013 && tm send-keys -t mint Enter
        wait_row mint 12 "              [Ｆ・６]  ｎ：粗度係数               0.0130"
        tm send-keys -t mint F7 && wait_for mint "Ｋｕｔｔｅｒ公式か）?" && tm send-keys -t mint F1 &&
            wait_for mint "    なにか、キーを押してください。" && tm send-keys -t mint C-c
        check_restored mint mint 130 "after Ctrl-C in mirtas' wait"
    fi

    # SIGTERM at a condition prompt
    start term 80 25 term "$VELDOR"
    if at_menu term && pid=$(prog_pid term); then
        tm send-keys -t term F8 && wait_row term 22 "$PROMPT_SELECT" && tm send-keys -t term F1 && wait_for term "管内径（ｍ）を入力  ?" &&
            kill -TERM "$pid"
        if check_restored term term 143 "after SIGTERM"; then
            # the wrapper's next words start on a fresh line below the prompt
            screen=$(capture term)
            local asked next
            asked=$(grep -nxF "        管内径（ｍ）を入力  ?" <<<"$screen" | cut -d: -f1)
            next=$(sed -n "$((${asked:-0} + 1))p" <<<"$screen")
            [[ -n $asked && ($next == Terminated || $next == rc=143) ]] ||
                { fail "after SIGTERM: the prompt line is not whole with the wrapper's words on the line below it:"; show_pane term; }
        fi
    fi

    # SIGHUP with the terminal still there
    start hup 80 25 hup "$VELDOR"
    if at_menu hup && pid=$(prog_pid hup); then
        tm send-keys -t hup F3 && wait_for hup "$PROMPT_SELECT" && kill -HUP "$pid"
        check_restored hup hup 129 "after SIGHUP"
    fi

    # the terminal itself goes away (its pane killed) while mirtas runs
    start hang 80 25 hang "$VELDOR" run_hup.sh
    if at_menu hang; then
        tm send-keys -t hang F8 && wait_row hang 22 "$PROMPT_SELECT" && tm send-keys -t hang F5
        if wait_row hang 2 "$MIRTAS_TITLE" && pid=$(prog_pid hang); then
            tm kill-pane -t hang
            if wait_file "$WORK/hang.rc"; then
                [[ $(cat "$WORK/hang.rc") == 129 ]] || fail "after the terminal's hangup: exit status $(cat "$WORK/hang.rc"), expected 129"
            fi
            gone "$pid" || fail "after the terminal's hangup: process $pid is still there"
            [[ -z $(ps -o pid= --ppid "$pid" 2>/dev/null) ]] || fail "after the terminal's hangup: children of $pid are left"
        fi
    fi
}

# ===== Job control: Ctrl-Z and fg in mirtas after the hand-over =====

group_job_control() {
    local s=job
    tm new-session -d -s $s -x 80 -y 25 -c "$WORK" "env PS1='sh> ' bash --norc --noprofile -i"
    wait_for $s "sh>" || return
    tm send-keys -t $s -l "stty -g > job.before; VELDOR_PRINTER=job.prn '$VELDOR'"
    tm send-keys -t $s Enter
    at_menu $s || return
    tm send-keys -t $s F8
    wait_row $s 22 "$PROMPT_SELECT" && tm send-keys -t $s F5
    wait_row $s 2 "$MIRTAS_TITLE" || return
    tm send-keys -t $s F1
    wait_for $s "        管内径（ｍ）を入力  ?" || return
    tm send-keys -t $s -l 0.4
    # stopped at a prompt with a half-typed number: the shell gets its modes
    tm send-keys -t $s C-z
    wait_for $s "Stopped" || return
    tm send-keys -t $s -l "stty -g > job.stopped; fg"
    tm send-keys -t $s Enter
    if wait_file "$WORK/job.stopped"; then
        [[ $(cat "$WORK/job.stopped") == "$(cat "$WORK/job.before")" ]] ||
            fail "job: the terminal modes while stopped are not the shell's: $(cat "$WORK/job.stopped")"
    fi
    # continued: the whole screen again, the number still being typed
    wait_row $s 2 "$MIRTAS_TITLE" || return
    wait_row $s 15 "        管内径（ｍ）を入力  ? 0.4" && wait_row $s 25 "$MIRTAS_LABELS"
    tm send-keys -t $s -l 5
    tm send-keys -t $s Enter
    wait_row $s 8 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）　　       0.4500"
    # and back in veldor, Ctrl-C ends it with the terminal restored
    tm send-keys -t $s F10
    at_menu $s || return
    tm send-keys -t $s C-c
    wait_for $s "sh>" || return
    tm send-keys -t $s -l "echo \$? > job.rc; stty -g > job.after"
    tm send-keys -t $s Enter
    if wait_file "$WORK/job.after"; then
        [[ $(cat "$WORK/job.rc") == 130 ]] || fail "job: after Ctrl-C exit status $(cat "$WORK/job.rc"), expected 130"
        [[ $(cat "$WORK/job.after") == "$(cat "$WORK/job.before")" ]] || fail "job: terminal modes not restored after Ctrl-C"
    fi
}

# ===== Geometry: resizing, the 20-line screen, terminals too small =====

group_geometry() {
    local s=geo before before_cells screen i
    start $s 80 25 geo "$VELDOR"
    at_menu $s || return
    tm send-keys -t $s F6
    wait_row $s 23 "$PROMPT_SELECT" || return
    # a number half typed (and edited) when the terminal changes size stays
    tm send-keys -t $s F1 && wait_for $s "を入力  ?" && tm send-keys -t $s -l 0.25 && tm send-keys -t $s BSpace
    wait_for $s "        管内径（ｍ）を入力  ? 0.2"
    tm resize-window -t $s -x 90 -y 28
    wait_for $s "        管内径（ｍ）を入力  ? 0.2" && wait_row $s 25 "1管径↵  2流量↵  3       4       5延長↵  6       7計算↵  8消去↵  9印刷↵  10終了↵"
    tm resize-window -t $s -x 80 -y 25
    tm send-keys -t $s Enter
    wait_row $s 13 "        条件  [Ｆ・１]  Ｄ：管内径（ｍ）         0.2000"
    before=$(capture $s)
    tm capture-pane -p -e -N -t $s >"$WORK/geo.before"
    # larger: the grid stays in the top left corner, the rest blank
    tm resize-window -t $s -x 100 -y 30
    for ((i = 0; i < 200; i++)); do
        [[ $(tm display-message -p -t $s '#{pane_width}x#{pane_height}') == 100x30 &&
            $(capture $s | head -25) == "$before" ]] && break
        sleep 0.05
    done
    screen=$(capture $s)
    [[ $(head -25 <<<"$screen") == "$before" ]] || { fail "100 x 30: the screen is not the same:"; diff <(echo "$before") <(head -25 <<<"$screen") | sed 's/^/    | /'; }
    [[ -z $(sed -n '26,30p' <<<"$screen" | tr -d ' \n') ]] || fail "100 x 30: text below the grid"
    snap $s
    read -r bad where <<<"$(grid $s bg 1 25 81 100 default)"
    ((bad == 0)) || fail "100 x 30: $bad cells right of the grid are painted: $where"
    # smaller in both ways: the notice of what is needed in place of a cut
    # screen; then back: painted again exactly
    tm resize-window -t $s -x 80 -y 21
    wait_gone $s "計算キーは必ず"
    wait_screen $s "$(printf 'Window too small:\n80 columns x 25 lines needed,\nnow 80 x 21.')"
    tm resize-window -t $s -x 80 -y 25
    for ((i = 0; i < 200; i++)); do
        [[ $(tm capture-pane -p -e -N -t $s) == "$(cat "$WORK/geo.before")" ]] && break
        sleep 0.05
    done
    [[ $(tm capture-pane -p -e -N -t $s) == "$(cat "$WORK/geo.before")" ]] ||
        { fail "after growing and shrinking the screen or its colours differ:"; diff <(echo "$before") <(capture $s) | sed 's/^/    | /'; }
    # and still driven
    tm send-keys -t $s F10
    at_menu $s && tm send-keys -t $s F10
    check_restored $s geo 0 "after the resizes"

    # the 20-line screen on 20, 22 and 24 lines
    local y
    for y in 20 24; do
        start "l$y" 80 $y "l$y" "$VELDOR"
        wait_row "l$y" 20 "$MENU_LABELS" && wait_row "l$y" 19 "    10キー・ファンクションキーより選択してください。?"
        tm send-keys -t "l$y" F10
        check_restored "l$y" "l$y" 0 "after the 20-line screen on $y lines"
    done
    s=l22
    start $s 80 22 l22 "$VELDOR"
    wait_row $s 20 "$MENU_LABELS" || return
    tm send-keys -t $s F1
    wait_row $s 19 "$PROMPT_SELECT" || return
    wait_row $s 20 "$FLOW_LABELS"
    tm send-keys -t $s F1
    wait_row $s 19 "        管径Ｄ（ｍ）を入力  ?" && wait_row $s 20 "$FLOW_LABELS"
    [[ -z $(capture $s | sed -n '21,22p' | tr -d ' \n') ]] || fail "20-line screen: text below the label line"
    tm send-keys -t $s C-t
    wait_row $s 20 ""
    tm send-keys -t $s C-t
    wait_row $s 20 "$FLOW_LABELS"
    tm send-keys -t $s -l 0.3
    tm send-keys -t $s Enter
    wait_row $s 11 "        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"
    tm send-keys -t $s F10
    wait_row $s 20 "$MENU_LABELS" || return
    # mirtas on the 20-line screen: its table scrolls, the labels stay
    tm send-keys -t $s F8 && wait_row $s 19 "$PROMPT_SELECT" && tm send-keys -t $s F5
    if wait_for $s "Ｍａｎｎｉｎｇ及びＫｕｔｔｅｒ式" && wait_row $s 20 "$MIRTAS_LABELS"; then
        tm send-keys -t $s F1 && wait_for $s "を入力  ?" && tm send-keys -t $s -l 0.3 && tm send-keys -t $s Enter
        wait_for $s "       0.3000"
        tm send-keys -t $s F6 && wait_for $s "粗度係数（ｎ）を入力  ?" && tm send-keys -t $s -l 0.013 && tm send-keys -t $s Enter
        wait_for $s "粗度係数               0.0130"
        tm send-keys -t $s F7 && wait_for $s "Ｋｕｔｔｅｒ公式か）?" && tm send-keys -t $s F1
        if wait_for $s "    なにか、キーを押してください。"; then
            wait_row $s 20 "$SHOW_LABELS"
            wait_row $s 18 "    なにか、キーを押してください。"
            wait_row $s 17 "        0.3000    0.0130     0.0050        0.9673        0.0684"
            [[ -z $(capture $s | sed -n '21,22p' | tr -d ' \n') ]] || fail "20-line mirtas: text below the label line"
            tm send-keys -t $s -l x
        fi
        wait_row $s 20 "$MIRTAS_LABELS"
        tm send-keys -t $s F10
        wait_row $s 20 "$MENU_LABELS" && tm send-keys -t $s F10
    fi
    check_restored $s l22 0 "after the 20-line screen"

    # too small: refused with status 2 and one line, the terminal untouched
    local spec prog x tag name
    for spec in "veldor|80|19" "veldor|79|25" "mirtas|60|40"; do
        IFS='|' read -r name x y <<<"$spec"
        prog=$VELDOR
        [[ $name == mirtas ]] && prog=$MIRTAS
        tag="small$name$x$y"
        start "$tag" "$x" "$y" "$tag" "$prog"
        check_restored "$tag" "$tag" 2 "$name on $x x $y" || continue
        screen=$(tm capture-pane -p -J -t "$tag" | sed 's/ *$//')  # the message joined where it wrapped
        local want
        want=$(printf 'BEFORE %s\n%s: the terminal is %s columns by %s lines; at least 80 columns and 20 lines are needed\nrc=2\nPROMPT$' "$tag" "${name^^}" "$x" "$y")
        [[ $(head -4 <<<"$screen") == "$want" && -z $(tail -n +5 <<<"$screen" | tr -d ' \n') ]] ||
            { fail "$name on $x x $y: the terminal does not show just the refusal:"; show_pane "$tag"; }
    done
}

# ===== Long output: a table you can watch, stop, suspend =====

# mirtas in SESSION with D = 0.3, n = 0.013 and COUNT gradients set, at its
# selection prompt (typed key numbers, as the label line names them)
table_ready() {
    local s=$1 count=$2
    wait_row $s 14 "$PROMPT_SELECT" || return 1
    tm send-keys -t $s 1 Enter 0.3 Enter 6 Enter 0.013 Enter 4 Enter "$count" Enter
    wait_for $s "ｋ：勾配の個数          %$count" || return 1
    wait_row $s 14 "$PROMPT_SELECT"
}

TABLE_ROW_RE='^ +0\.3000 +0\.0130 +[0-9.%]+ +[0-9.%]+ +[0-9.%]+$'

# milliseconds since the epoch
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# rows_shown SESSION: how many table rows the pane shows
rows_shown() { capture "$1" | grep -cE "$TABLE_ROW_RE"; }

# rows_moving SESSION: waits until the pane shows table rows and then other
# rows than at first: the table is under way
rows_moving() {
    local s=$1 i first=""
    for ((i = 0; i < 400; i++)); do
        if [[ -z $first ]]; then
            (($(rows_shown "$s") >= 5)) && first=$(capture "$s" | grep -E "$TABLE_ROW_RE" | tail -1)
        elif [[ $(capture "$s" | grep -E "$TABLE_ROW_RE" | tail -1) != "$first" ]]; then
            return 0
        fi
        sleep 0.05
    done
    fail "$s: the table's rows do not show and move on while it runs:"
    show_pane "$s"
    return 1
}

# ctrl_c_ends <session> <pid> <what>: Ctrl-C while the work runs ends the
# program, long before the work could have ended (it is held by a slow
# line or a large table), and without waiting for the rest of it
ctrl_c_ends() {
    local t0 t1
    t0=$(now_ms)
    tm send-keys -t "$1" C-c
    while kill -0 "$2" 2>/dev/null && (($(now_ms) - t0 < 10000)); do sleep 0.01; done
    t1=$(now_ms)
    ! kill -0 "$2" 2>/dev/null || fail "Ctrl-C in $3: the program still runs $((t1 - t0)) ms after the key"
}

group_long_output() {
    local s pid t0 t1 lines
    # Ctrl-C while a table of 16,000,000 rows is written to a slow line:
    # ended at once, though the table would take days at that pace
    s=big
    start_slow $s 80 25 big "$MIRTAS"
    if table_ready $s 16000000 && pid=$(prog_pid big); then
        slow big
        tm send-keys -t $s 7 Enter && wait_for $s "Ｋｕｔｔｅｒ公式か）?" && tm send-keys -t $s -l MANN && tm send-keys -t $s Enter
        if rows_moving $s; then
            ctrl_c_ends $s "$pid" "a long table"
            fast big
            check_restored $s big 130 "after Ctrl-C in a long table"
        fi
    fi

    # the same on paper: Ctrl-C once a printed table of 16,000,000 rows
    # (about 1 GB of text) is seen growing ends it long before its end,
    # every line printed so far kept whole
    s=paper
    start $s 80 25 paper "$MIRTAS"
    if table_ready $s 16000000 && pid=$(prog_pid paper); then
        tm send-keys -t $s 9 Enter && wait_for $s "印刷します（　Ｍａｎｎｉｎｇ公式か、Ｋｕｔｔｅｒ公式か）?" &&
            tm send-keys -t $s -l MANN && tm send-keys -t $s Enter
        for ((i = 0; i < 400; i++)); do
            (($(stat -c %s "$WORK/paper.prn" 2>/dev/null || echo 0) > 100000)) && break
            sleep 0.02
        done
        ctrl_c_ends $s "$pid" "a long printed table"
        check_restored $s paper 130 "after Ctrl-C in a long printed table"
        [[ $(tail -c 2 "$WORK/paper.prn" | od -An -tx1 | tr -d ' \n') == 0d0a ]] ||
            fail "Ctrl-C in a long printed table: the printer file does not end with a whole line"
        lines=$(grep -c . "$WORK/paper.prn")
        ((lines > 100)) || fail "Ctrl-C in a long printed table: only $lines lines printed"
        ((lines < 16000000)) || fail "Ctrl-C in a long printed table: the whole table was printed ($lines lines)"
    fi

    # 10,000,000 rows under an interactive shell on a slow line: rows shown
    # while it runs, Ctrl-Z stops it though it is held in a write, fg
    # repaints and (the line fast again) it finishes the table
    s=watch
    tm new-session -d -s $s -x 80 -y 25 -c "$WORK" \
        "$(printf '%q ' python3 "$TESTS_DIR/slow_terminal.py" "$WORK/watch.relay" env "PS1=sh> " bash --norc --noprofile -i)"
    wait_for $s "sh>" || return
    tm send-keys -t $s -l "stty -g > watch.before; VELDOR_PRINTER=watch.prn '$MIRTAS'"
    tm send-keys -t $s Enter
    table_ready $s 10000000 || return
    # the pane's own mirtas: the child of the shell the relay runs (other
    # tests start programs of the same path at the same time)
    local shell_pid
    shell_pid=$(pgrep -P "$(cat "$WORK/watch.relay")" | head -1)
    pid=$(pgrep -P "$shell_pid" -f "^$MIRTAS\$" | head -1)
    [[ -n $pid ]] || { fail "10,000,000 rows: no mirtas under the pane's shell"; return; }
    slow watch
    tm send-keys -t $s 7 Enter && wait_for $s "Ｋｕｔｔｅｒ公式か）?" || return
    tm send-keys -t $s -l MANN && tm send-keys -t $s Enter
    rows_moving $s || return
    kill -0 "$pid" 2>/dev/null || fail "10,000,000 rows on a slow line: the table was over already"
    t0=$(now_ms)
    tm send-keys -t $s C-z
    local state=""
    for ((i = 0; i < 1000; i++)); do
        state=$(ps -o stat= -p "$pid" | cut -c1)
        [[ $state == T ]] && break
        sleep 0.01
    done
    t1=$(now_ms)
    [[ $state == T ]] || fail "Ctrl-Z in a long table: the process is in state '$state', not stopped $((t1 - t0)) ms after the key"
    fast watch
    wait_for $s "Stopped" || return
    tm send-keys -t $s -l "stty -g > watch.stopped; fg"
    tm send-keys -t $s Enter
    if wait_file "$WORK/watch.stopped"; then
        [[ $(cat "$WORK/watch.stopped") == "$(cat "$WORK/watch.before")" ]] || fail "long table: the terminal modes while stopped are not the shell's"
    fi
    # repainted: the screen shows rows again, and the table goes on to its end
    wait_gone $s "Stopped"
    for ((i = 0; i < 1200; i++)); do
        capture $s | grep -qF "なにか、キーを押してください。" && break
        sleep 0.05
    done
    capture $s | grep -qF "なにか、キーを押してください。" || { fail "after fg the table did not finish within 60 s:"; show_pane $s; }
    tm send-keys -t $s -l x
    wait_row $s 14 "$PROMPT_SELECT"
}

# ===== Fatal signals: each restores the terminal, then ends by its default =====

group_fatal_signals() {
    local spec sig num s pid
    # A sanitizer's build would take the faults for its own report: here the
    # program's handling is what is tested.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
    local specs=(QUIT:131 USR1:138 USR2:140 ALRM:142 SEGV:139 BUS:135 FPE:136 ILL:132 ABRT:134)
    for spec in "${specs[@]}"; do
        sig=${spec%%:*}
        s=sig$sig
        start $s 80 25 $s "$VELDOR"
    done
    for spec in "${specs[@]}"; do
        sig=${spec%%:*}
        s=sig$sig
        at_menu $s && pid=$(prog_pid $s) || continue
        if [[ $sig == QUIT ]]; then
            tm send-keys -t $s 'C-\'  # Ctrl-\ from the keyboard
        else
            kill -"$sig" "$pid"
        fi
    done
    for spec in "${specs[@]}"; do
        sig=${spec%%:*}
        num=${spec#*:}
        check_restored sig$sig sig$sig "$num" "after SIG$sig"
    done
}

# ===== Conventions: Esc at human speed, Ctrl-L, the mouse, NO_COLOR =====

group_conventions() {
    local s tty screen
    # Esc, half a second, then 1: F1
    s=esc
    start $s 80 25 esc "$VELDOR"
    if at_menu $s; then
        tm send-keys -t $s Escape
        sleep 0.5
        tm send-keys -t $s 1
        wait_row $s 3 "${TITLES[1]#*|}"
        # Esc, then another key: that key as itself (here typed at the prompt)
        tm send-keys -t $s F10 && at_menu $s
        tm send-keys -t $s Escape
        sleep 0.3
        tm send-keys -t $s -l x
        wait_for $s "選択してください。? x"
        tm send-keys -t $s BSpace && wait_row $s 23 "    10キー・ファンクションキーより選択してください。?"
    fi

    # Ctrl-L: stray output written over the screen goes, the screen is as before
    s=ctl
    start $s 80 25 ctl "$VELDOR"
    if at_menu $s; then
        screen=$(capture $s)
        tty=$(tm display-message -p -t $s '#{pane_tty}')
        printf '\033[5;10HSTRAY OUTPUT' >"$tty"
        wait_for $s "STRAY OUTPUT"
        tm send-keys -t $s C-l
        wait_gone $s "STRAY OUTPUT" && wait_screen $s "$screen"
    fi

    # the mouse: reports on while running; a click on a label is its key,
    # a click elsewhere and the wheel do nothing
    s=mouse
    start $s 80 25 mouse "$VELDOR"
    if at_menu $s; then
        [[ $(tm display-message -p -t $s '#{mouse_standard_flag}#{mouse_sgr_flag}') == 11 ]] || fail "mouse: reporting is not on while the program runs"
        screen=$(capture $s)
        tm send-keys -t $s -H 1b 5b 3c 30 3b 31 30 3b 31 30 4d 1b 5b 3c 30 3b 31 30 3b 31 30 6d  # click at row 10, column 10
        tm send-keys -t $s -H 1b 5b 3c 36 35 3b 31 30 3b 32 35 4d                              # wheel over label 2
        sleep 0.3
        [[ $(capture $s) == "$screen" ]] || fail "mouse: a click off the labels or the wheel changed the screen"
        tm send-keys -t $s -H 1b 5b 3c 30 3b 34 3b 32 35 4d 1b 5b 3c 30 3b 34 3b 32 35 6d  # click on label 1 (column 4)
        wait_row $s 3 "${TITLES[1]#*|}"
        tm send-keys -t $s -H 1b 5b 3c 30 3b 37 34 3b 32 35 4d 1b 5b 3c 30 3b 37 34 3b 32 35 6d  # label 10: back to the menu
        at_menu $s
        tm send-keys -t $s F10
        check_restored $s mouse 0 "after the mouse"
    fi

    # NO_COLOR: reverse video and blinking stay, no colour at all
    s=nocolour
    tm new-session -d -s $s -x 80 -y 25 -c "$WORK" \
        "$(printf '%q ' bash --norc --noprofile "$WORK/run.sh" nocolour env NO_COLOR=1 VELDOR_PRINTER="$WORK/nocolour.prn" "$VELDOR")"
    if at_menu $s; then
        tm send-keys -t $s F1 && wait_row $s 3 "${TITLES[1]#*|}"
        snap $s
        local attrs
        attrs=$(grid $s attrs 1 25 1 80)
        grep -q "rev" <<<"$attrs" || fail "NO_COLOR: no reverse video left: $attrs"
        grep -vqx "fg=default bg=default\( blink\)\?\( rev\)\?" <<<"$attrs" && fail "NO_COLOR: colours drawn: $(tr '\n' '|' <<<"$attrs")"
        tm send-keys -t $s F10 && at_menu $s && tm send-keys -t $s F10
        check_restored $s nocolour 0 "after NO_COLOR"
    fi
}

# ===== The label line under the mouse: each cell's first and last column =====

# click SESSION COLUMN: a press and release of the first button on the
# label line (row 25), as a terminal reports them in the SGR form.
click() {
    local seq
    seq=$(printf '\e[<0;%d;25M\e[<0;%d;25m' "$2" "$2")
    # shellcheck disable=SC2046  # one argument per byte
    tm send-keys -t "$1" -H $(printf '%s' "$seq" | od -An -tx1)
}

group_label_clicks() {
    local s=clicks k r title col
    start $s 80 25 clicks "$VELDOR"
    at_menu $s || return
    # key k's cell is columns 8k-7 to 8k: both ends open screen k, and
    # the exit key of the screen (columns 73 and 80) brings the menu back
    for k in 1 2 3 4 5 6 7 8 9; do
        IFS='|' read -r r title <<<"${TITLES[k]}"
        for col in $((8 * k - 7)) $((8 * k)); do
            click $s "$col"
            wait_row $s "$r" "$title" || { fail "clicks: column $col did not open screen $k"; return; }
            click $s $((k % 2 == 1 ? 73 : 80))
            at_menu $s || { fail "clicks: column $((k % 2 == 1 ? 73 : 80)) did not leave screen $k"; return; }
        done
    done
    # column 80 on the menu: key 10, the end
    click $s 80
    check_restored $s clicks 0 "after a click on column 80"
}

# ===== Running the groups =====

run_group() {
    SOCK="vsuite-$RUN_ID-$1"
    FAILURES=0
    "group_$1"
    exit $((FAILURES > 0 ? 1 : 0))
}

ALL_CASES=("${GROUP_NAMES[@]}")
select_cases "${@:2}" || exit 1
run_cases run_group "${TERMINAL_CASE_LIMIT:-60}" "${CASES[@]}"
