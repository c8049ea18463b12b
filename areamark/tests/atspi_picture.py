#!/usr/bin/python3
"""Walks a program's windows on the accessibility bus as a screen reader does and prints the
object named NAME with its children, one line each: role, name and whether it is selected. With
--press N it then presses child N through its action, as a screen reader's user would choose
it, and prints the walk again.
Usage: atspi_picture.py APPLICATION NAME [--press N]"""
import sys
import time

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 12:
        return None
    if node.name == name:
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), name, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(application, name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == application:
                found = find(app, name)
                if found is not None:
                    return found
        time.sleep(0.2)
    sys.exit(f"no object named {name!r} in {application!r} on the accessibility bus")


def line(node):
    selected = node.getState().contains(pyatspi.STATE_SELECTED)
    return f"{node.getRoleName()} | {node.name}" + (" | selected" if selected else "")


def walk(node):
    print(line(node))
    for i in range(node.childCount):
        print("  " + line(node.getChildAtIndex(i)))


def main():
    application, name = sys.argv[1], sys.argv[2]
    picture = wait_for(application, name)
    walk(picture)
    if len(sys.argv) > 4 and sys.argv[3] == "--press":
        child = picture.getChildAtIndex(int(sys.argv[4]))
        action = child.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press"))
        time.sleep(0.5)
        print("pressed")
        walk(picture)


main()
