#!/usr/bin/env bash
# The program on Wayland, natively, under a headless compositor (sway): the window floats at
# its fixed size, the strip and the title drag it, it rolls up to its strip and back, offers
# "On Top" disabled with the reason, and the close glyph ends it with 0. The pointer is a client
# of the compositor's virtual-pointer protocol; the buttons are pressed through the
# accessibility bus; the compositor reports the window's place and size. sway refuses to run as
# root: a root test starts it as nobody.
#
# usage: wayland.sh PROGRAM POINTER DRAG-SOURCE
E2E_PROGRAM=$1
POINTER=$2
SOURCE=$3
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

readonly PYTHON=/usr/bin/python3 # Debian's, which has pyatspi
for tool in sway swaymsg grim setpriv dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "qt6-wayland is not installed"; exit 77; }
[ -x "$POINTER" ] || { echo "the virtual-pointer client was not built"; exit 77; }

# The compositor's runtime folder belongs to the user it runs as.
compositor_dir=$(mktemp -d "/tmp/korvane-sway.XXXXXX")
trap 'rm -rf "$compositor_dir"; e2e_cleanup' EXIT
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$compositor_dir"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
printf 'output * resolution 1280x800\n' >"$compositor_dir/config"
chmod 0644 "$compositor_dir/config"
env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$compositor_dir" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_compositor[@]}" sway -c "$compositor_dir/config" >"$E2E_TMP/sway.log" 2>&1 &
E2E_PIDS+=($!)
e2e_until "$E2E_PATIENCE" test -S "$compositor_dir/wayland-1" || e2e_fail "sway did not start"
e2e_until "$E2E_PATIENCE" sh -c "ls '$compositor_dir'/sway-ipc.*.sock >/dev/null 2>&1" ||
    e2e_fail "sway opened no IPC socket"
SWAYSOCK=$(ls "$compositor_dir"/sway-ipc.*.sock)
export SWAYSOCK WAYLAND_DISPLAY=$compositor_dir/wayland-1 QT_QPA_PLATFORM=wayland
unset DISPLAY
export TMPDIR=$E2E_TMP XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# A session bus of the test's own; the accessibility bus is started from it on demand.
fifo=$E2E_TMP/bus
dbus-daemon --session --nofork --print-address=3 3>"$fifo" >"$E2E_TMP/bus.log" 2>&1 &
E2E_PIDS+=($!)
e2e_until "$E2E_PATIENCE" test -s "$fifo" || e2e_fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$fifo")
export DBUS_SESSION_BUS_ADDRESS QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

file=$E2E_TMP/dropped.bin
head -c 100000 /dev/urandom >"$file"
digest=$(md5sum "$file" | cut -d' ' -f1)

e2e_start korvane "$E2E_PROGRAM"
pid=$E2E_PID
timeout 180 "$PYTHON" "$(dirname "$0")/WaylandWindow.py" "$POINTER" "$SOURCE" "$file" "$digest" || {
    e2e_describe "$pid"
    e2e_fail "the window under sway is not right; $E2E_DESCRIPTION"
}
e2e_wait_exit "$pid"
[ "$E2E_CODE" = 0 ] || e2e_fail "the close glyph ended the program with $E2E_CODE, not 0"
e2e_pass "the close glyph ends the program with 0"
