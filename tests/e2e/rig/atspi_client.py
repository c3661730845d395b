"""An assistive technology's view of the desktop, run as its own process in
a test's session (the AT-SPI client library finds the accessibility bus
through the session bus it starts with).

Usage: atspi_client.py APP_NAME BUTTON
Walks the accessible tree of the application named APP_NAME, prints one JSON
object: its windows, menu bar items, the headings and push buttons it found
(name, level), and whether activating the button named BUTTON through its
first action succeeded. Bounded: at most MAX_NODES nodes, as a screen reader's walk is."""

import json
import sys

import pyatspi

MAX_NODES = 5000


def walk(root):
    seen, stack = 0, [root]
    while stack and seen < MAX_NODES:
        node = stack.pop()
        if node is None:
            continue
        seen += 1
        yield node
        try:
            stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
        except Exception:  # a node that went away while walking
            continue


def main(app_name, button_name):
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    names = [a.name for a in apps if a is not None]
    found = {"applications": names, "frames": [], "menu_items": [], "headings": [],
             "buttons": [], "activated": False, "roles": {}}
    for app in apps:
        if app is None or app.name != app_name:
            continue
        for node in walk(app):
            role = node.getRole()
            role_name = node.getRoleName()
            found["roles"][role_name] = found["roles"].get(role_name, 0) + 1
            if role == pyatspi.ROLE_FRAME:
                found["frames"].append(node.name)
            elif role == pyatspi.ROLE_MENU_ITEM and node.parent.getRole() == pyatspi.ROLE_MENU_BAR:
                found["menu_items"].append(node.name)
            elif role == pyatspi.ROLE_HEADING:
                attributes = dict(a.split(":", 1) for a in node.getAttributes() if ":" in a)
                found["headings"].append({"name": node.name, "level": attributes.get("level")})
            elif role == pyatspi.ROLE_PUSH_BUTTON:
                found["buttons"].append({"name": node.name})
                if node.name == button_name and not found["activated"]:
                    action = node.queryAction()
                    found["actions"] = [action.getName(i) for i in range(action.nActions)]
                    found["activated"] = bool(action.doAction(0))
    print(json.dumps(found))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
