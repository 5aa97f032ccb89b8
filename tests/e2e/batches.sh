#!/usr/bin/env bash
# Files into the checklist as a user puts them there: picked in the Open dialog by typing their
# names, and dragged from another program and dropped on the window. The rows are read back
# through Save and compared with md5sum's list. Then the program is ended in the middle of a
# batch, by the close button and by "Exit" from the popup menu: it ends at once, with 0,
# without reading the batch's later files.
#
# usage: batches.sh PROGRAM DRAG-SOURCE
E2E_PROGRAM=$1
DRAG_SOURCE=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"


# start_program: a copy with its main window up; its pid in PROGRAM, the window in MAIN.
start_program() {
    e2e_start_main korvane "$E2E_PROGRAM"
    PROGRAM=$E2E_PID
}

# drop_on_list PATH...: drags PATHs from the drag source onto the checklist.
drop_on_list() { e2e_drop "$DRAG_SOURCE" $((MAIN_X + LIST_X)) $((MAIN_Y + LIST_Y)) "$@"; }

e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir "$files"

# --- The Open dialog, then a drop, then Save.
printf 'bravo' >"$files/b.txt"
printf 'alpha' >"$files/A.txt"
printf 'charlie' >"$files/c.txt"
printf 'zulu' >"$files/z.txt"
latin1=$(printf 'caf\351 cr\350me.bin') # not UTF-8
printf 'latin-1 name' >"$files/$latin1"
long=$(printf 'long-%.0s' {1..40}).txt # 205 bytes: the path is far past 127
printf 'long name' >"$files/$long"
mkdir "$files/folder"

start_program
e2e_click "$MAIN" $OPEN_X $OPEN_Y || e2e_fail "could not click Open"
e2e_wait_window "$PROGRAM" '^Open Files$' || e2e_fail "no Open dialog came up"
dialog=$E2E_WINDOW
# Into the folder by its name, then three of its names in no sorted order.
e2e_type_into "$dialog" "$files" || e2e_fail "could not type the folder into the Open dialog"
sleep 0.5
e2e_type_into "$dialog" '"b.txt" "A.txt" "c.txt"' || e2e_fail "could not type the names"
e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$PROGRAM" 'Open Files' ||
    e2e_fail "the Open dialog did not take the three files"
e2e_until "$E2E_PATIENCE" e2e_idle "$PROGRAM" "$files" || e2e_fail "the open batch did not end"
e2e_pass "three files opened"

drop_on_list "$files/z.txt" "$files/folder" "$files/$latin1" "$files/$long" "$files/A.txt"
e2e_until "$E2E_PATIENCE" e2e_idle "$PROGRAM" "$files" || e2e_fail "the drop batch did not end"
e2e_pass "five names dropped"

e2e_click "$MAIN" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
e2e_wait_window "$PROGRAM" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
e2e_type_into "$E2E_WINDOW" "$files/sums" || e2e_fail "could not type into the Save dialog"
e2e_until "$E2E_PATIENCE" test -s "$files/sums.md5" || e2e_fail "no sums.md5 was written"

# The open batch sorted without regard to case; the drop kept the dragged order; the folder
# has a row without digest, which Save leaves out.
(cd "$files" && md5sum A.txt b.txt c.txt z.txt "$latin1" "$long" A.txt) |
    sed 's/$/\r/' >"$E2E_TMP/expected"
cmp "$E2E_TMP/expected" "$files/sums.md5" ||
    e2e_fail "the rows are not md5sum's: $(diff <(od -c "$E2E_TMP/expected") <(od -c "$files/sums.md5") | head -20)"
e2e_pass "the rows match md5sum: opened names sorted, dropped names whole and in order"
e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close"
e2e_wait_exit "$PROGRAM"
[ "$E2E_CODE" = 0 ] || e2e_fail "the close button ended the program with $E2E_CODE"

# --- Ended in the middle of a drop. A big file holds the batch while the user ends the
# program; the end is handled when the next file is opened, and the file after that is
# never read, which its access time tells.
big=$files/big.bin
truncate -s 400M "$big"
after=$files/after.bin
truncate -s 400M "$after"
printf 'x' >"$files/between.txt"
batch=()
for i in $(seq 1 20); do
    printf '%s' "$i" >"$files/small-$i"
    batch+=("$files/small-$i")
done
batch+=("$big" "$files/between.txt" "$after" "${batch[@]}")

# touch_back FILE: puts FILE's access time two days back, so that the next read moves it.
touch_back() { touch -a -d '2 days ago' "$1"; }
atime() { stat -c %X "$1"; }
touch_back "$after"
before=$(atime "$after")
cat "$after" >/dev/null
atime_works=1
[ "$(atime "$after")" != "$before" ] || atime_works=0

# end_mid_batch HOW: drops the batch, ends the program HOW while the big file is read, and
# checks how it ended.
end_mid_batch() {
    start_program
    touch_back "$after"
    before=$(atime "$after")
    drop_on_list "${batch[@]}"
    e2e_until "$E2E_PATIENCE" e2e_holds_open "$PROGRAM" "$big" || e2e_fail "$1: the big file was never read"
    case $1 in
    close) e2e_click "$MAIN" $CLOSE_X $CLOSE_Y || e2e_fail "could not click close" ;;
    exit)
        timeout 10 xdotool mousemove --window "$MAIN" $LIST_X $LIST_Y click 3 ||
            e2e_fail "could not right-click the list"
        e2e_until "$E2E_PATIENCE" e2e_more_windows_than "$PROGRAM" 1 || e2e_fail "no popup menu came up"
        timeout 10 xdotool key --clearmodifiers Up Return || e2e_fail "could not pick Exit"
        ;;
    esac
    e2e_wait_exit "$PROGRAM"
    [ "$E2E_CODE" = 0 ] || e2e_fail "$1 in the middle of a batch ended the program with $E2E_CODE"
    if [ "$atime_works" = 1 ] && [ "$(atime "$after")" != "$before" ]; then
        e2e_fail "$1: the batch went on reading after the program was told to end"
    fi
    e2e_pass "$1 in the middle of a batch ends the program with 0"
}
end_mid_batch close
end_mid_batch exit
[ "$atime_works" = 1 ] || echo "note: access times are not kept here; later reads went unchecked"
