#!/usr/bin/python3
"""Reads the running program's main window over the accessibility bus, as a screen reader does,
and checks what a user of one would meet there.

usage: ScreenReader.py FILE DIGEST
  FILE: the one file the program was started with; DIGEST: its MD5.
Exits 0 when every check holds, 1 naming the first that does not."""

import sys
import time

import pyatspi

PATIENCE = 20  # seconds for anything to happen


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    sys.exit(1)


def until(what, probe):
    """Calls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + PATIENCE
    while True:
        try:
            found = probe()
        except Exception:  # the bus may not know the object yet
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail(what)
        time.sleep(0.2)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "korvane":
            for window in app:
                if window is not None and window.getRole() == pyatspi.ROLE_FRAME:
                    return window
    return None


def controls(window, role):
    return [node for node in walk(window) if node.getRole() == role]


def named(window, role, name):
    matches = [node for node in controls(window, role) if node.name == name]
    return matches[0] if matches else None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    fail(node.name + " has no press action")


def main():
    path, digest = sys.argv[1], sys.argv[2]
    window = until("no main window of korvane on the accessibility bus", main_window)

    # The status cells and the row, as text: the batch of the one file is done.
    for text in ("Sum is 1 Files", "Operated 1 Files", "Completed"):
        until('no status cell reads "%s"' % text,
              lambda: named(window, pyatspi.ROLE_LABEL, text))
    table = until("no table named Checklist",
                  lambda: named(window, pyatspi.ROLE_TABLE, "Checklist"))
    cells = table.queryTable()
    row = until("the checklist has no row", lambda: cells.nRows >= 1 and
                [cells.getAccessibleAt(0, 0).name, cells.getAccessibleAt(0, 1).name])
    if row != [path, digest]:
        fail("the row reads %r, not %r" % (row, [path, digest]))

    # Every button has a name; the title glyphs are named by what they do.
    buttons = controls(window, pyatspi.ROLE_PUSH_BUTTON)
    nameless = [b for b in buttons if not b.name]
    if nameless:
        fail("%d nameless buttons" % len(nameless))
    names = sorted(b.name for b in buttons)
    expected = sorted(["Close", "Minimize", "Scroll Window", "Open", "Save", "Help", "About"])
    if names != expected:
        fail("the buttons are %r, not %r" % (names, expected))
    if named(window, pyatspi.ROLE_CHECK_BOX, "On Top") is None:
        fail('no check box named "On Top"')

    # The gauge is a progress bar with its value: the file was read whole.
    gauge = named(window, pyatspi.ROLE_PROGRESS_BAR, "Progress")
    if gauge is None:
        fail('no progress bar named "Progress"')
    value = gauge.queryValue()
    if (value.minimumValue, value.maximumValue, value.currentValue) != (0, 100, 100):
        fail("the gauge holds %r of %r..%r, not 100 of 0..100" %
             (value.currentValue, value.minimumValue, value.maximumValue))

    # Pressing the roll button through the bus rolls the window up; its name follows.
    press(named(window, pyatspi.ROLE_PUSH_BUTTON, "Scroll Window"))
    until('the roll button is not named "Show All" once pressed',
          lambda: named(window, pyatspi.ROLE_PUSH_BUTTON, "Show All"))
    until("the window did not roll up to 24 rows",
          lambda: window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height == 24)
    print("ok: the screen reader reads the cells, the row, the named buttons and the gauge, "
          "and rolls the window up")


if __name__ == "__main__":
    main()
