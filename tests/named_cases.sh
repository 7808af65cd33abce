# Named cases for the tmux scripts (sourced by terminal_suite.sh and
# terminal_e2e.sh): each case runs in a subshell of its own, at the same time
# as the others, with its output kept apart, and within a time limit after
# which it is stopped and counts as failed, so that a hung case says which
# one it is and cannot hold the rest. CTest runs each case as a test of its
# own (`SCRIPT BIN_DIR NAME`).
#
# run_cases RUNNER LIMIT NAME...: runs `RUNNER NAME` for each name (RUNNER
# exits 0 when the case passed), each for at most LIMIT seconds; prints
# "ok   NAME" or "FAIL NAME" and the case's output for each, and returns 1
# when any failed. Needs $WORK for the logs.

# The process and every process below it, stopped.
kill_tree() {
    local pids=("$1") i=0 child
    while ((i < ${#pids[@]})); do
        for child in $(ps -o pid= --ppid "${pids[i]}" 2>/dev/null); do pids+=("$child"); done
        i=$((i + 1))
    done
    kill -TERM "${pids[@]}" 2>/dev/null
}

run_cases() {
    local runner=$1 limit=$2 name passed=0 failed=0 start=$SECONDS
    shift 2
    local -A pid
    for name in "$@"; do
        ("$runner" "$name") >"$WORK/case-$name.log" 2>&1 &
        pid[$name]=$!
    done
    for name in "$@"; do
        while kill -0 "${pid[$name]}" 2>/dev/null && ((SECONDS - start < limit)); do sleep 0.1; done
        if kill -0 "${pid[$name]}" 2>/dev/null; then
            kill_tree "${pid[$name]}"
            wait "${pid[$name]}" 2>/dev/null
            echo "FAIL: $name: still running after $limit s, stopped" >>"$WORK/case-$name.log"
        fi
        if wait "${pid[$name]}" 2>/dev/null && ! grep -q '^FAIL' "$WORK/case-$name.log"; then
            passed=$((passed + 1))
            echo "ok   $name"
        else
            failed=$((failed + 1))
            echo "FAIL $name"
        fi
        sed 's/^/     /' "$WORK/case-$name.log"
    done
    echo "cases ($((SECONDS - start)) s): $passed passed, $failed failed"
    ((failed == 0))
}

# select_cases NAME...: the names given, each checked against ALL_CASES, or
# all of them when none is given; the result in CASES.
select_cases() {
    local name known k
    CASES=("$@")
    ((${#CASES[@]} > 0)) || CASES=("${ALL_CASES[@]}")
    for name in "${CASES[@]}"; do
        known=0
        for k in "${ALL_CASES[@]}"; do [[ $k == "$name" ]] && known=1; done
        ((known)) || { echo "FAIL: no case named '$name' (cases: ${ALL_CASES[*]})"; return 1; }
    done
}
