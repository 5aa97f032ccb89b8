#!/usr/bin/python3
"""Drives the program's window under a Wayland compositor (sway) through the accessibility bus,
and reads its place and size from the compositor (swaymsg -t get_tree).

usage: WaylandWindow.py POINTER DRAG-SOURCE FILE DIGEST
  POINTER: the virtual-pointer client (VirtualPointer.cpp); DRAG-SOURCE: DragSource.cpp;
  FILE, DIGEST: a file to drop and its MD5.
Exits 0 when every check holds, 1 naming the first that does not."""

import json
import os
import subprocess
import sys
import time

import pyatspi

from ScreenReader import fail, named, press, until, main_window

ON_TOP_HINT = "Wayland does not let a program keep its window on top"


def node_of(app_id):
    """The compositor's node of the window of `app_id`, or None."""
    tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree"], check=True,
                                     capture_output=True, timeout=10).stdout)
    stack = [tree]
    while stack:
        node = stack.pop()
        if node.get("app_id") == app_id:
            return node
        stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
    return None


def korvane_node():
    return node_of("korvane")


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


def screenshot():
    """The whole output as rows of RGB bytes (grim's PPM)."""
    data = subprocess.run(["grim", "-t", "ppm", "-"], check=True, capture_output=True,
                          timeout=30).stdout
    header = data.split(maxsplit=4)
    width, height = int(header[1]), int(header[2])
    pixels = header[4]
    return width, height, pixels


def changed_corner(before, after, origin):
    """The top left of what differs between two screenshots right and below `origin` (other
    windows repaint as the focus moves), or None."""
    width, height, a = before
    _, _, b = after
    ox, oy = origin
    top = left = None
    for y in range(oy, height):
        row = slice((y * width + ox) * 3, (y + 1) * width * 3)
        if a[row] == b[row]:
            continue
        if top is None:
            top = y
        for x in range(ox, width):
            i = (y * width + x) * 3
            if a[i:i + 3] != b[i:i + 3]:
                left = x if left is None else min(left, x)
                break
    return None if top is None else (left, top)


def popup_and_drop(pointer, source, path, digest, window):
    """With another program's window active, a right click on the list opens the menu at the
    pointer; a drag from that program onto the list digests its file."""
    env = dict(os.environ, QT_ACCESSIBILITY="0")
    dragger = subprocess.Popen([source, path], env=env, stdout=subprocess.PIPE, text=True)
    try:
        until("the drag source did not come up", lambda: node_of("korvane_e2e_drag"))
        subprocess.run(["swaymsg", '[app_id="korvane_e2e_drag"] move position 20 20'],
                       check=True, capture_output=True, timeout=10)
        until("the drag source is not the active window",
              lambda: node_of("korvane_e2e_drag").get("focused"))

        x, y = place()
        px, py = x + 150, y + 120
        before = screenshot()
        subprocess.run([pointer, "at", str(px), str(py), "wait", "300", "right-down", "right-up",
                        "wait", "500"], check=True, timeout=30)
        corner = until("no menu came up", lambda: changed_corner(before, screenshot(), (x, y)))
        if abs(corner[0] - px) > 3 or abs(corner[1] - py) > 3:
            fail("the menu opened at %r, not at the pointer %r" % (corner, (px, py)))
        # A click off the menu closes it.
        subprocess.run([pointer, "at", str(x + 560), str(y + 200), "down", "up", "wait", "300"],
                       check=True, timeout=30)
        print("ok: with another window active, the menu opens at the pointer")

        steps = ["at", 80, 60, "wait", 200, "down", "wait", 300]
        for i in range(1, 5):
            steps += ["at", 80 + (px - 80) * i // 4, 60 + (py - 60) * i // 4, "wait", 200]
        steps += ["up", "wait", 300]
        subprocess.run([pointer] + [str(s) for s in steps], check=True, timeout=30)
        until("the program did not finish the dropped file",
              lambda: named(window, pyatspi.ROLE_LABEL, "Completed"))
        cells = named(window, pyatspi.ROLE_TABLE, "Checklist").queryTable()
        row = [cells.getAccessibleAt(0, 0).name, cells.getAccessibleAt(0, 1).name]
        if row != [path, digest]:
            fail("the dropped file's row reads %r, not %r" % (row, [path, digest]))
        print("ok: a file dropped from another Wayland program is digested")
    finally:
        dragger.kill()
        dragger.wait()


def main():
    pointer, source, path, digest = sys.argv[1:5]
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

    popup_and_drop(pointer, source, path, digest, window)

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
