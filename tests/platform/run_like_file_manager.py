#!/usr/bin/python3
"""Runs folder-menu entries the way each file manager runs them.

Reads jobs from standard input, four NUL-terminated fields each: the file
manager (nautilus, caja, nemo, thunar, pcmanfm-qt), the entry's file, the
folder clicked and the file the run records into (SONAUDIT_RECORD for it).
Each file manager's way is taken from its documented behaviour, with GLib's
own key-file reader and command-line parser, which they all use:

- nautilus, caja: the script runs in the folder above the one selected, with
  its name as the argument and the folder's path (and a line feed) in
  <NAME>_SCRIPT_SELECTED_FILE_PATHS;
- nemo: Exec read as a key-file string; %F and %f replaced by the path in
  single quotes (Quote=single); the line split as a shell command line;
- thunar: <command> of the action with our unique id; %f replaced by the
  path as g_shell_quote quotes it, %% by %; the line split likewise;
- pcmanfm-qt: Exec of the profile by the Desktop Entry rules: split by its
  quoting, then an argument that is %f becomes the path, %% becomes %; and
  the way libfm-qt does it, which must come to the same: %f replaced by the
  path as g_shell_quote quotes it and %% by % in the whole line, then split.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402


def key_file_string(path, group, key):
    key_file = GLib.KeyFile()
    key_file.load_from_file(path, GLib.KeyFileFlags.NONE)
    return key_file.get_string(group, key)


def replace_codes(line, codes):
    out = []
    i = 0
    while i < len(line):
        if line[i] == "%" and i + 1 < len(line) and line[i + 1] in codes:
            out.append(codes[line[i + 1]])
            i += 2
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def parsed(line):
    ok, argv = GLib.shell_parse_argv(line)
    return argv


def command_for(manager, entry, folder):
    if manager in ("nautilus", "caja"):
        return [entry, os.path.basename(folder)], os.path.dirname(folder), {
            manager.upper() + "_SCRIPT_SELECTED_FILE_PATHS": folder + "\n"}
    if manager == "nemo":
        exec_line = key_file_string(entry, "Nemo Action", "Exec")
        quoted = "'" + folder.replace("'", "'\\''") + "'"
        return parsed(replace_codes(exec_line, {"F": quoted, "f": quoted})), None, {}
    if manager == "thunar":
        for action in ElementTree.parse(entry).getroot().iter("action"):
            if action.findtext("unique-id") == "sonaudit-folder-check":
                line = action.findtext("command")
                return parsed(replace_codes(line, {"f": GLib.shell_quote(folder), "%": "%"})), None, {}
        raise SystemExit("no action of ours in " + entry)
    if manager == "pcmanfm-qt":
        exec_line = key_file_string(entry, "X-Action-Profile folder", "Exec")
        argv = [folder if word == "%f" else replace_codes(word, {"%": "%"}) for word in parsed(exec_line)]
        libfm_qt = parsed(replace_codes(exec_line, {"f": GLib.shell_quote(folder), "%": "%"}))
        if argv != libfm_qt:
            raise SystemExit("the Desktop Entry rules and libfm-qt differ on " + exec_line)
        return argv, None, {}
    raise SystemExit("unknown file manager " + manager)


def main():
    fields = sys.stdin.buffer.read().split(b"\0")[:-1]
    for i in range(0, len(fields), 4):
        manager, entry, folder, record = (os.fsdecode(f) for f in fields[i:i + 4])
        argv, working_folder, variables = command_for(manager, entry, folder)
        environment = dict(os.environ, SONAUDIT_RECORD=record, **variables)
        subprocess.run(argv, cwd=working_folder, env=environment, check=False)


main()
