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
e2e_pass "after kill -9 a new start runs as the first and holds the guard again"

# --- As many names as the command line carries: 100,000 relative names in a folder whose path
# is over a thousand bytes, some 100 MB once made absolute, reach the running copy, each once
# and in order, and the later start ends with 0 by itself.
long=$E2E_TMP/names
while [ ${#long} -lt 1000 ]; do long+=/$(printf 'l%.0s' $(seq 200)); done
mkdir -p "$long"
(cd "$long" && seq -f 'n%06g' 100000 | xargs touch) || e2e_fail "cannot make the names"
mapfile -t names < <(seq -f 'n%06g' 100000)
(cd "$long" && exec "$E2E_PROGRAM" "${names[@]}") >"$E2E_TMP/many.log" 2>&1 &
many=$!
E2E_PIDS+=("$many")
e2e_until 120 e2e_ended "$many" || e2e_fail "the start with 100,000 names did not end by itself"
wait "$many" && code=0 || code=$?
[ "$code" = 0 ] || e2e_fail "the start with 100,000 names ended with $code: $(head -c 500 "$E2E_TMP/many.log")"
for name in "${names[@]}"; do printf 'd41d8cd98f00b204e9800998ecf8427e  %s\r\n' "$name"; done \
    >"$E2E_TMP/many.expected"
# The rows are saved through the Save dialog until the window has read every file, each time
# under a new name (an existing one would bring up the question to replace it), in a folder
# beside the names' so that each line names its file alone.
mkdir -p "$E2E_TMP/saved"
saved_all() {
    attempt=$((attempt + 1))
    local saved=$E2E_TMP/saved/many-$attempt
    e2e_click "$last_window" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
    e2e_wait_window "$last" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
    e2e_type_into "$E2E_WINDOW" "$saved" || e2e_fail "could not type into the Save dialog"
    e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$last" 'Save MD5 Value' ||
        e2e_fail "the Save dialog stayed"
    sleep 5
    cmp -s "$E2E_TMP/many.expected" "$saved.md5"
}
attempt=0
e2e_until 400 saved_all ||
    e2e_fail "the saved rows are not the 100,000 names in order:" \
        "$(cmp "$E2E_TMP/many.expected" "$E2E_TMP/saved/many-$attempt.md5" 2>&1)"
e2e_pass "100,000 names in a long folder all reach the running copy, once each and in order"

# --- A copy that cannot answer (stopped): after the patience the later start says on standard
# error and in a warning how many files were not passed on, and ends with 3 after OK.
kill -STOP "$last"
e2e_start stopped "$E2E_PROGRAM" "$long/n000001" "$long/n000002"
stopped=$E2E_PID
e2e_until 60 e2e_wait_window "$stopped" "^$CAPTION\$" || e2e_fail "no notice came up for the stopped copy"
notice=$E2E_WINDOW
lost='2 files were not passed on'
timeout 30 "$LOOK" "$notice" warning "$CAPTION" "$TEXT"$'\n\n'"$lost." >"$E2E_TMP/look.log" 2>&1 ||
    e2e_fail "the notice does not say what was lost: $(cat "$E2E_TMP/look.log")"
grep -qx "korvane: $lost to the copy already running: it did not answer in time" \
    "$E2E_TMP/stopped.log" || e2e_fail "standard error does not say what was lost: $(cat "$E2E_TMP/stopped.log")"
e2e_key "$notice" Return || e2e_fail "could not type Return"
e2e_wait_exit "$stopped"
[ "$E2E_CODE" = 3 ] || e2e_fail "the start whose names were lost ended with $E2E_CODE, not 3"
kill -CONT "$last"
e2e_pass "names a stopped copy cannot take are counted as lost, and the exit code says so"

close after-kill "$last_window" "$last"

# --- --digest on a first start and on a later one: the first start's file is digested in
# SHA-256 and saves as sha256sum writes it, the Save dialog giving a bare name .sha256; the later
# start's file joins in BLAKE2b, and the two save as tagged lines that cksum -c checks.
digest_dir=$E2E_TMP/digest
mkdir -p "$digest_dir"
cp "$E2E_PROGRAM" "$digest_dir/$base"
printf 'a\n' >"$digest_dir/a.txt"
printf 'b\n' >"$digest_dir/b.txt"
as_first digest-first "$digest_dir/$base" --digest SHA256 "$digest_dir/a.txt"
digest_pid=$E2E_PID digest_window=$E2E_WINDOW
# saved_as NAME EXPECTED: saves the rows under NAME typed bare in the Save dialog, and says
# whether the file the dialog made, NAME with the dialog's extension, holds EXPECTED.
saved_as() {
    attempt=$((attempt + 1))
    rm -f "$digest_dir/$1"*
    e2e_click "$digest_window" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
    e2e_wait_window "$digest_pid" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
    e2e_type_into "$E2E_WINDOW" "$digest_dir/$1" || e2e_fail "could not type into the Save dialog"
    e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$digest_pid" 'Save MD5 Value' ||
        e2e_fail "the Save dialog stayed"
    sleep 1
    [ "$(cat "$digest_dir/$1".* 2>/dev/null)" = "$2" ]
}
attempt=0
expected=$(cd "$digest_dir" && sha256sum a.txt)
e2e_until 60 saved_as one "$expected" ||
    e2e_fail "the first start's row did not save as sha256sum writes it: $(ls "$digest_dir")"
[ -f "$digest_dir/one.sha256" ] || e2e_fail "a bare name did not get .sha256: $(ls "$digest_dir")"
(cd "$digest_dir" && sha256sum -c one.sha256 >/dev/null) || e2e_fail "sha256sum -c one.sha256 failed"
code=0
(cd "$digest_dir" && timeout 60 "./$base" --digest blake2b b.txt) >"$E2E_TMP/digest-later.log" 2>&1 ||
    code=$?
[ "$code" = 0 ] || e2e_fail "the later start with --digest ended with $code: $(cat "$E2E_TMP/digest-later.log")"
expected=$(cd "$digest_dir" && cksum -a sha256 a.txt && cksum -a blake2b b.txt)
e2e_until 60 saved_as two "$expected" ||
    e2e_fail "the two rows did not save as tagged lines: $(cat "$digest_dir"/two.* 2>&1)"
(cd "$digest_dir" && cksum -c two.md5 >/dev/null) || e2e_fail "cksum -c two.md5 failed"
close digest-first "$digest_window" "$digest_pid"
e2e_pass "--digest holds for a first start and for the names a later start hands over"

# Without a runtime folder the lock stays out of the shared temporary folder: what another
# user made there under the name of the per-user folder once used does not switch the guard
# off. Giving a folder to another user needs root.
if [ "$(id -u)" = 0 ]; then
    unset XDG_RUNTIME_DIR
    e2e_private_home
    planted=$TMPDIR/korvane-0
    mkdir -m 0777 "$planted"
    chown 65534:65534 "$planted"
    as_first hostile-first "$E2E_PROGRAM"
    hostile=$E2E_PID hostile_window=$E2E_WINDOW
    as_second hostile-second "$E2E_PROGRAM"
    close hostile-first "$hostile_window" "$hostile"
    e2e_pass "a folder another user made in the temporary folder leaves the guard on"
else
    echo "skipped: a folder of another user's in the temporary folder (needs root)"
fi
