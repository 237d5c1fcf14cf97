#pragma once
#include <string>

// The user's wish that no start write the folder menu (`--remove-menu`),
// kept in the user's settings as the file $XDG_CONFIG_HOME/sonaudit/folder-menu
// holding "off", until `--add-menu` removes it.

// Whether the file says "off".
bool FolderMenuRefused();
// Writes the file (refused) or removes it; false when that failed, or when
// the home is not the user's own (a file root left there would be one the
// user could not remove).
bool RecordFolderMenuRefused(bool refused);
// The file's path, for the words that say it could not be written.
std::string FolderMenuSettingPath();
