#pragma once
#include "desktop/file_managers/file_manager_entry.h"

// A script in a file manager's scripts folder (Nautilus, Caja), which offers
// it under right-click -> Scripts. Both build its command line through
// GLib's command-line app info, which expands desktop-entry field codes in
// it: "%%" in a name selected becomes "%", "% " and "%F" vanish. So the
// script ignores its arguments and takes the selection from what the file
// manager sets exactly, <PREFIX>_SCRIPT_SELECTED_URIS (one URI a line; a
// path holding a line break is only there whole), else the folder shown,
// <PREFIX>_SCRIPT_CURRENT_URI (a click on the background). Every file:///
// item, folder or file, is checked in one run in one terminal; for
// anything else (the trash, a network place) the user is told, in a
// terminal, that only folders on this computer can be checked.
class ScriptMenuEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "Sonaudit";

  // kind: the file manager's (its fileName, mode and ownLine are the
  // script's own); variablePrefix: "NAUTILUS" or "CAJA".
  ScriptMenuEntry(Kind kind, const char* variablePrefix);

  // Any absolute path: in single quotes a shell takes every byte as it is.
  // False, once open, when the scripts folder's own path holds a '%': the
  // file manager's expansion would change it and run nothing.
  bool CommandFor(const char* programPath, std::string* command) override;

  // The words the script shows for what cannot be checked, before the list
  // of those items.
  static const char kElsewhereText[];

 private:
  const char* variablePrefix;
};
