#!/usr/bin/env bash
# Ending the program while a reader waits in a read that never returns, as on a network mount
# whose server went away (a file system of the test's own, HungMount.cpp): the close button and
# "Exit" from the popup menu each end the process within a second, with 0.
#
# usage: hung_read.sh PROGRAM HUNG-MOUNT
# Needs root and /dev/fuse; exits 77 (skipped) where the file system cannot be mounted.
E2E_PROGRAM=$1
readonly HUNG=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

# A sanitizer build may set a longer bound through the environment: its leak scan at exit is
# no part of the program's own way out.
readonly WITHIN_MS=${E2E_EXIT_WITHIN_MS:-1000}

# Lazily unmounted before the harness removes its folder, where the mount points are.
MOUNTS=()
unmount_all() {
    local m
    for m in "${MOUNTS[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap 'unmount_all; e2e_cleanup' EXIT

# mount_hung NAME: a fresh hung file system at $E2E_TMP/NAME, served by a process whose output
# is NAME.log; the mount point in MOUNT.
mount_hung() {
    MOUNT=$E2E_TMP/$1
    mkdir "$MOUNT"
    e2e_start "$1" "$HUNG" "$MOUNT"
    local server=$E2E_PID
    e2e_until "$E2E_PATIENCE" grep -qx mounted "$E2E_TMP/$1.log" || {
        e2e_wait_exit "$server"
        if [ "$E2E_CODE" = 77 ]; then
            echo "no FUSE mount here: $(cat "$E2E_TMP/$1.log")"
            exit 77
        fi
        e2e_fail "the hung file system did not mount: $(cat "$E2E_TMP/$1.log")"
    }
    MOUNTS+=("$MOUNT")
}

# reading PID FILE: a thread of PID is in read(2) on FILE.
reading() {
    local task call fd
    for task in /proc/"$1"/task/*; do
        read -r call fd _ <"$task/syscall" 2>/dev/null || continue
        [ "$call" = 0 ] || continue
        [ "$(readlink "/proc/$1/fd/$((fd))" 2>/dev/null)" = "$2" ] && return 0
    done
    return 1
}

# now_ms: the time in milliseconds.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# end_while_stuck HOW: starts a copy on a hung file, ends it HOW once a reader is stuck in the
# file's read, and checks that the process ended in time and with 0.
end_while_stuck() {
    mount_hung "mount-$1"
    local stuck=$MOUNT/stuck
    e2e_start_main "korvane-$1" "$E2E_PROGRAM" "$stuck"
    local pid=$E2E_PID
    e2e_until "$E2E_PATIENCE" grep -qx reading "$E2E_TMP/mount-$1.log" ||
        e2e_fail "$1: the hung file was never read"
    e2e_until "$E2E_PATIENCE" reading "$pid" "$stuck" || e2e_fail "$1: no reader waits in the read"
    local asked
    case $1 in
    close)
        e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
        asked=$(now_ms)
        ;;
    exit)
        timeout 10 xdotool mousemove --window "$MAIN" $LIST_X $LIST_Y click 3 ||
            e2e_fail "could not right-click the list"
        e2e_until "$E2E_PATIENCE" e2e_more_windows_than "$pid" 1 || e2e_fail "no popup menu came up"
        timeout 10 xdotool key --clearmodifiers Up Return || e2e_fail "could not pick Exit"
        asked=$(now_ms)
        ;;
    esac
    e2e_wait_exit "$pid"
    local took=$(($(now_ms) - asked))
    [ "$E2E_CODE" != running ] || e2e_fail "$1 with a reader stuck in a read: the process did not end"
    [ "$E2E_CODE" = 0 ] || e2e_fail "$1 with a reader stuck in a read ended the program with $E2E_CODE"
    [ "$took" -le "$WITHIN_MS" ] ||
        e2e_fail "$1 with a reader stuck in a read: the process took $took ms to end"
    e2e_pass "$1 with a reader stuck in a read ends the process with 0 in $took ms"
}

e2e_start_display
end_while_stuck close
end_while_stuck exit
