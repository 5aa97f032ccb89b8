#!/usr/bin/env bash
# Right-clicking the checklist while the clipboard's owner hangs: the menu comes up at once, as
# it does for an owner that answers, and the window goes on answering. A hung owner is one
# stopped with SIGSTOP; asking it for the clipboard's text would wait seconds for each click.
#
# usage: clipboard_owner.sh PROGRAM CLIPBOARD-OWNER
E2E_PROGRAM=$1
OWNER=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

# Generous beside the fifth of a second the menu may wait for the owner, and far below the
# five seconds a fetch of the text waits for it.
readonly MENU_BOUND_MS=2500

e2e_start_display
e2e_start_main korvane "$E2E_PROGRAM"
program=$E2E_PID
main=$MAIN

e2e_start owner "$OWNER" d41d8cd98f00b204e9800998ecf8427e
owner=$E2E_PID
e2e_until "$E2E_PATIENCE" grep -qx owns "$E2E_TMP/owner.log" ||
    e2e_fail "the clipboard owner did not take the clipboard: $(cat "$E2E_TMP/owner.log")"

menu_gone() { ! e2e_more_windows_than "$program" 1; }

# menu_after_right_click: right-clicks the list, waits for the menu and closes it; the
# milliseconds from the click to the menu go into TOOK.
menu_after_right_click() {
    local start end
    start=$(date +%s%N)
    timeout 10 xdotool mousemove --window "$main" $LIST_X $LIST_Y click 3 ||
        e2e_fail "could not right-click the list"
    e2e_until "$E2E_PATIENCE" e2e_more_windows_than "$program" 1 || e2e_fail "no popup menu came up"
    end=$(date +%s%N)
    timeout 10 xdotool key --clearmodifiers Escape || e2e_fail "could not close the menu"
    e2e_until "$E2E_PATIENCE" menu_gone ||
        e2e_fail "the menu did not close"
    TOOK=$(((end - start) / 1000000))
}

timeout 10 xdotool windowraise "$main" || e2e_fail "could not raise the window"
menu_after_right_click
e2e_pass "the menu came up in $TOOK ms with the clipboard's owner answering"

kill -STOP "$owner"
for click in 1 2; do
    menu_after_right_click
    [ "$TOOK" -lt "$MENU_BOUND_MS" ] ||
        e2e_fail "right-click $click waited $TOOK ms on the stopped clipboard owner"
    e2e_pass "right-click $click: the menu came up in $TOOK ms with the owner stopped"
done
e2e_running "$program" || e2e_fail "the program ended"
kill -CONT "$owner"
