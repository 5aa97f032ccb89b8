#!/usr/bin/env bash
# Under a window manager (openbox), with "On Top" checked, the boxes the main window opens are
# stacked above it and take the pointer: the About box, which the pointer then closes with its
# Ok button, and the Help warning. A box that did not belong to the main window would open
# under it, and the program would wait for a box nobody can reach.
#
# usage: boxes_in_front.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }

readonly ABOUT_X=432 ABOUT_Y=258 # the middle of the About button
readonly HELP_X=342 HELP_Y=258   # the middle of the Help button
readonly OK_X=164 OK_Y=190       # the middle of the About box's Ok button, in the box

above() { timeout 10 xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

# stacked_above UPPER LOWER: the window manager stacks UPPER above LOWER (its list of client
# windows runs from the bottom up).
stacked_above() {
    local id at=0 upper=0 lower=0
    for id in $(timeout 10 xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,/ /g'); do
        at=$((at + 1))
        [ $((id)) -eq "$1" ] && upper=$at
        [ $((id)) -eq "$2" ] && lower=$at
    done
    [ "$upper" -gt 0 ] && [ "$lower" -gt 0 ] && [ "$upper" -gt "$lower" ]
}

# pointer_on WINDOW: the pointer, moved into the middle of WINDOW, is over WINDOW or the frame
# the window manager put around it, and no other window.
pointer_on() {
    local x y w h state under frame
    read -r x y w h state < <(e2e_geometry "$1")
    timeout 10 xdotool mousemove $((x + w / 2)) $((y + h / 2)) || return 1
    sleep 0.2
    under=$(timeout 10 xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    frame=$(timeout 10 xwininfo -id "$1" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ "$under" = "$1" ] || { [ -n "$frame" ] && [ "$under" = $((frame)) ]; }
}

e2e_start_display
e2e_start wm openbox --sm-disable
e2e_until "$E2E_PATIENCE" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    e2e_fail "openbox did not take the screen"

# Started where no help file is, and not installed: Help warns.
mkdir "$E2E_TMP/elsewhere"
cd "$E2E_TMP/elsewhere"
e2e_start_main korvane "$E2E_PROGRAM"
pid=$E2E_PID
e2e_click "$MAIN" $ONTOP_X $ONTOP_Y || e2e_fail "could not click On Top"
e2e_until "$E2E_PATIENCE" above "$MAIN" || e2e_fail "On Top did not put the window above"

# box_in_front X Y TITLE WHAT: a click at X, Y of the main window opens the box TITLE (WHAT in
# the messages) stacked above the main window, with the pointer over it; the box in BOX.
box_in_front() {
    e2e_click "$MAIN" "$1" "$2" || e2e_fail "could not click for $4"
    e2e_wait_window "$pid" "^$3\$" || e2e_fail "no $4 came up"
    BOX=$E2E_WINDOW
    e2e_until "$E2E_PATIENCE" stacked_above "$BOX" "$MAIN" ||
        e2e_fail "$4 is not above the main window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
    pointer_on "$BOX" || e2e_fail "the pointer over $4 is over another window"
}

box_in_front $ABOUT_X $ABOUT_Y About "the About box"
about=$BOX
read -r ax ay _ < <(e2e_geometry "$about")
# A click where the Ok button shows, without raising anything first.
timeout 10 xdotool mousemove $((ax + OK_X)) $((ay + OK_Y)) click 1 || e2e_fail "could not click Ok"
e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$pid" About || e2e_fail "a click on Ok left the About box open"
e2e_pass "the About box opens above the On Top window and takes the click"

box_in_front $HELP_X $HELP_Y Warning "the warning"
warning=$BOX
timeout 10 xdotool click 1 || e2e_fail "could not click the warning"
e2e_key "$warning" Return || e2e_fail "could not type Return"
e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$pid" Warning || e2e_fail "the warning did not close"
e2e_pass "the Help warning opens above the On Top window and takes the click"

e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click the close button"
e2e_wait_exit "$pid"
[ "$E2E_CODE" = 0 ] || e2e_fail "the program ended with $E2E_CODE, not 0"
