#!/usr/bin/env bash
# Rolling the window up and down at fractional scale factors (QT_SCALE_FACTOR), under a window
# manager that keeps to the size hints (openbox): the window starts, rolls up and comes back at
# the logical size times the scale, rounded, to the device pixel. A window manager that keeps
# to a resize step of two device pixels, counted from zero, took the full size one pixel short.
#
# usage: scaled_roll.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }

e2e_start_display
e2e_start wm openbox --sm-disable
e2e_until "$E2E_PATIENCE" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    e2e_fail "openbox did not take the screen"

# scaled N SCALE: N logical pixels in device pixels, rounded as Qt rounds them (half away).
scaled() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%d", n * s + 0.5 }'; }

size_is() {
    local x y w h state
    read -r x y w h state < <(e2e_geometry "$1")
    SIZE="$w x $h"
    [ "$SIZE" = "$2 x $3" ]
}

# roll_at SCALE: starts a copy at SCALE, rolls it up and down twice and checks every size.
roll_at() {
    local scale=$1 pid window width full rolled step
    width=$(scaled 597 "$scale") full=$(scaled 298 "$scale") rolled=$(scaled 24 "$scale")
    QT_SCALE_FACTOR=$scale e2e_start "korvane-$scale" "$E2E_PROGRAM"
    pid=$E2E_PID
    if ! e2e_wait_window "$pid"; then
        e2e_describe "$pid"
        e2e_fail "at $scale no window came up; $E2E_DESCRIPTION"
    fi
    window=$E2E_WINDOW
    e2e_until "$E2E_PATIENCE" size_is "$window" "$width" "$full" ||
        e2e_fail "at $scale the window starts at $SIZE, not $width x $full"
    for step in up down up down; do
        e2e_click "$window" "$(scaled $ROLL_X "$scale")" "$(scaled $ROLL_Y "$scale")" ||
            e2e_fail "at $scale could not click the roll button"
        if [ "$step" = up ]; then
            e2e_until "$E2E_PATIENCE" size_is "$window" "$width" "$rolled" ||
                e2e_fail "at $scale the window rolls up to $SIZE, not $width x $rolled"
        else
            # Waits for the full height, then looks again: a window manager's correction
            # comes after the size asked for.
            e2e_until "$E2E_PATIENCE" size_is "$window" "$width" "$full" && sleep 0.5
            size_is "$window" "$width" "$full" ||
                e2e_fail "at $scale the window comes back at $SIZE, not $width x $full"
        fi
    done
    kill "$pid"
    e2e_pass "at a scale of $scale the window rolls up and comes back whole ($width x $full)"
}

for scale in 1.25 1.5 1.75 2; do roll_at "$scale"; done
