#!/usr/bin/env python3
"""Reads the main window of a running copy over the accessibility bus, as a screen reader
would: the texts of its labels, and the checklist's row count, selected rows and the cells of
each selected row with their descriptions. One item a line:

    label TEXT
    rows N
    selected ROW
    cell ROW COLUMN NAME | DESCRIPTION

usage: a11y_read.py PID
Exits 3 when no application of PID is on the bus (yet)."""
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node):
    yield node
    # A table's cells are read through its table interface: walking thousands is slow.
    if node.getRole() == pyatspi.ROLE_TABLE:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def report(table):
    print(f"rows {table.nRows}")
    for row in table.getSelectedRows():
        print(f"selected {row}")
        for column in range(table.nColumns):
            cell = table.getAccessibleAt(row, column)
            print(f"cell {row} {column} {cell.name} | {cell.description}")


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        return 3
    for node in walk(app):
        role = node.getRole()
        if role == pyatspi.ROLE_LABEL:
            print(f"label {node.name}")
        elif role == pyatspi.ROLE_TABLE:
            report(node.queryTable())
    return 0


if __name__ == "__main__":
    sys.exit(main())
