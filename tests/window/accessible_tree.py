"""Reads a running program's accessibility tree over AT-SPI, as a screen reader does.

    accessible_tree.py dump PID          every object of the program's windows, one a line:
                                         role, name, description, states, actions (tab apart)
    accessible_tree.py press PID NAME    does the first action of the object so named
    accessible_tree.py centre PID NAME   the object's centre on the screen: "x y"

Waits up to 20 s for the program to appear on the bus; exits 1 when it does not, 2 when no
object has the name.
"""
import sys
import time

import pyatspi
from gi.repository import Atspi


def program(pid):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:
                pass
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def flat(text):
    return (text or "").replace("\t", " ").replace("\n", "\\n")


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def line(node):
    states = sorted(Atspi.StateType(s).value_nick for s in node.getState().getStates())
    return "\t".join([node.getRoleName(), flat(node.name), flat(node.description),
                      ",".join(states), ",".join(actions(node))])


def named(app, name):
    for node in walk(app):
        if node.name == name:
            return node
    return None


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = program(pid)
    if app is None:
        print("the program is not on the accessibility bus", file=sys.stderr)
        return 1
    if command == "dump":
        for i in range(app.childCount):
            for node in walk(app.getChildAtIndex(i)):
                print(line(node))
        return 0
    node = named(app, sys.argv[3])
    if node is None:
        print("no object named " + sys.argv[3], file=sys.stderr)
        return 2
    if command == "press":
        node.queryAction().doAction(0)
        return 0
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(extents.x + extents.width // 2, extents.y + extents.height // 2)
    return 0


sys.exit(main())
