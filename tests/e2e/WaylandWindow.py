#!/usr/bin/python3
"""Drives the program's window under a Wayland compositor (sway) through the accessibility bus,
and reads its place and size from the compositor (swaymsg -t get_tree).

usage: WaylandWindow.py POINTER
  POINTER: the virtual-pointer client (VirtualPointer.cpp).
Exits 0 when every check holds, 1 naming the first that does not."""

import json
import subprocess
import sys
import time

import pyatspi

from ScreenReader import fail, named, press, until, main_window

ON_TOP_HINT = "Wayland does not let a program keep its window on top"


def korvane_node():
    """The compositor's node of the program's window, or None."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True,
                                     capture_output=True, timeout=10).stdout)
    stack = [tree]
    while stack:
        node = stack.pop()
        if node.get("app_id") == "korvane":
            return node
        stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
    return None


def floats_at(width, height):
    node = korvane_node()
    return node is not None and node.get("type") == "floating_con" and \
        (node["rect"]["width"], node["rect"]["height"]) == (width, height)


def place():
    rect = korvane_node()["rect"]
    return rect["x"], rect["y"]


def near(a, b):
    """Within a pixel: the virtual pointer places itself by fractions of the layout."""
    return abs(a[0] - b[0]) <= 1 and abs(a[1] - b[1]) <= 1


def drag(pointer, x, y, dx, dy):
    """Presses the left button at x, y of the layout, moves by dx, dy in two steps, releases."""
    steps = ["at", x, y, "wait", 100, "down", "wait", 200, "at", x + dx // 2, y + dy // 2,
             "wait", 200, "at", x + dx, y + dy, "wait", 200, "up", "wait", 200]
    subprocess.run([pointer] + [str(step) for step in steps], check=True, timeout=30)


def main():
    pointer = sys.argv[1]
    window = until("no main window of korvane on the accessibility bus", main_window)
    until("the window does not float at 597 x 298: %r" % (korvane_node(),),
          lambda: floats_at(597, 298))

    # The compositor moves the window for a drag by the strip or the title; a press on the
    # program's glyph moves nothing.
    for what, (gx, gy) in (("strip", (300, 10)), ("title", (60, 11))):
        x, y = place()
        drag(pointer, x + gx, y + gy, 60, -40)
        until("dragging by the %s by 60, -40 from %d, %d left the window at %r" %
              (what, x, y, place()), lambda: near(place(), (x + 60, y - 40)))
    x, y = place()
    drag(pointer, x + 10, y + 11, 60, -40)
    time.sleep(0.5)
    if not near(place(), (x, y)):
        fail("a drag by the glyph moved the window")
    print("ok: the strip and the title drag the window; the glyph does not")

    press(named(window, pyatspi.ROLE_PUSH_BUTTON, "Scroll Window"))
    until("rolled up, the window does not float at 597 x 24", lambda: floats_at(597, 24))
    press(until("no roll button named Show All",
                lambda: named(window, pyatspi.ROLE_PUSH_BUTTON, "Show All")))
    until("rolled down, the window does not float at 597 x 298", lambda: floats_at(597, 298))
    print("ok: the window floats at its size, rolled up and down")

    on_top = named(window, pyatspi.ROLE_CHECK_BOX, "On Top")
    if on_top is None:
        fail('no check box named "On Top"')
    if on_top.getState().contains(pyatspi.STATE_ENABLED):
        fail('"On Top" is offered where the compositor cannot keep a window on top')
    if on_top.description != ON_TOP_HINT:
        fail('"On Top" says %r, not why it is off' % on_top.description)
    print('ok: "On Top" is disabled and says why')

    press(named(window, pyatspi.ROLE_PUSH_BUTTON, "Close"))


if __name__ == "__main__":
    main()
