# Korvane in the Files (Nautilus) context menu: "Digest with Korvane" on files and folders,
# "Check with Korvane" on digest lists. Each item runs korvane with the selected paths, as a
# start from the command line does, so a running copy takes them over.
import subprocess

from gi import require_version

require_version("Nautilus", "4.0")
from gi.repository import GObject, Nautilus  # noqa: E402

LIST_TYPES = ("text/x-md5sum", "text/x-digest-list")


def _paths(files):
    """The selection's local paths, or None when any item is not a local file."""
    paths = []
    for info in files:
        location = info.get_location()
        path = location.get_path() if location is not None else None
        if path is None:
            return None
        paths.append(path)
    return paths


def _is_list(info):
    return info.get_mime_type() in LIST_TYPES or info.get_name().lower().endswith(".md5")


def commands(files):
    """(name, label, argv) of each item the selection `files` gets."""
    paths = _paths(files)
    if not paths:
        return []
    # A folder is walked whole; files named with it are their own batch each, as -r takes them.
    folders = any(info.is_directory() for info in files)
    digest = ["korvane", "-r", "--"] if folders else ["korvane", "--"]
    items = [("KorvaneDigest", "Digest with Korvane", digest + paths)]
    if not folders and all(_is_list(info) for info in files):
        items.append(("KorvaneCheck", "Check with Korvane", ["korvane", "--check", "--"] + paths))
    return items


def _run(_item, argv):
    subprocess.Popen(argv, stdin=subprocess.DEVNULL, start_new_session=True)


class KorvaneMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, files):
        items = []
        for name, label, argv in commands(files):
            item = Nautilus.MenuItem(name=name, label=label, icon="korvane")
            item.connect("activate", _run, argv)
            items.append(item)
        return items
