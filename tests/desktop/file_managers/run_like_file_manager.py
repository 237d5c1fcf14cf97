#!/usr/bin/python3
"""Runs folder-menu entries the way each file manager runs them.

Reads jobs from standard input, five NUL-terminated fields each: the file
manager (nautilus, caja, nemo, thunar, pcmanfm-qt, dolphin), the entry's
file, what was clicked (selected: the item at the path; background: the
folder's background; trash: an item of that name in the trash), the path
(for selected, several items of one folder may be given, joined by a 0x1f
byte) and the file the run records into (SONAUDIT_RECORD for it). Each file
manager's way is taken from its documented behaviour, with GLib's own
key-file reader, command-line parser and app info, which they all use:

- nautilus, caja: the script path and the names selected, each put in
  single quotes by g_shell_quote, make one command line, launched through
  g_app_info_create_from_commandline, which expands field codes in all of
  it; from the folder shown (their own working folder, here the runner's,
  when that is not a local folder). The arguments are the names relative
  to the folder shown; an item in the trash is none for Nautilus (not a
  local file) and its bare name for Caja. <NAME>_SCRIPT_SELECTED_FILE_PATHS
  holds the local paths, a line feed after each, <NAME>_SCRIPT_SELECTED_URIS
  the URIs alike, <NAME>_SCRIPT_CURRENT_URI the folder shown;
- nemo: Exec read as a key-file string; %F replaced by the paths, each in
  single quotes (Quote=single), %f by the first, %U by the URIs alike; the
  line split as a shell command line. An item in the trash has no path:
  its path is '' there;
- thunar: <command> of the action with our unique id; %F replaced by the
  paths, each as g_shell_quote quotes it, %f by the first, %% by %; the
  line split likewise;
- pcmanfm-qt: Exec of the profile by the Desktop Entry rules: split by its
  quoting, then an argument that is %F becomes the paths, %f the first, %U
  the URIs, %% becomes %; and the way libfm-qt does it, which must come to
  the same: the codes replaced by the paths (URIs) as g_shell_quote quotes
  them and %% by % in the whole line, then split. An item in the trash has
  no path: its trash:/// URI stands for it there;
- dolphin: as KDE Frameworks 5 and 6 run a service menu's action: its Exec
  by the Desktop Entry rules, in a terminal (konsole -e, the default) only
  when the file's [Desktop Entry] says Terminal=true: a Terminal key in the
  action's own group is not read.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("GLib", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

TRASH_URI = "trash:///"


def key_file_string(path, group, key):
    key_file = GLib.KeyFile()
    key_file.load_from_file(path, GLib.KeyFileFlags.NONE)
    try:
        return key_file.get_string(group, key)
    except GLib.Error:
        return None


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


def desktop_entry_argv(exec_line, paths, uris):
    argv = []
    for word in parsed(exec_line):
        argv += (paths if word == "%F" else [paths[0]] if word == "%f" else uris if word == "%U"
                 else [replace_codes(word, {"%": "%"})])
    return argv


def quoted_codes(paths, quote, uris=()):
    """%F, %f and %U as a file manager that quotes the paths fills them in."""
    return {"F": " ".join(quote(path) for path in paths), "f": quote(paths[0]),
            "U": " ".join(quote(uri) for uri in uris), "%": "%"}


def trash_uri(path):
    """The trash's URI of the item named like the path's last part; the trash itself for none."""
    name = os.path.basename(path)
    return TRASH_URI + (GLib.uri_escape_string(name, "/", False) if name else "")


def single_quoted(path):
    return "'" + path.replace("'", "'\\''") + "'"


def script_launch(manager, entry, clicked, path):
    """The command line, working folder and variables of a script's run."""
    prefix = manager.upper()
    if clicked == "trash":
        # The trash shown; an item of it selected, or (no name) its background.
        shown, shown_uri = None, TRASH_URI
        name = os.path.basename(path)
        arguments = [] if manager == "nautilus" or not name else [name]
        paths, uris = "", TRASH_URI + GLib.uri_escape_string(name, "/", False) + "\n" if name else ""
    elif clicked == "background":
        shown, shown_uri = path, GLib.filename_to_uri(path, None)
        arguments, paths, uris = [], "", ""
    else:
        selected = path.split("\x1f")
        shown = os.path.dirname(selected[0])
        shown_uri = GLib.filename_to_uri(shown, None)
        arguments = [os.path.relpath(each, shown) for each in selected]
        paths = "".join(each + "\n" for each in selected)
        uris = "".join(GLib.filename_to_uri(each, None) + "\n" for each in selected)
    line = " ".join(GLib.shell_quote(word) for word in [entry] + arguments)
    variables = {prefix + "_SCRIPT_SELECTED_FILE_PATHS": paths, prefix + "_SCRIPT_SELECTED_URIS": uris,
                 prefix + "_SCRIPT_CURRENT_URI": shown_uri}
    return line, shown, variables


