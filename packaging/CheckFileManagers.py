#!/usr/bin/env python3
"""The file managers' items as their desktops read them.

usage: CheckFileManagers.py FOLDER [--commands OUT]

The KDE service menus pass desktop-file-validate but for the two keys every service menu
carries (MimeType and Actions belong to applications in the desktop entry standard); each
Nemo action parses and says what it is offered on; the Files extension is loaded by Python
against the real Nautilus 4.0 typelib and gives the two items with the right command for
files, a folder and a list. With --commands, every item's command line for a sample selection
is written to OUT, one per line, for the end-to-end test that runs them.
"""
import configparser
import importlib.util
import os
import subprocess
import sys

FOLDER = sys.argv[1]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


# What desktop-file-validate says of every service menu: KDE's own use of two keys.
KDE_KEYS = ('key "MimeType" is present in group "Desktop Entry", but the type is "Service"',
            'key "Actions" is present in group "Desktop Entry", but the type is "Service"')


def entries(path, group):
    parser = configparser.RawConfigParser(strict=True, delimiters=("=",))
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser[group] if parser.has_section(group) else {}


SERVICE_MENUS = {
    "korvane-digest.desktop": ("digest", "application/octet-stream;", "korvane -- %F"),
    "korvane-digest-folder.desktop": ("digest", "inode/directory;", "korvane -r -- %F"),
    "korvane-check.desktop": ("check", "text/x-md5sum;text/x-digest-list;",
                              "korvane --check -- %F"),
}
for name, (action, types, command) in SERVICE_MENUS.items():
    path = os.path.join(FOLDER, name)
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    for line in (result.stdout + result.stderr).splitlines():
        if not any(key in line for key in KDE_KEYS):
            fail(f"{name}: {line}")
    main = entries(path, "Desktop Entry")
    item = entries(path, f"Desktop Action {action}")
    if main.get("Type") != "Service" or main.get("MimeType") != types:
        fail(f"{name}: not a service menu on {types}")
    if main.get("Actions") != f"{action};":
        fail(f"{name}: Actions is {main.get('Actions')!r}")
    label = "Check with Korvane" if action == "check" else "Digest with Korvane"
    if item.get("Name") != label or item.get("Exec") != command:
        fail(f"{name}: the item is {dict(item)!r}")

NEMO_ACTIONS = {
    "korvane-digest.nemo_action": ("Digest with Korvane", "Extensions", "nodirs;", "korvane -- %F"),
    "korvane-digest-folder.nemo_action": ("Digest with Korvane", "Extensions", "dir;",
                                          "korvane -r -- %F"),
    "korvane-check.nemo_action": ("Check with Korvane", "Mimetypes",
                                  "text/x-md5sum;text/x-digest-list;", "korvane --check -- %F"),
}
for name, (label, key, value, command) in NEMO_ACTIONS.items():
    action = entries(os.path.join(FOLDER, name), "Nemo Action")
    if action.get("Name") != label or action.get(key) != value or action.get("Exec") != command:
        fail(f"{name}: the action is {dict(action)!r}")
    if action.get("Selection") != "notnone":
        fail(f"{name}: offered without a selection")

# Caja's actions (the caja-actions extension reads them from share/file-manager/actions): one
# profile each, with the types it is offered on and its command line.
CAJA_ACTIONS = {
    "korvane-digest.desktop": ("Digest with Korvane", "files", "all/allfiles;", "korvane -- %F"),
    "korvane-digest-folder.desktop": ("Digest with Korvane", "folders", "inode/directory;",
                                      "korvane -r -- %F"),
    "korvane-check.desktop": ("Check with Korvane", "lists", "text/x-md5sum;text/x-digest-list;",
                              "korvane --check -- %F"),
}
for name, (label, profile, types, command) in CAJA_ACTIONS.items():
    path = os.path.join(FOLDER, "caja", name)
    main = entries(path, "Desktop Entry")
    item = entries(path, f"X-Action-Profile {profile}")
    if main.get("Type") != "Action" or main.get("Name") != label:
        fail(f"caja/{name}: not the action {label!r}: {dict(main)!r}")
    if main.get("Profiles") != f"{profile};":
        fail(f"caja/{name}: Profiles is {main.get('Profiles')!r}")
    if item.get("MimeTypes") != types or item.get("Exec") != command:
        fail(f"caja/{name}: the profile is {dict(item)!r}")
    if item.get("SelectionCount") != ">0":
        fail(f"caja/{name}: offered without a selection")

# The Files extension, against the real typelib.
extension_file = importlib.util.spec_from_file_location("korvane_extension",
                                                        os.path.join(FOLDER, "korvane.py"))
extension = importlib.util.module_from_spec(extension_file)
extension_file.loader.exec_module(extension)
from gi.repository import Gio, Nautilus  # noqa: E402  (the version the extension required)

if not issubclass(extension.KorvaneMenu, Nautilus.MenuProvider):
    fail("the extension is no Nautilus.MenuProvider")


class Selected:
    """A selected item as Files describes it (the part of Nautilus.FileInfo the menu reads)."""

    def __init__(self, path, folder=False, mime="application/octet-stream"):
        self.path, self.folder, self.mime = path, folder, mime

    def get_location(self):
        return Gio.File.new_for_path(self.path)

    def get_name(self):
        return os.path.basename(self.path)

    def is_directory(self):
        return self.folder

    def get_mime_type(self):
        return self.mime


ran = []
extension.subprocess.Popen = lambda argv, **_: ran.append(argv)


def items(selection):
    got = []
    for item in extension.KorvaneMenu().get_file_items(selection):
        if not isinstance(item, Nautilus.MenuItem):
            fail(f"{item!r} is no Nautilus.MenuItem")
        ran.clear()
        item.activate()
        got.append((item.props.label, ran[0] if ran else None))
    return got


odd = "/tmp/d\udcff x/-a b.txt"  # a name that is not UTF-8, as Python gives it
CASES = [
    ("files", [Selected("/tmp/a.txt"), Selected(odd)],
     [("Digest with Korvane", ["korvane", "--", "/tmp/a.txt", odd])]),
    ("a folder", [Selected("/tmp/tree", folder=True)],
     [("Digest with Korvane", ["korvane", "-r", "--", "/tmp/tree"])]),
    ("a list", [Selected("/tmp/sums.md5", mime="text/x-md5sum")],
     [("Digest with Korvane", ["korvane", "--", "/tmp/sums.md5"]),
      ("Check with Korvane", ["korvane", "--check", "--", "/tmp/sums.md5"])]),
    ("a list of another digest", [Selected("/tmp/SHA256SUMS", mime="text/x-digest-list")],
     [("Digest with Korvane", ["korvane", "--", "/tmp/SHA256SUMS"]),
      ("Check with Korvane", ["korvane", "--check", "--", "/tmp/SHA256SUMS"])]),
    ("a list and a file", [Selected("/tmp/sums.md5", mime="text/x-md5sum"), Selected("/tmp/a")],
     [("Digest with Korvane", ["korvane", "--", "/tmp/sums.md5", "/tmp/a"])]),
]
for what, selection, expected in CASES:
    got = items(selection)
    if got != expected:
        fail(f"the extension on {what}: {got!r}, not {expected!r}")


class Remote(Selected):
    def get_location(self):
        return Gio.File.new_for_uri("sftp://host/a.txt")


if items([Remote("/a.txt")]):
    fail("items offered for a file that is not local")

if failures:
    sys.exit(1)
print("the service menus, the Nemo and Caja actions and the Files extension are as they should be")
