#!/usr/bin/env bash
# Checking lists with the real program, read back over the accessibility bus as a screen reader
# reads it: a list saved by Korvane checks All Passed; after one file changed and one removed,
# the same list gives "Failed 1, Unread 1" with the changed file's row selected, through the
# command line of the file manager's entry for lists; and a later start with --check hands its
# list to the copy that runs, which checks it (an older copy would refuse it).
#
# usage: check_list.sh PROGRAM A11Y-READER CHECK-DESKTOP-ENTRY
# Run on a private session bus (dbus-run-session), where the accessibility bus starts on demand.
# The reader runs on Debian's own python3, which python3-pyatspi serves.
E2E_PROGRAM=$1
readonly READER=$2 ENTRY=$3
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"
# shellcheck source=a11y.sh
source "$(dirname "$0")/a11y.sh"

# save_rows PID WINDOW FILE: the rows saved into FILE.md5 through the Save dialog once the
# copy holds no file of the folder open.
save_rows() {
    e2e_until "$E2E_PATIENCE" e2e_idle "$1" "$files" || e2e_fail "the batch did not end"
    e2e_click "$2" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
    e2e_wait_window "$1" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
    e2e_type_into "$E2E_WINDOW" "$3" || e2e_fail "could not type into the Save dialog"
    e2e_until "$E2E_PATIENCE" test -s "$3.md5" || e2e_fail "no $3.md5 was written"
}

# The entry's command line as a file manager runs it for one list: the program for its name,
# the list for %F.
entry_command() {
    local exec_line word
    exec_line=$(sed -n 's/^Exec=//p' "$ENTRY")
    ENTRY_COMMAND=()
    for word in $exec_line; do
        case "$word" in
        korvane) ENTRY_COMMAND+=("$E2E_PROGRAM") ;;
        %F) ENTRY_COMMAND+=("$1") ;;
        *) ENTRY_COMMAND+=("$word") ;;
        esac
    done
}

e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir -p "$files"
latin1=$(printf 'caf\351.bin') # not UTF-8
for name in a.txt "b c.txt" "$latin1" d.txt; do
    printf '%s' "content of $name" >"$files/$name"
done
cd "$files" || e2e_fail "cannot enter $files"

# --- A list saved by Korvane checks All Passed.
e2e_start_main maker "$E2E_PROGRAM" a.txt "b c.txt" "$latin1" d.txt
maker=$E2E_PID
save_rows "$maker" "$MAIN" "$files/sums"
e2e_close_main "$maker"
e2e_start_main checker "$E2E_PROGRAM" --check "$files/sums.md5"
checker=$E2E_PID
expect_window "$checker" "a list Korvane saved" \
    "label Checked 4 Files" "label All Passed" "label Sum is 4 Files" "rows 4"
grep -q '^selected' "$E2E_TMP/window.txt" && e2e_fail "a row is selected after All Passed"
e2e_pass "a list saved by Korvane checks All Passed"
e2e_close_main "$checker"

# --- One file changed and one removed, checked through the entry for lists.
printf 'changed' >"$files/b c.txt"
rm -- "$files/$latin1"
entry_command "$files/sums.md5"
e2e_start_main entry "${ENTRY_COMMAND[@]}"
checker=$E2E_PID
expect_window "$checker" "a changed and a removed file" \
    "label Checked 4 Files" "label Failed 1, Unread 1" "rows 4" "selected 1" \
    "cell 1 2 Failed | Failed, expected $(printf '%s' 'content of b c.txt' | md5sum | cut -c1-32)"
e2e_pass "the entry's command line checks the list: Failed 1, Unread 1, the changed file selected"

# --- A later start with --check hands its list to the copy that runs and ends with 0.
e2e_start later "$E2E_PROGRAM" --check sums.md5
later=$E2E_PID
e2e_wait_exit "$later"
[ "$E2E_CODE" = 0 ] || e2e_fail "the later start ended with $E2E_CODE: $(cat "$E2E_TMP/later.log")"
expect_window "$checker" "a list handed to the running copy" \
    "label Checked 4 Files" "label Failed 1, Unread 1" "label Sum is 8 Files" "rows 8" \
    "selected 5" "cell 5 2 Failed | Failed, expected $(printf '%s' 'content of b c.txt' | md5sum | cut -c1-32)"
e2e_pass "a later start's --check is checked by the running copy, its first failure selected"
e2e_close_main "$checker"
