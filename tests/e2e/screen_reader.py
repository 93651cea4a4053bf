#!/usr/bin/python3
"""Reads the player's window through the AT-SPI bus as a screen reader does: the title
menu's buttons by name, then each page of the demo and its first choice, pressing the
buttons through their accessible actions and following the events the player sends: the
focus moving onto the message or an answer, and the message's text replaced by a new page.

Usage: screen_reader.py FIRST_PAGE_LINE... -- FIRST_ANSWER SECOND_ANSWER
Prints what a screen reader would read; exits 1 at the first thing not found."""

import sys
import time

import pyatspi
from gi.repository import GLib

TITLE_BUTTONS = ["はじめから", "つづきから", "おわり"]
told = []  # (role, text) of each object the focus moved onto, and of each text inserted


def fail(message):
    print(f"screen reader: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def on_focus(event):
    if event.detail1 == 1:
        told.append((event.source.getRoleName(), event.source.name))


def on_insert(event):
    told.append((event.source.getRoleName(), event.any_data))


def player():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "vnplayer":
            return app
    return None


def showing(accessible):
    states = accessible.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_SENSITIVE)


def find_all(root, role, predicate=lambda a: True):
    return pyatspi.findAllDescendants(
        root, lambda a: a.getRoleName() == role and showing(a) and predicate(a))


def wait_for(what, look, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = look()
        if found:
            return found
        pump(0.1)
    fail(f"no {what} after {seconds} s")


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail(f"the button {button.name!r} has no Press action")


def message(app):
    shown = find_all(app, "terminal", lambda a: a.name)
    return shown[0].name if shown else ""


def main():
    split = sys.argv.index("--")
    pages, answers = sys.argv[1:split], sys.argv[split + 1:]
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    app = wait_for("player on the accessibility bus", player)

    buttons = wait_for("title menu", lambda: find_all(app, "push button", lambda a: a.name in TITLE_BUTTONS)
                       if len(find_all(app, "push button", lambda a: a.name in TITLE_BUTTONS)) == 3 else None)
    print("title:", ", ".join(b.name for b in find_all(app, "push button")))
    press(next(b for b in buttons if b.name == "はじめから"))

    for first_line in pages:
        text = wait_for(f"page beginning {first_line!r}",
                        lambda: message(app) if message(app).startswith(first_line) else None)
        pump(0.2)
        if ("terminal", text) not in told:
            fail(f"no event told the page beginning {first_line!r}")
        print("page:", text.replace("\n", " / "))
        press(wait_for("read-on button",
                       lambda: (find_all(app, "push button", lambda a: a.name == "次へ") or [None])[0]))

    shown = wait_for("choice", lambda: [b.name for b in find_all(app, "push button", lambda a: a.name in answers)]
                     if len(find_all(app, "push button", lambda a: a.name in answers)) == 2 else None)
    pump(0.2)
    if ("push button", answers[0]) not in told:
        fail("no focus event told the choice")
    print("choice:", " | ".join(shown))


if __name__ == "__main__":
    main()
