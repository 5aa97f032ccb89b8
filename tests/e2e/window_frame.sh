#!/usr/bin/env bash
# The home-made title bar of the real program on a real X server: the roll button rolls the
# window up to its strip and back, the strip and the title drag it, and the close button ends
# the program with 0, also while it is rolled up. Without a window manager, as on a bare X
# server, the program places its window itself.
#
# usage: window_frame.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"


# start NAME: a copy with its main window, whose id goes into E2E_WINDOW.
start() {
    e2e_start "$1" "$E2E_PROGRAM"
    if ! e2e_wait_window "$E2E_PID"; then
        e2e_describe "$E2E_PID"
        e2e_fail "$1: no window came up; $E2E_DESCRIPTION"
    fi
    e2e_until "$E2E_PATIENCE" e2e_has_size "$E2E_WINDOW" 597 298 ||
        e2e_fail "$1: the window is not 597 x 298: $(e2e_geometry "$E2E_WINDOW")"
}

e2e_start_display

start rolling
pid=$E2E_PID window=$E2E_WINDOW
e2e_click "$window" $ROLL_X $ROLL_Y || e2e_fail "could not click the roll button"
e2e_until "$E2E_PATIENCE" e2e_has_size "$window" 597 24 ||
    e2e_fail "not rolled up to 24: $(e2e_geometry "$window")"
e2e_click "$window" $ROLL_X $ROLL_Y || e2e_fail "could not click the roll button"
e2e_until "$E2E_PATIENCE" e2e_has_size "$window" 597 298 ||
    e2e_fail "not rolled down to 298: $(e2e_geometry "$window")"
e2e_pass "the roll button rolls the window up to 24 rows and back down to 298"

for grip in "strip 300 10" "title 60 11"; do
    read -r name gx gy <<<"$grip"
    read -r x y _ < <(e2e_geometry "$window")
    e2e_drag_window "$window" "$gx" "$gy" 60 -40 || e2e_fail "could not drag by the $name"
    e2e_until "$E2E_PATIENCE" e2e_is_at "$window" $((x + 60)) $((y - 40)) ||
        e2e_fail "dragging by the $name by 60, -40 from $x $y left it at $(e2e_geometry "$window")"
done
read -r x y _ < <(e2e_geometry "$window")
e2e_drag_window "$window" 10 11 60 -40 || e2e_fail "could not drag by the glyph"
sleep 0.5
e2e_is_at "$window" "$x" "$y" || e2e_fail "a drag by the glyph moved the window"
e2e_pass "the strip and the title drag the window by the pointer's travel; the glyph does not"

e2e_click "$window" $ROLL_X $ROLL_Y || e2e_fail "could not click the roll button"
e2e_until "$E2E_PATIENCE" e2e_has_size "$window" 597 24 || e2e_fail "not rolled up"
e2e_click "$window" $CLOSE_X $CLOSE_Y || e2e_fail "could not click the close button"
e2e_wait_exit "$pid"
[ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE, not 0"
e2e_pass "the close button ends the rolled-up program with 0"
