"""atspi_client.py TMP: drives the running wizard through AT-SPI alone, as a screen reader
would, and checks what it is told on the way. TMP is the smoke machine's folder: creating
TMP/go-node and TMP/go-npx lets the fake node and npx go on.

Every change asserted is first awaited as an event, which is how a screen reader learns of
it (libatspi's cache follows the events); the state is then read again from the program
itself, with the object's cached copy dropped. The cache is left on otherwise: with it off,
libatspi calls the program from inside its own event dispatch and deadlocks.
"""

import os
import sys
import time

import pyatspi
from gi.repository import GLib

TMP = sys.argv[1]
NAME = "Quorvex Setup"
events = []


def say(*args):
    print(*args, flush=True)


def fail(why):
    say("FAIL:", why)
    sys.exit(1)


def on_event(e):
    try:
        src = e.source
        events.append((e.type, src.name, src.getRole(), e.detail1))
    except GLib.Error:
        pass  # its source went away before we looked


def pump(seconds):
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while time.monotonic() < end:
        if not ctx.iteration(False):
            time.sleep(0.01)


def wait_for(what, test, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        got = test()
        if got:
            return got
        pump(0.05)
    fail("timed out waiting for " + what)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    try:
        for n in walk(root):
            if n.getRole() == role and (name is None or n.name == name):
                return n
    except GLib.Error:
        pass  # the tree changed under the walk: a node went away
    return None


def states(node, fresh=False):
    if fresh:
        node.clear_cache()
    return set(node.getState().getStates())


def event_seen(kind, name, role, detail1=None):
    def test():
        return any(
            t.startswith(kind) and n == name and r == role and (detail1 is None or d == detail1)
            for t, n, r, d in events
        )

    return test


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == NAME:
            return app
    return None


app = wait_for("the application " + NAME, find_app)
say("application:", app.name, "toolkit", app.get_toolkit_name())
for kind in ("object:state-changed", "object:children-changed", "object:property-change", "focus:"):
    pyatspi.Registry.registerEventListener(on_event, kind)

frame = app[0]
if frame.getRole() != pyatspi.ROLE_FRAME or frame.name != NAME:
    fail("the application's child is %s %r, not the window" % (frame.getRoleName(), frame.name))

# The selection screen: a row per detected app, ticked; the licence unticked; Install MCP
# disabled until it is.
screen = wait_for("the selection screen", lambda: find(frame, pyatspi.ROLE_PANEL, "Choose Environment"))
for name in ("Cursor", "ChatGPT", "Claude", "VS Code"):
    row = find(screen, pyatspi.ROLE_CHECK_BOX, name)
    if row is None:
        fail("no check box for " + name)
    if row.parent.getRole() != pyatspi.ROLE_LIST_ITEM:
        fail("%s is not in a list item" % name)
    want = {pyatspi.STATE_FOCUSABLE, pyatspi.STATE_CHECKABLE, pyatspi.STATE_CHECKED}
    if not want <= states(row):
        fail("%s row states: %s" % (name, sorted(str(s) for s in states(row))))
    if not row.description.startswith("Detected."):
        fail("%s row description: %r" % (name, row.description))
    say("row:", name, "-", row.description)

licence = find(screen, pyatspi.ROLE_CHECK_BOX, "I accept the terms of the License Agreement")
install = find(screen, pyatspi.ROLE_PUSH_BUTTON, "Install MCP")
if licence is None or install is None:
    fail("no licence check box or no Install MCP button")
if pyatspi.STATE_CHECKED in states(licence) or pyatspi.STATE_FOCUSABLE not in states(licence):
    fail("licence box states: %s" % sorted(str(s) for s in states(licence)))
if pyatspi.STATE_ENABLED in states(install) or pyatspi.STATE_SENSITIVE in states(install):
    fail("Install MCP is enabled before the licence is accepted")
if licence.queryAction().getName(0) != "check":
    fail("the licence box's action is %r" % licence.queryAction().getName(0))
label = find(screen, pyatspi.ROLE_LABEL, "I accept the terms of the")
if label is None or "Action" in label.get_interfaces():
    fail("the licence text is missing or offers an action")

# Screen extents: inside the window's.
fx, fy, fw, fh = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
bx, by, bw, bh = licence.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
if not (bw > 0 and bh > 0 and fx <= bx and bx + bw <= fx + fw and fy <= by and by + bh <= fy + fh):
    fail("licence box at %s, window at %s" % ((bx, by, bw, bh), (fx, fy, fw, fh)))

# Tick the licence, move the focus to Install MCP and press it: actions only.
licence.queryAction().doAction(0)
wait_for("the licence box's checked event",
         event_seen("object:state-changed:checked", licence.name, pyatspi.ROLE_CHECK_BOX, 1))
if pyatspi.STATE_CHECKED not in states(licence, fresh=True):
    fail("the licence box is not checked after its event")
wait_for("Install MCP's enabled event",
         event_seen("object:state-changed:enabled", "Install MCP", pyatspi.ROLE_PUSH_BUTTON, 1))
say("licence accepted; Install MCP enabled")

if not install.queryComponent().grabFocus():
    fail("Install MCP refused the focus")
wait_for("Install MCP's focus event",
         event_seen("object:state-changed:focused", "Install MCP", pyatspi.ROLE_PUSH_BUTTON, 1))
wait_for("the focus event", event_seen("focus:", "Install MCP", pyatspi.ROLE_PUSH_BUTTON))
if pyatspi.STATE_FOCUSED not in states(install, fresh=True):
    fail("Install MCP is not focused after its event")
say("focus on Install MCP")
if not install.queryAction().doAction(0):
    fail("Install MCP refused its action")

# The Node.js check, then the progress screen with its bar.
wait_for("the Node.js screen", lambda: find(frame, pyatspi.ROLE_PANEL, "Install Node.js"))
wait_for("the window's children-changed event",
         event_seen("object:children-changed:add", NAME, pyatspi.ROLE_FRAME))
say("screen: Install Node.js")


def gone(node):
    try:
        return pyatspi.STATE_DEFUNCT in states(node, fresh=True)
    except GLib.Error:
        return True  # the program has let go of it altogether


# The selection screen's controls went with it: what a reader still holds is defunct.
if not gone(licence):
    fail("the licence box outlived its screen")
open(os.path.join(TMP, "go-node"), "w").close()
# The install screen stays while the fake npx fetches the package (until go-npx).
work = wait_for("the install screen", lambda: find(frame, pyatspi.ROLE_PANEL, "Install MCP"))
bar = wait_for("the progress bar", lambda: find(work, pyatspi.ROLE_PROGRESS_BAR))
value = bar.queryValue()
say("progress: %r %g (%g..%g)" % (bar.name, value.currentValue, value.minimumValue,
                                   value.maximumValue))
if not (value.minimumValue == 0 and value.maximumValue == 100 and 0 <= value.currentValue <= 100):
    fail("the progress bar's value is out of its range")
if "Action" in bar.get_interfaces():
    fail("the progress bar offers an action")
open(os.path.join(TMP, "go-npx"), "w").close()

# The completion screen: its heading, the server's line, a button per configured app.
done = wait_for("the completion screen",
                lambda: find(frame, pyatspi.ROLE_PANEL, "Installation complete"))
status = wait_for("the server line", lambda: find(done, pyatspi.ROLE_STATUS_BAR))
say("done:", [n.name for n in walk(done) if n.getRole() == pyatspi.ROLE_HEADING])
say("server:", status.name)
if "answered with" not in status.name:
    fail("the server line says %r" % status.name)
# A live region, as readers that follow them expect: polite, read whole.
attrs = dict(a.split(":", 1) for a in status.getAttributes() if ":" in a)
if attrs.get("live") != "polite" or attrs.get("atomic") != "true":
    fail("the server line's attributes: %r" % attrs)
buttons = [n.name for n in walk(done) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
say("buttons:", buttons)
if "Open Cursor" not in buttons:
    fail("no Open Cursor button")
finish = find(done, pyatspi.ROLE_PUSH_BUTTON, "Finish")
if finish is None or not finish.queryAction().doAction(0):
    fail("Finish missing or refused")
say("finish pressed")
kinds = {}
for t, _, _, _ in events:
    kinds[t] = kinds.get(t, 0) + 1
say("events:", ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
