#!/usr/bin/env bash
# Files named on the command line reach the checklist as a drop of those files: on the first
# start once the window is up, and on a later start through the copy that already runs, which
# takes them even in the middle of a batch while the later start ends with 0 and shows nothing.
# A later start without names still shows the notice; one whose names the running copy cannot
# take in time shows it too, saying so, and ends with 3. A copy killed with kill -9 leaves nothing that stops the next one.
# The rows are read back through Save and compared with md5sum's list.
#
# usage: open_with.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

readonly CAPTION='注意'

# start_first NAME [ARGS...]: a first copy with its main window up, started in the current
# folder; its pid in FIRST, the window in MAIN.
start_first() {
    local name=$1
    shift
    e2e_start_main "$name" "$E2E_PROGRAM" "$@"
    FIRST=$E2E_PID
}

# hand_over NAME ARGS...: a later start that must hand its names over and end with 0 by
# itself; a notice would wait for OK, so the start would not end.
hand_over() {
    local name=$1
    shift
    e2e_start "$name" "$E2E_PROGRAM" "$@"
    local pid=$E2E_PID
    e2e_wait_exit "$pid"
    [ "$E2E_CODE" = 0 ] ||
        e2e_fail "$name: ended with $E2E_CODE, not 0 by itself: $(cat "$E2E_TMP/$name.log")"
}

# noticed NAME ARGS...: a later start that must show the notice and, after OK, end with 0
# without names, or with 3 when names it was given were not passed on (the running copy may
# be given its whole patience first).
noticed() {
    local name=$1 code=0
    shift
    [ $# = 0 ] || code=3
    e2e_start "$name" "$E2E_PROGRAM" "$@"
    local pid=$E2E_PID
    if ! e2e_until 60 e2e_wait_window "$pid" "^$CAPTION\$"; then
        e2e_describe "$pid"
        e2e_fail "$name: no notice came up; $E2E_DESCRIPTION"
    fi
    e2e_key "$E2E_WINDOW" Return || e2e_fail "$name: could not type Return"
    e2e_wait_exit "$pid"
    [ "$E2E_CODE" = $code ] || e2e_fail "$name: ended with $E2E_CODE after OK, not $code"
}

# idle: the first copy holds no file of the test's folder open.
idle() { e2e_idle "$FIRST" "$files"; }

# reading_middle: the first copy reads the batch early on: the first of its files that it
# holds open is one of m02 to m06 (the window may hold a few files ahead of the row it shows);
# its name goes into READING.
reading_middle() {
    local fd target name first=""
    for fd in /proc/"$FIRST"/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        case "$target" in "$files"/m[01][0-9]) ;; *) continue ;; esac
        name=$(basename -- "$target")
        if [ -z "$first" ] || [[ "$name" < "$first" ]]; then first=$name; fi
    done
    case "$first" in m0[2-6]) READING=$first ;; *) return 1 ;; esac
}

# save_rows FILE [SECONDS]: the first copy's rows saved into FILE through the Save dialog once
# its batch has ended, which may take SECONDS.
save_rows() {
    e2e_until "${2:-$E2E_PATIENCE}" idle || e2e_fail "the batch did not end"
    e2e_click "$MAIN" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
    e2e_wait_window "$FIRST" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
    e2e_type_into "$E2E_WINDOW" "$1" || e2e_fail "could not type into the Save dialog"
    e2e_until "$E2E_PATIENCE" test -s "$1.md5" || e2e_fail "no $1.md5 was written"
}

# md5sum_list NAME...: md5sum's lines for the names under the test's folder, as Save writes
# them in a list saved there: the path from that folder, and CR LF.
md5sum_list() {
    (cd "$files" && md5sum -- "$@") | sed 's/$/\r/'
}

# expect_rows FILE NAME...: the saved FILE.md5 holds md5sum's lines for NAMEs, in that order.
expect_rows() {
    local saved=$1.md5
    shift
    md5sum_list "$@" >"$E2E_TMP/expected"
    cmp -s "$E2E_TMP/expected" "$saved" || e2e_fail "the rows are not md5sum's:" \
        "$(diff <(od -c "$E2E_TMP/expected") <(od -c "$saved") | head -20)"
}

