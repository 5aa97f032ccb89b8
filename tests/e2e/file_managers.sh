#!/usr/bin/env bash
# The file managers' items reach the right batch: the command line of every KDE service menu,
# Nemo action and Caja action, as installed, is run with a selection of its kind against a running copy (the
# Files extension runs the same three command lines; packaging.file_managers pins them down).
# Files come in as one digest batch, a folder as a walk of every file below it, a list as a
# check of the files it names. The rows are read back through Save, in the folder above them,
# and compared with md5sum's lines for the same files.
#
# usage: file_managers.sh PROGRAM ITEMS-FOLDER
E2E_PROGRAM=$1
ITEMS=$2
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"

# exec_line FILE: the command line of the one item in FILE.
exec_line() { sed -n 's/^Exec=//p' "$1"; }

# run_item FILE PATH...: the item's command line with the program for "korvane" and the PATHs
# for %F, run as a later start that must hand its names over and end with 0 by itself.
run_item() {
    local file=$1 word
    shift
    local argv=()
    for word in $(exec_line "$file"); do
        case "$word" in
        korvane) argv+=("$E2E_PROGRAM") ;;
        %F) argv+=("$@") ;;
        *) argv+=("$word") ;;
        esac
    done
    [ "${argv[0]}" = "$E2E_PROGRAM" ] || e2e_fail "$file: the command does not start korvane"
    e2e_start "$(basename -- "$file")" "${argv[@]}"
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_CODE" = 0 ] || e2e_fail "$file: the later start ended with $E2E_CODE"
}

idle() { e2e_idle "$FIRST" "$files"; }

e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir -p "$files/tree/sub dir/deeper" "$files/tree/-odd"
for name in a.txt "b c.txt" listed.txt "tree/top.txt" "tree/sub dir/x.txt" \
    "tree/sub dir/deeper/y" "tree/-odd/.hidden" "tree/-odd/$(printf 'caf\351')"; do
    printf '%s' "content of $name" >"$files/$name"
done
ln -s .. "$files/tree/sub dir/deeper/loop"
(cd "$files" && md5sum listed.txt) >"$files/sums.md5"

e2e_start_main first "$E2E_PROGRAM"
FIRST=$E2E_PID
expected=()
# item KIND: the file of the current file manager's item of that kind.
# shellcheck disable=SC2059 # the manager's pattern is the format
item() { printf "$ITEMS/$manager" "$1"; }
# Each file manager's three items: the KDE service menus, the Nemo actions, Caja's actions.
for manager in korvane-%s.desktop korvane-%s.nemo_action caja/korvane-%s.desktop; do
    run_item "$(item digest)" "$files/a.txt" "$files/b c.txt"
    run_item "$(item digest-folder)" "$files/tree"
    run_item "$(item check)" "$files/sums.md5"
    mapfile -t walked < <(cd "$files" && find tree -type f | LC_ALL=C sort)
    expected+=(a.txt "b c.txt" "${walked[@]}" listed.txt)
    e2e_pass "the $(item "*") items hand their names over"
done

sleep 1
e2e_until $((E2E_PATIENCE * 2)) idle || e2e_fail "the batches did not end"
e2e_click "$MAIN" $SAVE_X $SAVE_Y || e2e_fail "could not click Save"
e2e_wait_window "$FIRST" '^Save MD5 Value$' || e2e_fail "no Save dialog came up"
e2e_type_into "$E2E_WINDOW" "$files/all" || e2e_fail "could not type into the Save dialog"
e2e_until "$E2E_PATIENCE" test -s "$files/all.md5" || e2e_fail "no all.md5 was written"
(cd "$files" && md5sum -- "${expected[@]}") | sed 's/$/\r/' >"$E2E_TMP/expected"
cmp -s "$E2E_TMP/expected" "$files/all.md5" || e2e_fail "the rows are not md5sum's:" \
    "$(diff <(cat -A "$E2E_TMP/expected") <(cat -A "$files/all.md5") | head -20)"
e2e_pass "each item reached its batch: files digested, the folder walked, the list checked"
(cd "$files" && md5sum -c --quiet all.md5) || e2e_fail "md5sum -c fails on the saved list"
e2e_pass "the list saved above the folder checks with md5sum -c from there"
