# Shared part of the end-to-end tests, sourced by each test script. It starts a private Xvfb
# on a free display, starts copies of the program there, finds and drives their windows with
# xdotool, and on any way out kills everything it started. Every wait has a bound, so a
# program that hangs fails the test instead of stalling CI.

# The E2E_* results set here are read by the test that sources this file.
# shellcheck disable=SC2034

set -euo pipefail

readonly E2E_PATIENCE=${E2E_PATIENCE:-20} # seconds for any one thing to happen

# Where the main window's controls stand, in its own coordinates (its X name is the application
# title, so tests find it by its size).
readonly MAIN_SIZE='597 298'
readonly OPEN_X=165 OPEN_Y=258   # the middle of the Open button
readonly SAVE_X=253 SAVE_Y=258   # the middle of the Save button
readonly LIST_X=150 LIST_Y=120   # inside the checklist
readonly ONTOP_X=22 ONTOP_Y=256  # the middle of the On Top box's square
readonly ROLL_X=549 ROLL_Y=13    # the middle of the roll button
readonly CLOSE_X=585 CLOSE_Y=13  # the middle of the close button
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/korvane-e2e.XXXXXX")
E2E_PIDS=()
E2E_XVFB=
E2E_FAILED=0

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    if [ -n "$E2E_XVFB" ]; then kill -KILL "$E2E_XVFB" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    if [ "$E2E_FAILED" -ne 0 ]; then
        local log
        for log in "$E2E_TMP"/*.log; do
            [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
        done
    fi
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_fail() {
    echo "FAIL: $*" >&2
    E2E_FAILED=1
    exit 1
}

e2e_pass() { echo "ok: $*"; }

# e2e_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds.
e2e_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# -noreset: a server that resets when its last client goes refuses the next one for a moment,
# and the tests often end one copy just before starting another.
e2e_start_display() {
    local fifo=$E2E_TMP/display
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB=$!
    e2e_until "$E2E_PATIENCE" test -s "$fifo" || e2e_fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$fifo")
    export DISPLAY
    # The program under test sees the real X server, with a runtime folder (where the lock
    # lives) of this test's own so that tests running side by side never see each other's
    # copies.
    export QT_QPA_PLATFORM=xcb
    export TMPDIR=$E2E_TMP
    export XDG_RUNTIME_DIR=$E2E_TMP/run
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

# e2e_start NAME PATH [ARGS...]: starts a copy; its pid goes into E2E_PID, its output into
# NAME.log.
e2e_start() {
    local name=$1 path=$2
    shift 2
    "$path" "$@" >"$E2E_TMP/$name.log" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

# e2e_windows PID [NAME-REGEX]: the visible windows of PID, one id a line; all of them when
# the pattern is missing or empty.
e2e_windows() {
    if [ -n "${2:-}" ]; then
        timeout 10 xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true
    else
        timeout 10 xdotool search --onlyvisible --pid "$1" 2>/dev/null || true
    fi
}

# e2e_running PID: PID has not ended (a child that ended but was not waited for has).
e2e_running() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# e2e_wait_window PID [NAME-REGEX]: waits for one visible window of PID with a matching name
# (any name when the pattern is empty) and puts its id into E2E_WINDOW; fails at once when
# PID ends.
e2e_wait_window() {
    local deadline=$((SECONDS + E2E_PATIENCE))
    E2E_WINDOW=
    while [ "$SECONDS" -lt "$deadline" ] && e2e_running "$1"; do
        E2E_WINDOW=$(e2e_windows "$1" "${2:-}" | head -n1)
        [ -z "$E2E_WINDOW" ] || return 0
        sleep 0.1
    done
    return 1
}

e2e_ended() { ! e2e_running "$1"; }

# e2e_start_main NAME COMMAND...: starts COMMAND as e2e_start does and waits for its main
# window; the pid stays in E2E_PID, the window goes into MAIN and its place into MAIN_X, MAIN_Y.
e2e_start_main() {
    local name=$1 w h
    shift
    e2e_start "$name" "$@"
    if ! e2e_wait_window "$E2E_PID"; then
        e2e_describe "$E2E_PID"
        e2e_fail "$name: no window came up; $E2E_DESCRIPTION"
    fi
    MAIN=$E2E_WINDOW
    read -r MAIN_X MAIN_Y w h _ < <(e2e_geometry "$MAIN")
    [ "$w $h" = "$MAIN_SIZE" ] || e2e_fail "$name: the first window is not the main window: $w x $h"
}

# e2e_wait_exit PID: waits for PID to end and puts its exit code into E2E_CODE, or "running"
# when it does not end in time. Not to be called in a subshell, which cannot wait for the
# test's own children.
e2e_wait_exit() {
    E2E_CODE=running
    e2e_until "$E2E_PATIENCE" e2e_ended "$1" || return 0
    E2E_CODE=0
    wait "$1" || E2E_CODE=$?
}

# e2e_close_main PID: the close button of the main window MAIN ends PID with 0.
e2e_close_main() {
    e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
    e2e_wait_exit "$1"
    [ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"
}

# e2e_describe PID: what became of PID, for a failure message. Not in a subshell.
e2e_describe() {
    if e2e_ended "$1"; then
        e2e_wait_exit "$1"
        E2E_DESCRIPTION="$1 ended with $E2E_CODE"
        return
    fi
    local window names=()
    for window in $(e2e_windows "$1"); do names+=("\"$(e2e_window_name "$window")\""); done
    E2E_DESCRIPTION="windows of $1: ${names[*]:-none}"
}

e2e_window_name() { LC_ALL=C.UTF-8 timeout 10 xdotool getwindowname "$1"; }

# e2e_geometry WINDOW: "X Y WIDTH HEIGHT STATE" as xwininfo reports them.
e2e_geometry() {
    timeout 10 xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        /Map State:/ { s = $NF }
        END { print x, y, w, h, s }'
}

# e2e_key WINDOW KEY: gives WINDOW the keyboard focus and types KEY as a real key press.
e2e_key() {
    timeout 10 xdotool windowfocus --sync "$1" || return 1
    timeout 10 xdotool key --clearmodifiers "$2"
}

# e2e_click WINDOW X Y: a left click at X, Y inside WINDOW, raised first so that no other
# window takes the click.
e2e_click() {
    timeout 10 xdotool windowraise "$1" || return 1
    timeout 10 xdotool mousemove --window "$1" "$2" "$3" click 1
}

# e2e_type_into WINDOW TEXT: types TEXT into the focused field of WINDOW and presses Return.
e2e_type_into() {
    timeout 10 xdotool windowfocus --sync "$1" || return 1
    timeout 30 xdotool type --delay 15 "$2" || return 1
    timeout 10 xdotool key --clearmodifiers Return
}

# e2e_dialog_closed PID TITLE: no window of PID is named TITLE any more.
e2e_dialog_closed() { [ -z "$(e2e_windows "$1" "^$2\$")" ]; }

# e2e_more_windows_than PID N: PID has more than N windows (counted anew at every call).
e2e_more_windows_than() { [ "$(e2e_windows "$1" | wc -l)" -gt "$2" ]; }

# e2e_private_home: Qt's file dialogs remember the last folder in the user's settings, so the
# test gets a home of its own.
e2e_private_home() {
    export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config
    mkdir -p "$XDG_CONFIG_HOME"
}

# e2e_holds_open PID FILE: PID has FILE open.
e2e_holds_open() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$2" ] && return 0
    done
    return 1
}

# e2e_idle PID FOLDER: PID holds no file of FOLDER open, four times in a row a quarter second
# apart (a batch on a busy machine can pass a quarter second between two files).
e2e_idle() {
    local fd
    for _ in 1 2 3 4; do
        for fd in /proc/"$1"/fd/*; do
            case "$(readlink "$fd" 2>/dev/null)" in "$2"/*) return 1 ;; esac
        done
        sleep 0.25
    done
}

# e2e_drop DRAG-SOURCE X Y PATH...: drags PATHs from a drag source (tests/e2e/DragSource.cpp)
# to X, Y on the screen: press on the source, moves with short pauses, release there.
e2e_drop() {
    local program=$1 tx=$2 ty=$3
    shift 3
    e2e_start drag "$program" "$@"
    local source=$E2E_PID
    e2e_wait_window "$source" '^drag source$' || e2e_fail "the drag source did not come up"
    timeout 10 xdotool mousemove 60 40 mousedown 1 || e2e_fail "could not press on the source"
    sleep 0.3
    timeout 10 xdotool mousemove $((tx / 2)) $((ty / 2)) && sleep 0.3 &&
        timeout 10 xdotool mousemove "$tx" "$ty" && sleep 0.3 &&
        timeout 10 xdotool mousemove $((tx + 4)) $((ty + 4)) && sleep 0.3 &&
        timeout 10 xdotool mouseup 1 || e2e_fail "could not drag to the list"
    e2e_until "$E2E_PATIENCE" grep -q '^drop ' "$E2E_TMP/drag.log" ||
        e2e_fail "the drag never ended"
    grep -q '^drop taken$' "$E2E_TMP/drag.log" || e2e_fail "the window refused the drop"
    kill "$source"
}

e2e_has_size() {
    local x y w h state
    read -r x y w h state < <(e2e_geometry "$1")
    [ "$w $h" = "$2 $3" ]
}

e2e_is_at() {
    local x y w h state
    read -r x y w h state < <(e2e_geometry "$1")
    [ "$x $y" = "$2 $3" ]
}

# e2e_drag_window WINDOW X Y DX DY: presses the left button at X, Y in the window, moves the
# pointer by DX, DY in two jumps, and releases it.
e2e_drag_window() {
    timeout 10 xdotool mousemove --window "$1" "$2" "$3" mousedown 1 || return 1
    sleep 0.2
    timeout 10 xdotool mousemove_relative -- $(($4 / 2)) $(($5 / 2)) || return 1
    sleep 0.2
    timeout 10 xdotool mousemove_relative -- $(($4 - $4 / 2)) $(($5 - $5 / 2)) || return 1
    sleep 0.2
    timeout 10 xdotool mouseup 1
}
