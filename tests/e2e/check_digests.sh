#!/usr/bin/env bash
# What downloads publish, checked by the real program and read back over the accessibility bus
# as a screen reader reads it: a clear-signed CHECKSUM of tagged SHA-256 lines (the signature is
# made up: it is not verified), a bare digest in NAME.sha256 beside NAME, a list with one cut
# line, and a "sha256:" digest pasted from the clipboard against rows digested in MD5.
#
# usage: check_digests.sh PROGRAM A11Y-READER CLIPBOARD-OWNER
# Run on a private session bus (dbus-run-session), where the accessibility bus starts on demand.
# The reader runs on Debian's own python3, which python3-pyatspi serves.
E2E_PROGRAM=$1
readonly READER=$2 OWNER=$3
# shellcheck source=harness.sh
source "$(dirname "$0")/harness.sh"
# shellcheck source=a11y.sh
source "$(dirname "$0")/a11y.sh"

# shown_cell ROW COLUMN: the name of that cell of a selected row in the last reading.
shown_cell() {
    sed -n "s/^cell $1 $2 \([^|]*\) | .*/\1/p" "$E2E_TMP/window.txt"
}

# expect_cell ROW COLUMN TEXT WHAT: the last reading shows TEXT in that cell of a selected row.
expect_cell() {
    [ "$(shown_cell "$1" "$2")" = "$3" ] ||
        e2e_fail "$4: cell $1 $2 reads \"$(shown_cell "$1" "$2")\", not \"$3\""
}

sha256() { sha256sum "$1" | cut -c1-64; }

# hand_over LIST: a later start with --check hands LIST to the copy that runs.
hand_over() {
    e2e_start later "$E2E_PROGRAM" --check "$1"
    e2e_wait_exit "$E2E_PID"
    [ "$E2E_CODE" = 0 ] || e2e_fail "the later start ended with $E2E_CODE: $(cat "$E2E_TMP/later.log")"
}

e2e_start_display
e2e_private_home
files=$E2E_TMP/files
mkdir -p "$files"
cd "$files" || e2e_fail "cannot enter $files"
printf 'the workstation image' >Fedora-Workstation-Live-x86_64-41-1.4.iso
printf 'the server image' >Fedora-Server-dvd-x86_64-41-1.4.iso
printf 'a toolchain' >go1.23.4.linux-amd64.tar.gz
printf 'one' >one.bin
printf 'two' >two.bin

# --- A Fedora-style CHECKSUM: tagged SHA-256 lines inside a clear-signed message, one of the
# images changed since.
workstation=Fedora-Workstation-Live-x86_64-41-1.4.iso
server=Fedora-Server-dvd-x86_64-41-1.4.iso
listed_server=$(printf 'the server image as published' | sha256sum | cut -c1-64)
cat >Fedora-41-1.4-x86_64-CHECKSUM <<EOF
-----BEGIN PGP SIGNED MESSAGE-----
Hash: SHA256

# $workstation: $(stat -c %s "$workstation") bytes
SHA256 ($workstation) = $(sha256 "$workstation")
# $server: $(stat -c %s "$server") bytes
SHA256 ($server) = $listed_server
-----BEGIN PGP SIGNATURE-----

iQIzBAEBCAAdFiEEbm90IGEgcmVhbCBzaWduYXR1cmUgYXQgYWxsAAoJEG5vdCBy
=Zm9v
-----END PGP SIGNATURE-----
EOF
e2e_start_main checker "$E2E_PROGRAM" --check "$files/Fedora-41-1.4-x86_64-CHECKSUM"
checker=$E2E_PID
expect_window "$checker" "a clear-signed CHECKSUM" \
    "label Checked 2 Files" "label Failed 1, Unread 0" "rows 2" "selected 1"
