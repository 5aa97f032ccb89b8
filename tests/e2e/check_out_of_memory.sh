#!/usr/bin/env bash
# A check of a 1,000,000-line list that runs out of memory part way (ulimit -v), read back over
# the accessibility bus: the cells never say "All Passed"; the verdict counts every line that
# got no row among the skipped ones, and the rows made stay.
#
# usage: check_out_of_memory.sh PROGRAM A11Y-READER
# Run on a private session bus (dbus-run-session), as check_list.sh is.
E2E_PROGRAM=$1
readonly READER=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

readonly LINES=1000000
# Address space granted beyond what an idle copy takes: enough for the list and some hundred
# thousand rows, not for a million.
readonly HEADROOM_KB=450000

# verdict_shown PID: the window shows a verdict in its right cell; the window's lines stay in
# $E2E_TMP/window.txt.
verdict_shown() {
    timeout 20 /usr/bin/python3 "$READER" "$1" >"$E2E_TMP/window.txt" 2>>"$E2E_TMP/reader.log" || return 1
    grep -qE '^label (All Passed|Failed [0-9]+, Unread [0-9]+.*|Stopped, .*)$' "$E2E_TMP/window.txt"
}

e2e_start_display
e2e_private_home
# The accessibility bus, started on demand by the session bus, keeps its socket in this test's
# own runtime folder: under the shared home, a bus of another run could take it away.
dbus-update-activation-environment XDG_RUNTIME_DIR HOME || e2e_fail "cannot set the session bus's environment"
files=$E2E_TMP/files
mkdir -p "$files"
(cd "$files" && seq -f 'f%04g' 1000 | xargs touch) || e2e_fail "cannot make the files"
list=$files/million.md5
awk -v n=$LINES 'BEGIN {
    for (i = 0; i < n; i++) printf "d41d8cd98f00b204e9800998ecf8427e  f%04d\n", i % 1000 + 1 }' \
    >"$list" || e2e_fail "cannot write the list"

# What an idle copy takes, measured on this build and machine, sets the limit.
e2e_start idle "$E2E_PROGRAM"
idle=$E2E_PID
e2e_wait_window "$idle" || e2e_fail "no window came up for the idle copy"
idle_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$idle/status")
kill "$idle"
limit=$((idle_kb + HEADROOM_KB))

# run_out: a copy checks the list under the limit until the exception's box is up; the window,
# read over the bus, is left in $E2E_TMP/window.txt. Fails (returns 1) when the read shows no
# list: where the memory ran out inside the accessibility bridge, the window cannot be read.
run_out() {
    e2e_start korvane bash -c 'ulimit -S -v "$1" && exec "$2" --check "$3"' _ "$limit" "$E2E_PROGRAM" "$list"
    PID=$E2E_PID
    e2e_wait_window "$PID" || e2e_fail "no window came up under a limit of $limit KiB"
    # The window is read once the box is up and the limit (a soft one) lifted: a read over the
    # bus makes the program allocate too.
    e2e_until 300 e2e_more_windows_than "$PID" 1 || {
        e2e_describe "$PID"
        e2e_fail "no box came up under a limit of $limit KiB; $E2E_DESCRIPTION"
    }
    prlimit --pid "$PID" --as=unlimited || e2e_fail "cannot lift the limit"
    e2e_until "$E2E_PATIENCE" verdict_shown "$PID" || return 1
    grep -q '^rows ' "$E2E_TMP/window.txt"
}

for attempt in 1 2 3 4; do
    run_out && break
    echo "note: attempt $attempt could not read the window: $(tr '\n' '|' <"$E2E_TMP/window.txt")"
    kill -KILL "$PID"
    [ "$attempt" -lt 4 ] || e2e_fail "the window could not be read in four attempts"
done
verdict=$(sed -nE 's/^label (All Passed|Failed .*|Stopped, .*)$/\1/p' "$E2E_TMP/window.txt")
rows=$(sed -n 's/^rows //p' "$E2E_TMP/window.txt")
shown=$(tr '\n' '|' <"$E2E_TMP/window.txt")
[ "$rows" -lt "$LINES" ] ||
    e2e_fail "the check did not run out of memory under $limit KiB (HEADROOM_KB is too large here): $shown"
[ "$verdict" != "All Passed" ] || e2e_fail "a check stopped after $rows rows says All Passed: $shown"
skipped=$(sed -nE 's/^Failed [0-9]+, Unread [0-9]+, Skipped ([0-9]+)$/\1/p' <<<"$verdict")
if [ -n "$skipped" ]; then
    [ "$skipped" -ge $((LINES - rows)) ] ||
        e2e_fail "$((LINES - rows)) lines got no row but $skipped are counted as skipped: $shown"
elif [[ "$verdict" != Stopped,* ]]; then
    e2e_fail "the verdict of a stopped check does not say what was not done: $shown"
fi
e2e_pass "a check that ran out of memory after $rows of $LINES rows says \"$verdict\""
