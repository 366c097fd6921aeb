#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads a running program through the accessibility bus, as a screen reader does.
#   atspi-tree.py dump PID            every window of the program, one node a line, indented
#                                      by depth: role "name" [states] (description) {actions}
#                                      <relations>
#   atspi-tree.py listen FILE         appends a line to FILE for each focus and name change on
#                                      the bus ("focus role "name"", "name role "name""),
#                                      after a first line "ready"; started before the program,
#                                      which then knows from its start what is listened for
#   atspi-tree.py act PID ROLE NAME ACTION
#                                      does an action of the first node with that role and name
# The program may still be joining the bus: it is looked for until it is there (60 s at most).
import sys
import time

import pyatspi

SHOWN_STATES = [
    ("selected", pyatspi.STATE_SELECTED),
    ("focused", pyatspi.STATE_FOCUSED),
    ("checked", pyatspi.STATE_CHECKED),
    ("modal", pyatspi.STATE_MODAL),
]


def find_app(pid):
    end = time.monotonic() + 60
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application leaving the bus as we look
                pass
        if time.monotonic() > end:
            sys.exit("no application of process %d on the accessibility bus" % pid)
        time.sleep(0.1)


def describe(node):
    role = node.getRoleName()
    parts = ['%s "%s"' % (role, node.name)]
    states = node.getState()
    shown = [n for n, s in SHOWN_STATES if states.contains(s)]
    if shown:
        parts.append("[%s]" % " ".join(shown))
    if node.description:
        parts.append("(%s)" % node.description)
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if names:
            parts.append("{%s}" % " ".join(names))
    except NotImplementedError:
        pass
    for rel in node.getRelationSet():
        kind = pyatspi.relationToString(rel.getRelationType()) if hasattr(
            pyatspi, "relationToString") else str(rel.getRelationType())
        targets = [rel.getTarget(i) for i in range(rel.getNTargets())]
        parts.append("<%s %s>" % (kind, " ".join('"%s"' % t.name for t in targets)))
    return " ".join(parts)


def dump(node, depth, out):
    out.append("  " * depth + describe(node))
    for child in node:
        if child is not None:
            dump(child, depth + 1, out)


def listen(path):
    out = open(path, "a", buffering=1)

    def on_event(event):
        source = event.source
        try:
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1:
                    out.write('focus %s "%s"\n' % (source.getRoleName(), source.name))
            elif event.type.startswith("object:property-change:accessible-name"):
                out.write('name %s "%s"\n' % (source.getRoleName(), source.name))
        except Exception as e:  # a node gone by the time its event is read
            out.write("gone %s\n" % e)

    pyatspi.Registry.registerEventListener(
        on_event, "object:state-changed:focused", "object:property-change:accessible-name")
    out.write("ready\n")
    pyatspi.Registry.start()


def main():
    mode = sys.argv[1]
    if mode == "listen":
        listen(sys.argv[2])
        return
    pid = int(sys.argv[2])
    app = find_app(pid)
    if mode == "dump":
        out = []
        for window in app:
            if window is not None:
                dump(window, 0, out)
        print("\n".join(out))
    elif mode == "act":
        role, name, action_name = sys.argv[3], sys.argv[4], sys.argv[5]
        match = pyatspi.findDescendant(
            app, lambda n: n is not None and n.getRoleName() == role and n.name == name)
        if match is None:
            sys.exit('no %s "%s"' % (role, name))
        action = match.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == action_name:
                action.doAction(i)
                return
        sys.exit('%s "%s" has no action %s' % (role, name, action_name))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
