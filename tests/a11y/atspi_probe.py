#!/usr/bin/python3
"""The application as a screen reader sees it, over AT-SPI.

Started by tst_accessibility with the process id of the application to look at. It reads one
command per line on stdin and answers each with one line of JSON on stdout:

  tree      the application's whole accessible tree: for each node its role, name,
            description, states, actions and children
  focused   the node that has the keyboard focus, with its parent (null when none has)

Only what an assistive technology can read is used: the registry's desktop, the nodes' roles,
names, states and actions (pyatspi, from Debian's python3-pyatspi).
"""

import json
import sys

import pyatspi

# A window holds a few hundred nodes at most; the bound only guards a broken tree.
MAX_DEPTH = 64


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        candidate = desktop.getChildAtIndex(index)
        try:
            if candidate is not None and candidate.get_process_id() == pid:
                return candidate
        except Exception:  # an application that went away while we looked
            continue
    return None


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node, depth=0, with_children=True):
    states = node.getState()
    entry = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in states.getStates()),
        "actions": actions_of(node),
    }
    # What is not on screen (the tabs behind the shown one) is left out below its top: a
    # screen reader does not read it either, and every node costs a round trip.
    if with_children and depth < MAX_DEPTH and (depth == 0 or states.contains(pyatspi.STATE_SHOWING)):
        children = []
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                children.append(describe(child, depth + 1))
        entry["children"] = children
    return entry


def focused(node, depth=0):
    """The deepest focused node: the window and the panes around a control say they have the
    focus too."""
    if node is None or depth > MAX_DEPTH:
        return None
    states = node.getState()
    if depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
        return None
    for index in range(node.childCount):
        found = focused(node.getChildAtIndex(index), depth + 1)
        if found is not None:
            return found
    if states.contains(pyatspi.STATE_FOCUSED):
        return node
    return None


def main():
    pid = int(sys.argv[1])
    for line in sys.stdin:
        command = line.strip()
        try:
            app = application(pid)
            if command == "tree":
                answer = describe(app) if app is not None else None
            elif command == "focused":
                node = focused(app) if app is not None else None
                answer = describe(node, with_children=False) if node is not None else None
                if answer is not None and node.parent is not None:
                    # A field may be named by its group (a PIN field: see PinFieldGroup.qml).
                    answer["parent"] = describe(node.parent, with_children=False)
            else:
                answer = {"error": "unknown command " + command}
        except Exception as error:  # the tree changed under us: say so, the test asks again
            answer = {"error": str(error)}
        sys.stdout.write(json.dumps(answer) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