close_first() {
    e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
    e2e_wait_exit "$FIRST"
    [ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"
}

e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir -p "$files/other" "$files/folder"
for name in a.txt b.txt -platform other/c.txt "other/d e.txt" x.txt y.txt z.txt k.txt; do
    printf '%s' "content of $name" >"$files/$name"
done
latin1=$(printf 'caf\351 cr\350me.bin') # not UTF-8
printf 'latin-1 name' >"$files/$latin1"

# --- Names on the first start, relative and absolute; "-platform" is a file here, and would
# be an instruction if Qt were given the arguments; the folder is refused as a drop refuses it.
cd "$files" || e2e_fail "cannot enter $files"
start_first first -platform b.txt "$latin1" folder "$files/a.txt"
e2e_pass "the first start with names comes up"

# --- A later start from another folder: its relative names are its own folder's.
cd "$files/other" || e2e_fail "cannot enter $files/other"
hand_over second c.txt "d e.txt"
e2e_running "$FIRST" || e2e_fail "the first copy ended"
e2e_pass "a later start with names hands them over and ends with 0"
save_rows "$files/sums"
expect_rows "$files/sums" -platform b.txt "$latin1" a.txt other/c.txt "other/d e.txt"
e2e_pass "the rows match md5sum: the first start's names, then the later start's"

# --- A later start without names is told, as before.
noticed bare
e2e_pass "a later start without names shows the notice and ends with 0 after OK"

# --- The running copy cannot answer (stopped): after a while the notice says the names were
# not passed on, and they are not taken behind the user's back once it runs again.
kill -STOP "$FIRST"
noticed stopped "$files/z.txt"
kill -CONT "$FIRST"
save_rows "$files/after-stop"
expect_rows "$files/after-stop" -platform b.txt "$latin1" a.txt other/c.txt "other/d e.txt"
e2e_pass "a copy that cannot answer gets the notice shown instead, and not the names"
close_first

# --- In the middle of a batch: the names come in as a drop made at that moment would.
batch=()
for i in $(seq -w 1 12); do
    truncate -s 64M "$files/m$i"
    printf '%s' "$i" | dd of="$files/m$i" conv=notrunc status=none
    batch+=("m$i")
done
cd "$files" || e2e_fail "cannot enter $files"
start_first batch "${batch[@]}"
e2e_until "$E2E_PATIENCE" reading_middle || e2e_fail "the batch was never seen in its middle"
hand_over during "$files/x.txt" "$files/y.txt"
e2e_running "$FIRST" || e2e_fail "the first copy ended"
save_rows "$files/batch" $((E2E_PATIENCE * 6))
# x.txt and y.txt together and in order, within the batch (neither before its first row nor
# queued behind its last), and the batch's own rows in their order. Where exactly within it is
# the window's tests' to say: files read ahead of their turn are open too, so which row the
# window showed when the names came cannot be told from the open files.
grep -v -e ' x.txt' -e ' y.txt' "$files/batch.md5" >"$E2E_TMP/outer"
md5sum_list "${batch[@]}" | cmp -s - "$E2E_TMP/outer" ||
    e2e_fail "the batch's rows are not md5sum's: $(cat "$files/batch.md5")"
md5sum_list x.txt y.txt >"$E2E_TMP/inner"
grep -A1 ' x.txt' "$files/batch.md5" | cmp -s "$E2E_TMP/inner" - ||
    e2e_fail "x.txt and y.txt are not together with md5sum's digests: $(cat "$files/batch.md5")"
x_line=$(grep -n ' x.txt' "$files/batch.md5" | cut -d: -f1)
first_line=$(grep -n ' m01' "$files/batch.md5" | cut -d: -f1)
last_line=$(grep -n ' m12' "$files/batch.md5" | cut -d: -f1)
[ "$x_line" -gt "$first_line" ] && [ "$x_line" -lt "$last_line" ] ||
    e2e_fail "x.txt is not within the batch read from $READING on: $(cat "$files/batch.md5")"
e2e_pass "names handed over in the middle of a batch come in as a drop at that moment"

# --- A copy killed with kill -9 leaves its socket; the next first copy takes over the name.
kill -KILL "$FIRST"
e2e_wait_exit "$FIRST"
start_first after-kill
hand_over after-kill-second "$files/k.txt"
save_rows "$files/after-kill"
expect_rows "$files/after-kill" k.txt
e2e_pass "after kill -9 the next copy takes names again"
close_first
