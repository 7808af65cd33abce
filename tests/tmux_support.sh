# What the tmux tests share (sourced by terminal_suite.sh, terminal_e2e.sh
# and terminal_jp_suite.sh): the tmux server of the caller's $SOCK, failures
# counted in FAILURES, and reading the pane back. Every wait polls the pane
# with a bound of 10 s; nothing sleeps for a fixed time. Captures with
# attributes are read by grid.py beside this file, into $WORK.

TMUX_SUPPORT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# tmux decides from the locale whether its panes and captures are UTF-8.
for loc in C.UTF-8 C.utf8 en_US.UTF-8 en_US.utf8; do
    if locale -a 2>/dev/null | grep -qx "$loc"; then export LC_ALL=$loc; break; fi
done
unset TMUX  # run from inside tmux too: the panes belong to our own servers
# The programs would keep the values typed at prompts in the user's state
# folder: here they are the run's only, unless a test names a file.
export VELDOR_HISTORY=

tm() { tmux -u -L "$SOCK" -f /dev/null "$@"; }

# one_server NAME: a tmux server of the script's own ($SOCK) and a scratch
# folder ($WORK), both gone when the script ends.
one_server() {
    SOCK="$1-$$-$RANDOM"
    WORK=$(mktemp -d)
    trap end_server EXIT
}
end_server() {
    tmux -L "$SOCK" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCK"  # the server leaves its socket behind
    rm -rf "$WORK"
}

FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

capture() { tm capture-pane -p -t "$1"; }
row() { capture "$1" | sed -n "${2}p"; }
# The pane with attributes, into a file for grid.py.
snap() { tm capture-pane -p -e -N -t "$1" >"$WORK/$1.cells"; }
grid() {
    local s=$1
    shift
    python3 "$TMUX_SUPPORT_DIR/grid.py" "$WORK/$s.cells" "$@"
}

show_pane() { capture "$1" | sed 's/^/    | /'; }

wait_for() {
    local s=$1 text=$2 i
    for ((i = 0; i < 200; i++)); do
        capture "$s" | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    fail "$s: timed out waiting for \"$text\"; the pane shows:"
    show_pane "$s"
    return 1
}

wait_gone() {
    local s=$1 text=$2 i
    for ((i = 0; i < 200; i++)); do
        capture "$s" | grep -qF -- "$text" || return 0
        sleep 0.05
    done
    fail "$s: \"$text\" is still shown:"
    show_pane "$s"
    return 1
}

# wait_row SESSION ROW TEXT: until that row reads exactly TEXT (the capture
# drops trailing blanks).
wait_row() {
    local s=$1 r=$2 text=$3 i
    for ((i = 0; i < 200; i++)); do
        [[ $(row "$s" "$r") == "$text" ]] && return 0
        sleep 0.05
    done
    fail "$s: row $r is not \"$text\" but \"$(row "$s" "$r")\"; the pane shows:"
    show_pane "$s"
    return 1
}

# wait_screen SESSION TEXT: until the whole pane reads TEXT.
wait_screen() {
    local s=$1 want=$2 i
    for ((i = 0; i < 200; i++)); do
        [[ $(capture "$s") == "$want" ]] && return 0
        sleep 0.05
    done
    fail "$s: the screen differs from the one expected:"
    diff <(echo "$want") <(capture "$s") | sed 's/^/    | /'
    return 1
}

wait_file() {
    local i
    for ((i = 0; i < 200; i++)); do
        [[ -s $1 ]] && return 0
        sleep 0.05
    done
    fail "timed out waiting for $1"
    return 1
}

# gone PID: the process has ended (bounded wait).
gone() {
    local i
    for ((i = 0; i < 200; i++)); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}
