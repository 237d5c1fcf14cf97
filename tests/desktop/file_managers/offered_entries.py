#!/usr/bin/python3
"""Prints the folder-menu entries named Sonaudit that a file manager offers on
a folder, one file a line, found the way it finds them in the user's data
folder ($XDG_DATA_HOME) and the system's ($XDG_DATA_DIRS):

- dolphin: kio/servicemenus/*.desktop of every data folder, the user's
  first; of files of the same name only the first is read (so the user's
  hides the system's), and one in the user's folder only with its run bit;
- nemo: nemo/actions/*.nemo_action of every data folder, each read: a
  user's file beside a system file of the same name is a second item;
- pcmanfm-qt, caja (with caja-actions): file-manager/actions/*.desktop of
  every data folder, the system's first: of files of the same name only
  the first is read (so the system's hides the user's).

   offered_entries.py dolphin|nemo|pcmanfm-qt|caja
"""
import os
import sys

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402


def data_folders():
    home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.environ["HOME"], ".local/share")
    system = [f for f in os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":") if f]
    return home, system


def read_string(path, group, key):
    key_file = GLib.KeyFile()
    try:
        key_file.load_from_file(path, GLib.KeyFileFlags.NONE)
        return key_file.get_string(group, key)
    except GLib.Error:
        return None


def files_in(folders, subfolder, suffix, unique):
    found, seen = [], set()
    for folder in folders:
        place = os.path.join(folder, subfolder)
        for name in sorted(os.listdir(place)) if os.path.isdir(place) else []:
            if not name.endswith(suffix) or (unique and name in seen):
                continue
            seen.add(name)
            found.append(os.path.join(place, name))
    return found


def dolphin(home, system):
    offered = []
    for path in files_in([home] + system, "kio/servicemenus", ".desktop", unique=True):
        if path.startswith(home + "/") and not os.access(path, os.X_OK):
            continue
        mime_types = read_string(path, "Desktop Entry", "MimeType") or ""
        actions = [a for a in (read_string(path, "Desktop Entry", "Actions") or "").split(";") if a]
        if "inode/directory" in mime_types.split(";") and any(
                read_string(path, "Desktop Action " + a, "Name") == "Sonaudit" for a in actions):
            offered.append(path)
    return offered


def nemo(home, system):
    return [path for path in files_in(system + [home], "nemo/actions", ".nemo_action", unique=False)
            if read_string(path, "Nemo Action", "Name") == "Sonaudit"
            and read_string(path, "Nemo Action", "Active") != "false"
            and "dir" in (read_string(path, "Nemo Action", "Extensions") or "").split(";")]


def file_manager_actions(home, system):
    return [path for path in files_in(system + [home], "file-manager/actions", ".desktop", unique=True)
            if read_string(path, "Desktop Entry", "Type") == "Action"
            and read_string(path, "Desktop Entry", "Name") == "Sonaudit"]


def main():
    home, system = data_folders()
    manager = sys.argv[1]
    lookups = {"dolphin": dolphin, "nemo": nemo, "pcmanfm-qt": file_manager_actions, "caja": file_manager_actions}
    for path in lookups[manager](home, system):
        print(path)


main()
