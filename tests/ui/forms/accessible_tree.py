#!/usr/bin/python3
"""Reads a program's windows back through AT-SPI, as a screen reader does.

  accessible_tree.py tree <application>             the tree as JSON (one object per node)
  accessible_tree.py watch <application> <seconds>  name changes and focus moves, one JSON per line
  accessible_tree.py press-link <application>       runs the action of the first link

The program must be on the accessibility bus named by AT_SPI_BUS_ADDRESS (or the X root
window's AT_SPI_BUS). Exits with 2 when the application does not appear within 20 s.
"""
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def find_application(name):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    sys.exit(2)


def node(acc, depth):
    states = acc.getState()
    entry = {
        "depth": depth,
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "relations": [],
        "actions": [],
    }
    for relation in acc.getRelationSet():
        targets = [relation.getTarget(i).name for i in range(relation.getNTargets())]
        entry["relations"].append({"type": pyatspi.relationToString(relation.getRelationType()), "targets": targets})
    try:
        action = acc.queryAction()
        entry["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        value = acc.queryValue()
        entry["value"] = {"current": value.currentValue, "minimum": value.minimumValue, "maximum": value.maximumValue}
    except NotImplementedError:
        pass
    return entry


def walk(acc, depth, out):
    if acc is None:
        return
    out.append(node(acc, depth))
    for child in acc:
        walk(child, depth + 1, out)


def first_link(acc):
    if acc is None:
        return None
    if acc.getRole() == pyatspi.ROLE_LINK:
        return acc
    for child in acc:
        found = first_link(child)
        if found is not None:
            return found
    return None


def main():
    mode, name = sys.argv[1], sys.argv[2]
    app = find_application(name)
    if mode == "tree":
        out = []
        for window in app:
            walk(window, 0, out)
        print(json.dumps(out))
    elif mode == "press-link":
        link = first_link(app)
        if link is None:
            sys.exit(3)
        link.queryAction().doAction(0)
        print(json.dumps({"pressed": link.name}))
    elif mode == "watch":
        def report(event):
            source = event.source
            print(json.dumps({"event": event.type, "role": source.getRoleName() if source else "",
                              "name": source.name if source else "", "detail": event.detail1}), flush=True)
        pyatspi.Registry.registerEventListener(report, "object:property-change:accessible-name",
                                               "object:state-changed:focused")
        GLib.timeout_add(int(float(sys.argv[3]) * 1000), pyatspi.Registry.stop)
        print(json.dumps({"listening": True}), flush=True)
        pyatspi.Registry.start()


if __name__ == "__main__":
    main()
