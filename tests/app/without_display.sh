#!/usr/bin/env bash
# The program's answers to its command line that need no window: --help and --version print
# and end with 0 where no display exists, an argument that cannot be a file is refused with one
# line on standard error and code 2, and a full standard output is an error.
#
# usage: without_display.sh PROGRAM VERSION
set -euo pipefail
program=$(realpath "$1")
version=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korvane-args.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
case_failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
    case_failed=1
}

# run ARGS...: runs the program in $tmp with no display at all and X11 asked for, so that a Qt
# application made before the answer would end the process; sets code, out and err.
run() {
    code=0
    (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$tmp" \
        timeout 30 "$program" "$@" >"$tmp/out" 2>"$tmp/err") || code=$?
    out=$(cat "$tmp/out")
    err=$(cat "$tmp/err")
}

# expect WHAT CODE OUT ERR ARGS...: OUT and ERR are the whole outputs expected, or a pattern
# when they start with "~".
expect() {
    local what=$1 want_code=$2 want_out=$3 want_err=$4
    shift 4
    case_failed=0
    run "$@"
    [ "$code" = "$want_code" ] || fail "$what: ended with $code, not $want_code; stderr: $err"
    if [ "${want_out#\~}" != "$want_out" ]; then
        [[ $out =~ ${want_out#\~} ]] || fail "$what: standard output was: $out"
    else
        [ "$out" = "$want_out" ] || fail "$what: standard output was: $out"
    fi
    [ "$err" = "$want_err" ] || fail "$what: standard error was: $err"
    [ "$case_failed" = 1 ] || echo "ok: $what"
}

usage='~^Usage: korvane \[--digest ALGORITHM\] \[--\] \[FILE\]\.\.\.'
expect "--version" 0 "korvane $version" "" --version
expect "--help" 0 "$usage" "" --help
expect "--help after names" 0 "$usage" "" a.iso --help
unknown="korvane: unknown option '%s'; try 'korvane --help'"
# shellcheck disable=SC2059
expect "an unknown option" 2 "" "$(printf "$unknown" --bogus)" --bogus
# shellcheck disable=SC2059
expect "an unknown option after names" 2 "" "$(printf "$unknown" -v)" a.iso -v
expect "an empty argument" 2 "" "korvane: an empty argument names no file" ""
expect "--check without a list" 2 "" \
    "korvane: --check needs a list to check; try 'korvane --help'" --check
expect "--help tells of --check" 0 '~  -c, --check      the names are digest lists to check' "" --help
expect "--help tells of --recursive" 0 '~  -r, --recursive  the names are folders whose every file is digested' "" --help
expect "--recursive without a folder" 2 "" \
    "korvane: --recursive needs a folder; try 'korvane --help'" -r
# Refused before anything needs a display: no window, no copy running is asked.
algorithms="md5, sha1, sha256, sha512 or blake2b; try 'korvane --help'"
expect "an unknown algorithm" 2 "" \
    "korvane: unknown algorithm 'sha3' for --digest; it takes $algorithms" --digest sha3 a.iso
expect "an unknown algorithm after =" 2 "" \
    "korvane: unknown algorithm 'MD4' for --digest; it takes $algorithms" a.iso --digest=MD4
expect "--digest without an algorithm" 2 "" \
    "korvane: --digest needs an algorithm, $algorithms" a.iso --digest
expect "--help tells of --digest" 0 '~  --digest ALGORITHM' "" --help

code=0
(cd "$tmp" && env -u DISPLAY timeout 30 "$program" --help >/dev/full 2>/dev/null) || code=$?
[ "$code" = 1 ] || fail "--help into a full output ended with $code, not 1"

exit "$failed"
