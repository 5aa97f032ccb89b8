#!/usr/bin/env bash
# "On Top" under a window manager that keeps the EWMH state (openbox): checking the box puts
# _NET_WM_STATE_ABOVE on the main window and unchecking takes it off, while the window keeps
# its X id, stays mapped, and neither moves nor changes size.
#
# usage: on_top.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }

above() { timeout 10 xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! above "$1"; }

e2e_start_display
e2e_start wm openbox --sm-disable
e2e_until "$E2E_PATIENCE" timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null ||
    e2e_fail "openbox did not start"
e2e_until "$E2E_PATIENCE" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    e2e_fail "openbox did not take the screen"

e2e_start korvane "$E2E_PROGRAM"
pid=$E2E_PID
if ! e2e_wait_window "$pid"; then
    e2e_describe "$pid"
    e2e_fail "no window came up; $E2E_DESCRIPTION"
fi
window=$E2E_WINDOW
sleep 0.5
geometry=$(e2e_geometry "$window")
not_above "$window" || e2e_fail "the window starts above the others"

for state in above not_above above; do
    e2e_click "$window" $ONTOP_X $ONTOP_Y || e2e_fail "could not click On Top"
    e2e_until "$E2E_PATIENCE" "$state" "$window" ||
        e2e_fail "not $state after a click: $(xprop -id "$window" _NET_WM_STATE)"
    [ "$(e2e_windows "$pid")" = "$window" ] ||
        e2e_fail "the main window is no longer $window: $(e2e_windows "$pid")"
    [ "$(e2e_geometry "$window")" = "$geometry" ] ||
        e2e_fail "the window moved or changed: $(e2e_geometry "$window"), was $geometry"
done
e2e_pass "On Top puts the same window into and out of the topmost band in place"