expect_cell 1 0 "$files/$server" "the changed image"
expect_cell 1 1 "$(sha256 "$server")" "the changed image"
expect_cell 1 2 Failed "the changed image"
grep -qF "expected $listed_server" "$E2E_TMP/window.txt" ||
    e2e_fail "the changed image's row does not tell the listed digest: $(cat "$E2E_TMP/window.txt")"
e2e_pass "a clear-signed CHECKSUM is checked in SHA-256, its changed image Failed"

# --- A bare digest beside its file, as Go publishes it.
sha256 go1.23.4.linux-amd64.tar.gz >go1.23.4.linux-amd64.tar.gz.sha256
hand_over go1.23.4.linux-amd64.tar.gz.sha256
expect_window "$checker" "a bare digest" \
    "label Checked 1 Files" "label All Passed" "label Sum is 3 Files" "rows 3"
printf 'a changed toolchain' >go1.23.4.linux-amd64.tar.gz
hand_over go1.23.4.linux-amd64.tar.gz.sha256
expect_window "$checker" "a bare digest whose file changed" \
    "label Checked 1 Files" "label Failed 1, Unread 0" "rows 4" "selected 3"
expect_cell 3 0 "$files/go1.23.4.linux-amd64.tar.gz" "a bare digest whose file changed"
expect_cell 3 1 "$(sha256 go1.23.4.linux-amd64.tar.gz)" "a bare digest whose file changed"
e2e_pass "NAME.sha256 holding a bare digest checks NAME beside it"

# --- A list with a cut line never ends All Passed.
{
    sha256sum one.bin
    sha256sum two.bin | cut -c1-63,65-
} >SHA256SUMS
hand_over SHA256SUMS
expect_window "$checker" "a list with a cut line" \
    "label Checked 1 Files" "label Failed 0, Unread 0, Skipped 1" "rows 5"
e2e_pass "a list with one cut line ends \"Failed 0, Unread 0, Skipped 1\""
e2e_close_main "$checker"

# --- A digest pasted from a release page, in SHA-256, against the selected row digested in MD5:
# its file is read again in SHA-256 and passes.
e2e_start_main paster "$E2E_PROGRAM" "$files/one.bin" "$files/two.bin"
paster=$E2E_PID
expect_window "$paster" "two files digested" "label Sum is 2 Files" "label Completed" "rows 2"
e2e_start owner "$OWNER" "  sha256:$(sha256 two.bin)"
owner=$E2E_PID
e2e_until "$E2E_PATIENCE" grep -qx owns "$E2E_TMP/owner.log" ||
    e2e_fail "the clipboard owner did not take the clipboard: $(cat "$E2E_TMP/owner.log")"
# The second row selected from the keyboard, the popup menu opened with the Menu key, and its
# sixth item picked: with a row selected every item above it is enabled.
e2e_click "$MAIN" $LIST_X $LIST_Y || e2e_fail "could not click the list"
timeout 10 xdotool key --clearmodifiers ctrl+End || e2e_fail "could not select the last row"
expect_window "$paster" "the second row selected" "selected 1"
timeout 10 xdotool key --clearmodifiers Menu || e2e_fail "could not press the Menu key"
e2e_until "$E2E_PATIENCE" e2e_more_windows_than "$paster" 1 || e2e_fail "no popup menu came up"
timeout 10 xdotool key --clearmodifiers Down Down Down Down Down Down Return ||
    e2e_fail "could not pick Check Clipboard"
expect_window "$paster" "a pasted sha256: digest" \
    "label Checked 1 Files" "label All Passed" "rows 2" "selected 1"
expect_cell 1 0 "$files/two.bin" "the pasted digest's row"
expect_cell 1 1 "$(sha256 two.bin)" "the pasted digest's row"
expect_cell 1 2 Passed "the pasted digest's row"
e2e_pass "a pasted sha256: digest reads the MD5 row's file again in SHA-256 and passes it"
e2e_close_main "$paster"
kill "$owner"
wait "$owner" 2>/dev/null || true
