# SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
# SPDX-License-Identifier: MIT
"""The window as a screen reader sees it through AT-SPI: started with a file argument, it is a
frame whose controls are all named, whose buttons and labelled fields have Alt+letter keys, and
whose texts, message boxes included, hold no zero-width space; after the key's error box the
caret is back in the key field at fault; and each result (Calculate, the block buttons, a file
job) is told to a screen reader wherever the focus is, as the showing of a notification named
by it, which Orca speaks. Run under ui_accessibility.sh (an X screen with a
window manager, a D-Bus session and the accessibility bus)."""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

PROGRAM = sys.argv[1]
ZERO_WIDTH_SPACE = "\u200b"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def wait_for(find, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    print("FAIL: no " + what + " within %d s" % seconds)
    sys.exit(1)


# What a screen reader is told: the notifications that said they are showing, by name (Qt
# before 6.8), or AT-SPI's announcements (Qt 6.8 and later).
announced = []


def on_event(event):
    if event.type.startswith("object:announcement"):
        announced.append(str(event.any_data))
    elif event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        announced.append(event.source.name)


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing",
                                       "object:announcement")


def announcement(seconds=20):
    """The next announcement, the events in between delivered."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while not announced and time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.05)
    return announced.pop(0) if announced else None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def texts(node):
    """Everything a screen reader reads of a node: its name, its description, its text."""
    found = [node.name or "", node.description or ""]
    try:
        text = node.queryText()
        found.append(text.getText(0, -1))
    except NotImplementedError:
        pass
    return found


def key_bindings(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getKeyBinding(i) for i in range(action.nActions) if action.getKeyBinding(i)]


def press(node, action_name="Press"):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            action.doAction(i)
            return
    raise AssertionError("no %s action on %s" % (action_name, node.name))


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "xxtea-workbench":
            return app
    return None


def box(app):
    """A message box: a window of the program other than the main one."""
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.getRole() != pyatspi.ROLE_FRAME:
            return window
    return None


def by_name(root, name, role):
    for node in walk(root):
        if node.name == name and node.getRole() == role:
            return node
    raise AssertionError("no %s named %r" % (role, name))


def close_box(app):
    shown = wait_for(lambda: box(app), "message box")
    read = [t for node in walk(shown) for t in texts(node)]
    check(not any(ZERO_WIDTH_SPACE in t for t in read), "a box's text holds U+200B: %r" % read)
    press(by_name(shown, "OK", pyatspi.ROLE_PUSH_BUTTON))
    wait_for(lambda: box(app) is None, "closed box")
    return read


with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "a_folder_whose_name_is_much_longer_than_thirty_characters")
    os.mkdir(folder)
    path = os.path.join(folder, "plain_text_with_a_long_name_of_forty_chars.txt")
    with open(path, "w") as f:
        f.write("some plain text\n")
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=work,
                       XDG_CONFIG_HOME=os.path.join(work, "config"), LANG="C.UTF-8")
    window = subprocess.Popen([PROGRAM, path], env=environment)
    try:
        app = wait_for(application, "xxtea-workbench on the accessibility bus")
        frame = wait_for(lambda: app.childCount > 0 and app.getChildAtIndex(0), "window")
        check(frame.getRole() == pyatspi.ROLE_FRAME,
              "the window's role is %s, not frame" % frame.getRoleName())
        check(frame.name == "XXTEA Workbench", "the window is named %r" % frame.name)

        controls = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX,
                    pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON}
        # Every field that has a label says what it takes (an editable field only).
        labelled = set()
        keys = []
        for node in walk(frame):
            role = node.getRole()
            for t in texts(node):
                check(ZERO_WIDTH_SPACE not in t, "%r holds U+200B" % t)
            if role in controls:
                check(bool(node.name.strip()), "a %s has no name" % node.getRoleName())
            if role == pyatspi.ROLE_LABEL:
                for relation in node.getRelationSet():
                    if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                        labelled.add(relation.getTarget(0).name)
            # Qt's combo box reports only its own keys, not its label's (ui_tests press that).
            if role == pyatspi.ROLE_PUSH_BUTTON or (role == pyatspi.ROLE_TEXT and
                                                    node.name in labelled):
                bound = {k.upper() for k in key_bindings(node) if k.startswith("Alt+")}
                check(len(bound) == 1,
                      "%s %r has no Alt+letter: %r" % (node.getRoleName(), node.name, bound))
                keys += sorted(bound)
        check(len(labelled) == 17, "%d labelled fields, not 17" % len(labelled))
        print("shortcuts: " + " ".join(sorted(keys)))
        # Unique, but for the two key labels "Key4" (Alt+4): eight labels, seven characters.
        shared = sorted({k for k in keys if keys.count(k) > 1})
        check(shared == ["ALT+4"], "shortcuts used twice: %r" % shared)

        # The file argument is the file to work on.
        name_field = by_name(frame, "File to encrypt or decrypt", pyatspi.ROLE_TEXT)
        shown = name_field.queryText().getText(0, -1)
        check(shown == path, "the file field shows %r, not %r" % (shown, path))

        # Encrypting it names the long path in the box, read out whole.
        announcement(1)
        announced.clear()
        press(by_name(frame, "Encrypt", pyatspi.ROLE_PUSH_BUTTON))
        read = close_box(app)
        check(any(path + ".enc" in t for t in read), "the box does not read %r: %r" % (path, read))
        said = announcement()
        check(said is not None and said.startswith("Success!") and path + ".enc" in said,
              "the file job's outcome is announced as %r" % said)

        # Each panel's result is announced, the focus staying on the file name.
        focused = [n.name for n in walk(frame) if n.getState().contains(pyatspi.STATE_FOCUSED)]
        for button, field in [("Calculate sin(x^2 / y)", "Result"),
                              ("Encrypt Block >>", "Ciphertext"),
                              ("<<Decrypt Block", "Plain text")]:
            press(by_name(frame, button, pyatspi.ROLE_PUSH_BUTTON))
            said = announcement()
            shown = by_name(frame, field, pyatspi.ROLE_TEXT).queryText().getText(0, -1)
            check(said == field + ": " + shown, "%s announces %r, not %r: %r"
                  % (button, said, field, shown))
        check(focused == [n.name for n in walk(frame)
                          if n.getState().contains(pyatspi.STATE_FOCUSED)],
              "the announcements moved the focus from %r" % focused)

        # A bad key word: after its box the caret is in that field, its text selected.
        key = by_name(frame, "File key word 2", pyatspi.ROLE_TEXT)
        check("hexadecimal word of up to 8 digits" in key.description,
              "the key field's description is %r" % key.description)
        key.queryEditableText().setTextContents("xyz")
        press(by_name(frame, "Encrypt", pyatspi.ROLE_PUSH_BUTTON))
        read = close_box(app)
        check("'$xyz' is not a valid integer value." in read, "the key's box reads %r" % read)
        wait_for(lambda: key.getState().contains(pyatspi.STATE_FOCUSED), "focus on the key field")
        text = key.queryText()
        check(text.getNSelections() == 1 and text.getSelection(0) == (0, 3),
              "the key's text is not selected")
    finally:
        window.terminate()
        window.wait(10)

print("failures: %d" % len(failures))
sys.exit(1 if failures else 0)
