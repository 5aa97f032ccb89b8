#!/usr/bin/env bash
# The window stays live while a large file is read. Dropped a sparse file of 64 GiB (read at
# memory speed, still a minute or more), the program shows the file's row with its path while
# it reads, its roll button and its title strip answer, and its close button ends it with 0
# within a second, long before the file would be read to its end. Then a pseudo-terminal
# dropped on a copy started in a session of its own (as from a desktop launcher) is not taken
# as that copy's controlling terminal: the copy lives on when the terminal hangs up.
#
# usage: live_read.sh PROGRAM DRAG-SOURCE GRAB PTY-HOLDER
E2E_PROGRAM=$1
DRAG_SOURCE=$2
GRAB=$3
PTY_HOLDER=$4
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

# start_program [WRAPPER...]: a copy with its main window up, started through WRAPPER when
# given; its pid in PROGRAM, the window in MAIN.
start_program() {
    e2e_start_main korvane "$@" "$E2E_PROGRAM"
    PROGRAM=$E2E_PID
}

drop_on_list() { e2e_drop "$DRAG_SOURCE" $((MAIN_X + LIST_X)) $((MAIN_Y + LIST_Y)) "$@"; }

# grab_names FILE: what the checklist's name column shows (its header and first rows).
grab_names() { "$GRAB" "$MAIN" 5 27 278 60 "$1"; }

# still_reading: the program still holds the big file open.
still_reading() { e2e_holds_open "$PROGRAM" "$huge" || e2e_fail "the big file is no longer being read: $1"; }

# terminal_of PID: field 7 of /proc/PID/stat, the controlling terminal (0: none).
terminal_of() { sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f5; }

e2e_start_display
files=$E2E_TMP/files
mkdir "$files"
huge=$files/huge.bin

# --- What the row of this path looks like: a small file of the same name, digested to its end.
printf 'small' >"$huge"
start_program
drop_on_list "$huge"
e2e_until "$E2E_PATIENCE" e2e_idle "$PROGRAM" "$files" || e2e_fail "the small file was not read"
# The list as it settles: the same picture twice, half a second apart.
settled() {
    grab_names "$E2E_TMP/expected.png" && sleep 0.5 && grab_names "$E2E_TMP/again.png" &&
        cmp -s "$E2E_TMP/expected.png" "$E2E_TMP/again.png"
}
e2e_until "$E2E_PATIENCE" settled || e2e_fail "the list did not settle"
e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
e2e_wait_exit "$PROGRAM"
[ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"

# --- The same name grown to 64 GiB, mostly a hole.
truncate -s 64G "$huge"
start_program
drop_on_list "$huge"
if ! e2e_until "$E2E_PATIENCE" e2e_holds_open "$PROGRAM" "$huge"; then
    e2e_describe "$PROGRAM"
    e2e_fail "the big file was never opened; $E2E_DESCRIPTION"
fi
shows_its_row() { grab_names "$E2E_TMP/seen.png" && cmp -s "$E2E_TMP/expected.png" "$E2E_TMP/seen.png"; }
e2e_until "$E2E_PATIENCE" shows_its_row || e2e_fail "the row of the file being read does not show its path"
still_reading "after its row showed"
e2e_pass "the row of the file being read shows its path"

e2e_click "$MAIN" $ROLL_X $ROLL_Y || e2e_fail "could not click the roll button"
e2e_until "$E2E_PATIENCE" e2e_has_size "$MAIN" 597 24 || e2e_fail "not rolled up: $(e2e_geometry "$MAIN")"
e2e_click "$MAIN" $ROLL_X $ROLL_Y || e2e_fail "could not click the roll button"
e2e_until "$E2E_PATIENCE" e2e_has_size "$MAIN" 597 298 || e2e_fail "not rolled down: $(e2e_geometry "$MAIN")"
still_reading "after the roll button"
e2e_pass "the roll button rolls the window up and down while the file is read"

read -r x y _ < <(e2e_geometry "$MAIN")
e2e_drag_window "$MAIN" 300 10 60 -40 || e2e_fail "could not drag the title strip"
e2e_until "$E2E_PATIENCE" e2e_is_at "$MAIN" $((x + 60)) $((y - 40)) ||
    e2e_fail "dragging by 60, -40 from $x $y left the window at $(e2e_geometry "$MAIN")"
still_reading "after the drag"
e2e_pass "a drag of the title strip moves the window while the file is read"

started=${EPOCHREALTIME/[.,]/}
e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
e2e_wait_exit "$PROGRAM"
took=$(((${EPOCHREALTIME/[.,]/} - started) / 1000))
[ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"
[ "$took" -le 1000 ] || e2e_fail "the close button took $took ms to end the program"
e2e_pass "the close button ends the program with 0 while it reads ($took ms)"

# --- A terminal dropped on a copy that has none.
e2e_start pty "$PTY_HOLDER"
holder=$E2E_PID
e2e_until "$E2E_PATIENCE" test -s "$E2E_TMP/pty.log" || e2e_fail "no pseudo-terminal was made"
terminal=$(head -n1 "$E2E_TMP/pty.log")
start_program setsid
[ "$(terminal_of "$PROGRAM")" = 0 ] || e2e_fail "a copy started by setsid has a terminal already"
drop_on_list "$terminal"
# A terminal taken would be taken as the drop is handled; give that a couple of seconds.
for _ in $(seq 20); do
    [ "$(terminal_of "$PROGRAM")" = 0 ] || e2e_fail "the program took $terminal as its controlling terminal"
    sleep 0.1
done
kill "$holder"
sleep 0.5
e2e_running "$PROGRAM" || { e2e_describe "$PROGRAM"; e2e_fail "the terminal's hang-up ended the program: $E2E_DESCRIPTION"; }
e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
e2e_wait_exit "$PROGRAM"
[ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"
e2e_pass "a dropped terminal is not taken as the controlling one"
