#!/usr/bin/env bash
# The real program read over the accessibility bus, as a screen reader reads it: a private
# session bus, the program started with accessibility on and one file named, and
# ScreenReader.py checking names, roles, the gauge's value, the status cells and the row.
#
# usage: screen_reader.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

readonly PYTHON=/usr/bin/python3 # Debian's, which has pyatspi
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed"; exit 77; }

e2e_start_display

# A session bus of the test's own; the accessibility bus is started from it on demand.
fifo=$E2E_TMP/bus
dbus-daemon --session --nofork --print-address=3 3>"$fifo" >"$E2E_TMP/bus.log" 2>&1 &
E2E_PIDS+=($!)
e2e_until "$E2E_PATIENCE" test -s "$fifo" || e2e_fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$fifo")
export DBUS_SESSION_BUS_ADDRESS
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

file=$E2E_TMP/one.bin
head -c 100000 /dev/urandom >"$file"
digest=$(md5sum "$file" | cut -d' ' -f1)

e2e_start_main korvane "$E2E_PROGRAM" "$file"
pid=$E2E_PID
timeout 120 "$PYTHON" "$(dirname "$0")/ScreenReader.py" "$file" "$digest" ||
    e2e_fail "what the screen reader reads is not right"

e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click the close button"
e2e_wait_exit "$pid"
[ "$E2E_CODE" = 0 ] || e2e_fail "the program ended with $E2E_CODE, not 0"
