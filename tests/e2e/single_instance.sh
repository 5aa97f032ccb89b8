#!/usr/bin/env bash
# One copy per executable file. A second start of the same file shows the notice before any
# window of its own and ends with 0 after OK, while the first runs on untouched; copies at
# other paths run beside it; once the first has ended, normally or killed, the next start
# runs as the first copy again.
#
# usage: single_instance.sh PROGRAM LOOK-HELPER
E2E_PROGRAM=$1
LOOK=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

readonly CAPTION='注意'
readonly TEXT='Korvane 已经在运行中'
readonly SCREEN_W=1280 SCREEN_H=800

# as_first NAME PATH [ARGS...]: starts a copy that must come up with its main window, whose
# id goes into E2E_WINDOW.
as_first() {
    e2e_start "$@"
    if ! e2e_wait_window "$E2E_PID"; then
        e2e_describe "$E2E_PID"
        e2e_fail "$1: no window came up; $E2E_DESCRIPTION"
    fi
    local x y w h state
    read -r x y w h state < <(e2e_geometry "$E2E_WINDOW")
    if [ "$(e2e_window_name "$E2E_WINDOW")" = "$CAPTION" ] || [ "$w $h" != "$MAIN_SIZE" ]; then
        e2e_describe "$E2E_PID"
        e2e_fail "$1: came up without its main window; $E2E_DESCRIPTION"
    fi
}

# as_second NAME PATH: starts a copy that must show the notice and nothing else, and end with
# 0 once Return closes it.
as_second() {
    e2e_start "$1" "$2"
    local pid=$E2E_PID
    if ! e2e_wait_window "$pid" "^$CAPTION\$"; then
        e2e_describe "$pid"
        e2e_fail "$1: no notice came up; $E2E_DESCRIPTION"
    fi
    local notice=$E2E_WINDOW
    [ "$(e2e_window_name "$notice")" = "$CAPTION" ] || e2e_fail "$1: caption is not $CAPTION"
    [ "$(e2e_windows "$pid" | wc -l)" -eq 1 ] || e2e_fail "$1: a window besides the notice"
    local x y w h state
    read -r x y w h state < <(e2e_geometry "$notice")
    if [ "$state" != IsViewable ] || [ "$x" -lt 0 ] || [ "$y" -lt 0 ] ||
        [ $((x + w)) -gt $SCREEN_W ] || [ $((y + h)) -gt $SCREEN_H ]; then
        e2e_fail "$1: notice not wholly on screen: $x $y $w $h $state"
    fi
    timeout 30 "$LOOK" "$notice" information "$CAPTION" "$TEXT" >"$E2E_TMP/look.log" 2>&1 ||
        e2e_fail "$1: the notice is not an information box with \"$TEXT\" and OK: $(cat "$E2E_TMP/look.log")"
    e2e_key "$notice" Return || e2e_fail "$1: could not type Return"
    e2e_wait_exit "$pid"
    [ "$E2E_CODE" = 0 ] || e2e_fail "$1: ended with $E2E_CODE after OK, not 0"
}

# close NAME WINDOW PID: ends a copy through its close button; it must end with 0.
close() {
    e2e_click "$2" $CLOSE_X $CLOSE_Y || e2e_fail "$1: could not click"
    e2e_wait_exit "$3"
    [ "$E2E_CODE" = 0 ] || e2e_fail "$1: ended with $E2E_CODE after its close button, not 0"
}

e2e_start_display

as_first first "$E2E_PROGRAM"
first=$E2E_PID first_window=$E2E_WINDOW
first_geometry=$(e2e_geometry "$first_window")
e2e_pass "the first copy runs"

as_second second "$E2E_PROGRAM"
e2e_running "$first" || e2e_fail "the first copy ended"
[ "$(e2e_geometry "$first_window")" = "$first_geometry" ] ||
    e2e_fail "the first copy's window changed: $(e2e_geometry "$first_window")"
e2e_pass "a second start shows the notice, ends with 0 after OK, and the first runs on"

# The guard compares the full path: a copy in another folder and one under another name are
# other programs, and all three run side by side.
mkdir "$E2E_TMP/elsewhere"
base=$(basename "$E2E_PROGRAM")
copy_windows=()
copy_pids=()
for copy in "$E2E_TMP/elsewhere/$base" "$E2E_TMP/elsewhere/$base-2"; do
    cp "$E2E_PROGRAM" "$copy"
    as_first "copy-$(basename "$copy")" "$copy"
    copy_windows+=("$E2E_WINDOW")
    copy_pids+=("$E2E_PID")
done
e2e_running "$first" || e2e_fail "the first copy ended"
for i in 0 1; do
    close "copy $i" "${copy_windows[$i]}" "${copy_pids[$i]}"
done
e2e_pass "copies at other paths run beside the first"

close first "$first_window" "$first"
as_first after-close "$E2E_PROGRAM"
killed=$E2E_PID
e2e_pass "after the first ended normally a new start runs as the first"

kill -KILL "$killed"
e2e_wait_exit "$killed"
[ "$E2E_CODE" = 137 ] || e2e_fail "kill -9 did not end the copy: $E2E_CODE"
as_first after-kill "$E2E_PROGRAM"
last=$E2E_PID last_window=$E2E_WINDOW
as_second guarded-again "$E2E_PROGRAM"
close after-kill "$last_window" "$last"
e2e_pass "after kill -9 a new start runs as the first and holds the guard again"
