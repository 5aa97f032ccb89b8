#!/usr/bin/env bash
# Saving the checklist as a user does: files picked in the Open dialog, Save clicked, a path
# typed into the Save dialog and accepted. The file written is md5sum's own list of the same
# files with CR LF line ends. Then "Exit" from the checklist's popup menu ends the program
# with 0, unsaved rows or not.
#
# usage: save_list.sh PROGRAM
E2E_PROGRAM=$1
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"


e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir "$files"
printf 'b' >"$files/b.txt"
printf 'message digest' >"$files/A list entry.txt"
printf '' >"$files/empty"

e2e_start_main korvane "$E2E_PROGRAM"
program=$E2E_PID
main=$MAIN

e2e_click "$main" $OPEN_X $OPEN_Y || e2e_fail "could not click Open"
e2e_wait_window "$program" '^Open Files$' || e2e_fail "no Open dialog came up"
e2e_type_into "$E2E_WINDOW" "\"$files/b.txt\" \"$files/A list entry.txt\" \"$files/empty\"" ||
    e2e_fail "could not type into the Open dialog"
e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$program" 'Open Files' ||
    e2e_fail "the Open dialog did not take the three files"
# Three small files are digested at once; the pause keeps the Save click out of the batch.
sleep 1
e2e_pass "three files opened"

e2e_click "$main" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
e2e_wait_window "$program" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
e2e_type_into "$E2E_WINDOW" "$files/sums" || e2e_fail "could not type into the Save dialog"
e2e_until "$E2E_PATIENCE" test -s "$files/sums.md5" || e2e_fail "no sums.md5 was written"
e2e_until "$E2E_PATIENCE" e2e_dialog_closed "$program" 'Save MD5 Value' ||
    e2e_fail "the Save dialog stayed open"

# The Open dialog's batch sorts without regard to case: "A list entry.txt" comes first.
(cd "$files" && md5sum "A list entry.txt" b.txt empty) | sed 's/$/\r/' >"$E2E_TMP/expected"
cmp "$E2E_TMP/expected" "$files/sums.md5" ||
    e2e_fail "sums.md5 is not md5sum's list: $(od -c "$files/sums.md5" | head -20)"
(cd "$files" && md5sum -c --quiet sums.md5) || e2e_fail "md5sum -c does not accept sums.md5"
e2e_pass "Save wrote md5sum's list with CR LF"

# The menu comes up at the right click; Up from no item is its last item, Exit.
timeout 10 xdotool windowraise "$main" &&
    timeout 10 xdotool mousemove --window "$main" $LIST_X $LIST_Y click 3 ||
    e2e_fail "could not right-click the list"
e2e_until "$E2E_PATIENCE" e2e_more_windows_than "$program" 1 ||
    e2e_fail "no popup menu came up"
timeout 10 xdotool key --clearmodifiers Up Return || e2e_fail "could not pick Exit"
e2e_wait_exit "$program"
[ "$E2E_CODE" = 0 ] || e2e_fail "Exit ended the program with $E2E_CODE, not 0"
e2e_pass "Exit from the popup menu ends the program with 0"
