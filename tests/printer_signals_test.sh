#!/usr/bin/env bash
# A printer command that stops reading, in a real terminal (tmux): the
# program's ending signals must still end it, with the terminal restored.
# In headless mode signals keep their default actions, so only the terminal
# shows this.
#
#   mirtas   a long printed table to '|sleep 1000': the writes wait on the
#            full pipe; SIGTERM ends the program at once (status 143).
#   veldor   one block to '|sleep 1000': the end of the job waits for the
#            command; SIGHUP ends the program at once (status 129).
#   veldor   two blocks to sheet.pdf, the PDF writer of the second waiting
#            for ever: SIGTERM ends the program at once (status 143), the
#            writer is ended, its temporary file removed and the PDF is the
#            whole PDF of the first block.
#
# Usage: printer_signals_test.sh BIN_DIR
# Exits 0 when every check holds, 1 on a failure, 77 when tmux is missing.

set -u

BIN_DIR=${1:?usage: printer_signals_test.sh BIN_DIR}
BIN_DIR=$(cd "$BIN_DIR" 2>/dev/null && pwd) || { echo "FAIL: no directory $1"; exit 1; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }

for loc in C.UTF-8 C.utf8 en_US.UTF-8 en_US.utf8; do
    if locale -a 2>/dev/null | grep -qx "$loc"; then export LC_ALL=$loc; break; fi
done

unset TMUX
SOCKET="veldor-psig-$$-$RANDOM"
WORK=$(mktemp -d)
cleanup() {
    local f
    for f in "$WORK"/*/cmd.pid; do
        [[ -s $f ]] && kill -KILL "$(cat "$f")" 2>/dev/null
    done
    tmux -L "$SOCKET" kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
    rm -rf "$WORK"
}
trap cleanup EXIT

tm() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }

FAILURES=0
fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

capture() { tm capture-pane -p -t "$1"; }

# Polls until `test` holds; 10 s at most.
wait_until() {
    local i
    for ((i = 0; i < 100; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

wait_for() {
    wait_until "capture '$1' | grep -qF -- '$2'" && return 0
    fail "$1: timed out waiting for \"$2\"; the pane shows:"
    capture "$1" | sed 's/^/    | /'
    return 1
}

# Starts `program` in a pane of its own, in directory `dir`, with the
# printer command; when it ends the pane records its status and the
# terminal's settings.
start() {
    local name=$1 program=$2 dir=$WORK/$1
    mkdir -p "$dir"
    tm new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
        "env VELDOR_PRINTER='|echo \$\$ > cmd.pid; exec sleep 1000' bash --norc --noprofile -c 'echo \$\$ > prog.pid; exec \"\$0\"' '$BIN_DIR/$program'; echo \"rc=\$?\" > rc.txt; stty -a > stty.txt; sleep 600"
}

# Sends `signal` to the program of `name` once its printer command runs;
# checks that it ends within 3 s with 128 + the signal's number and leaves
# the terminal as it found it.
expect_ended_by() {
    local name=$1 signal=$2 status=$3 dir=$WORK/$1
    wait_until "[[ -s '$dir/cmd.pid' ]]" || { fail "$name: the printer command never started"; return; }
    sleep 0.3  # into the wait (a write on the full pipe, or the end of the job)
    [[ -e $dir/rc.txt ]] && { fail "$name: ended before the signal: $(cat "$dir/rc.txt")"; return; }
    local t0=$SECONDS
    kill "-$signal" "$(cat "$dir/prog.pid")"
    if ! wait_until "[[ -s '$dir/rc.txt' ]]"; then
        fail "$name: still running 10 s after SIG$signal"
        return
    fi
    (( SECONDS - t0 <= 3 )) || fail "$name: took $((SECONDS - t0)) s to end after SIG$signal"
    [[ $(cat "$dir/rc.txt") == "rc=$status" ]] || fail "$name: $(cat "$dir/rc.txt"), expected rc=$status"
    wait_until "[[ -s '$dir/stty.txt' ]]"
    local s
    s=$(cat "$dir/stty.txt")
    for flag in icanon echo icrnl ixon; do
        grep -qw -- "-$flag" <<<"$s" && fail "$name: the terminal is left with -$flag"
    done
}

# ===== mirtas: a write on the full pipe =====

start table mirtas
if wait_for table "勾配の個数"; then
    for keys in "1" "0.3" "3" "0.001" "4" "1000000" "5" "0.000001" "6" "0.013" "9"; do
        tm send-keys -t table -l "$keys"
        tm send-keys -t table Enter
    done
    wait_for table "印刷します" && tm send-keys -t table -l "MANN" && tm send-keys -t table Enter
    expect_ended_by table TERM 143
fi

# ===== veldor: the end of a job waiting for the command =====

start block veldor
if wait_for block "10キー・ファンクションキーより選択してください。"; then
    tm send-keys -t block -l "1" && tm send-keys -t block Enter
    if wait_for block "Ｈazen"; then
        tm send-keys -t block F9
        expect_ended_by block HUP 129
    fi
fi

# ===== veldor: a PDF writer that never ends =====

if [[ -x $BIN_DIR/veldor-pdf ]] && command -v qpdf >/dev/null && command -v pdfinfo >/dev/null; then
    dir=$WORK/pdf
    mkdir -p "$dir"
    cat > "$dir/writer.sh" <<SH
#!/bin/sh
cd '$dir'
if [ ! -e ran ]; then : > ran; exec '$BIN_DIR/veldor-pdf' "\$@"; fi
printf '%%PDF-1.5 half' > "\$2"
echo \$\$ > cmd.pid
exec sleep 1000
SH
    chmod +x "$dir/writer.sh"
    tm new-session -d -s pdf -x 80 -y 25 -c "$dir" \
        "env VELDOR_PRINTER=sheet.pdf VELDOR_PDF_WRITER='$dir/writer.sh' bash --norc --noprofile -c 'echo \$\$ > prog.pid; exec \"\$0\"' '$BIN_DIR/veldor'; echo \"rc=\$?\" > rc.txt; stty -a > stty.txt; sleep 600"
    if wait_for pdf "10キー・ファンクションキーより選択してください。"; then
        tm send-keys -t pdf -l "1" && tm send-keys -t pdf Enter
        if wait_for pdf "Ｈazen"; then
            tm send-keys -t pdf F9
            wait_until "[[ -s '$dir/sheet.pdf' ]]" || fail "pdf: the first block's PDF was never made"
            tm send-keys -t pdf F9
            writer=""
            wait_until "[[ -s '$dir/cmd.pid' ]]" && writer=$(cat "$dir/cmd.pid")
            expect_ended_by pdf TERM 143
            [[ -n $writer ]] && wait_until "! kill -0 $writer 2>/dev/null" || fail "pdf: the PDF writer was left running"
            qpdf --check "$dir/sheet.pdf" > /dev/null 2>&1 || fail "pdf: sheet.pdf is not a sound PDF"
            [[ $(pdfinfo "$dir/sheet.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }') == 1 ]] ||
                fail "pdf: sheet.pdf does not hold the one page of the first block"
            left=$(find "$dir" -name '.sheet.pdf.*')
            [[ -z $left ]] || fail "pdf: the temporary file is left: $left"
        fi
    fi
elif [[ -n ${VELDOR_CI:-} ]]; then
    fail "pdf: veldor-pdf, qpdf or pdfinfo is missing in continuous integration"
else
    echo "skipped: the PDF writer's case (veldor-pdf, qpdf or pdfinfo missing)"
fi

if (( FAILURES > 0 )); then
    echo "$FAILURES failure(s)"
    exit 1
fi
echo "printer signals: all checks passed"
