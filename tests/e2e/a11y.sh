# The main window read over the accessibility bus, for the tests that source it after
# harness.sh and set READER to a11y_read.py. The copies they start take part in accessibility.

export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# window_says PID LINE...: the window of PID, read over the bus, shows every LINE (as
# a11y_read.py prints them); what it showed stays in $E2E_TMP/window.txt.
window_says() {
    local pid=$1 line
    shift
    timeout 20 /usr/bin/python3 "$READER" "$pid" >"$E2E_TMP/window.txt" 2>>"$E2E_TMP/reader.log" || return 1
    for line; do grep -qxF -- "$line" "$E2E_TMP/window.txt" || return 1; done
}

# expect_window PID WHAT LINE...: waits until the window shows every LINE.
expect_window() {
    local pid=$1 what=$2
    shift 2
    e2e_until "$E2E_PATIENCE" window_says "$pid" "$@" ||
        e2e_fail "$what: the window shows: $(cat "$E2E_TMP/window.txt" 2>/dev/null)"
}