def launch_command_line(line, working_folder):
    """Launches as g_app_info_launch does, from the working folder, and waits."""
    app = Gio.AppInfo.create_from_commandline(line, None, Gio.AppInfoCreateFlags.NONE)
    started = []
    old = os.getcwd()
    if working_folder is not None:
        os.chdir(working_folder)
    try:
        app.launch_uris_as_manager([], None, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD,
                                   None, None, lambda info, pid, data: started.append(pid), None)
    except GLib.Error:
        pass  # nothing runs, as in the file manager
    finally:
        os.chdir(old)
    for pid in started:
        os.waitpid(pid, 0)


def run(argv, variables):
    pid = os.fork()
    if pid == 0:
        os.environ.update(variables)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    os.waitpid(pid, 0)


def run_job(manager, entry, clicked, path):
    paths = path.split("\x1f")
    if manager in ("nautilus", "caja"):
        line, working_folder, variables = script_launch(manager, entry, clicked, path)
        os.environ.update(variables)  # as the file manager sets them in its own environment
        launch_command_line(line, working_folder)
        return
    in_trash = clicked == "trash"
    uris = [trash_uri(p) if in_trash else GLib.filename_to_uri(p, None) for p in paths]
    if manager == "nemo":
        exec_line = key_file_string(entry, "Nemo Action", "Exec")
        local = ["" for p in paths] if in_trash else paths
        run(parsed(replace_codes(exec_line, quoted_codes(local, single_quoted, uris))), {})
        return
    if manager == "thunar":
        for action in ElementTree.parse(entry).getroot().iter("action"):
            if action.findtext("unique-id") == "sonaudit-folder-check":
                line = action.findtext("command")
                run(parsed(replace_codes(line, quoted_codes(paths, GLib.shell_quote))), {})
                return
        raise SystemExit("no action of ours in " + entry)
    if manager == "pcmanfm-qt":
        exec_line = key_file_string(entry, "X-Action-Profile folder", "Exec")
        local = uris if in_trash else paths
        argv = desktop_entry_argv(exec_line, local, uris)
        libfm_qt = parsed(replace_codes(exec_line, quoted_codes(local, GLib.shell_quote, uris)))
        if argv != libfm_qt:
            raise SystemExit("the Desktop Entry rules and libfm-qt differ on " + exec_line)
        run(argv, {})
        return
    if manager == "dolphin":
        argv = desktop_entry_argv(key_file_string(entry, "Desktop Action sonaudit", "Exec"), paths, uris)
        if key_file_string(entry, "Desktop Entry", "Terminal") == "true":
            argv = ["konsole", "-e"] + argv
        run(argv, {})
        return
    raise SystemExit("unknown file manager " + manager)


def main():
    fields = sys.stdin.buffer.read().split(b"\0")[:-1]
    # A terminal's "press Enter" meets the end of input at once.
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    for i in range(0, len(fields), 5):
        manager, entry, clicked, path, record = (os.fsdecode(f) for f in fields[i:i + 5])
        os.environ["SONAUDIT_RECORD"] = record
        run_job(manager, entry, clicked, path)


main()
