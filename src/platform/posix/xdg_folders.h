#pragma once
#include <string>
#include <vector>

// The folders the XDG base-directory rules give the user's data and
// settings, and where installed programs are found. A relative setting is
// ignored, as the rules say; an empty result means there is no such folder
// (HOME unset or relative too).

// $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataFolder();
// $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserConfigFolder();
// Whether $HOME is an absolute path to a folder that the effective user
// owns. Not so for root run with a user's HOME (sudo -E, or a sudo that keeps
// HOME): what root makes there the user cannot remove.
bool IsUsersOwnHome();
// The absolute folders of $XDG_CONFIG_DIRS in their order, else /etc/xdg.
std::vector<std::string> SystemConfigFolders();
// The absolute folders of $XDG_DATA_DIRS in their order, else /usr/local/share
// and /usr/share: where packages put what every user's desktop reads.
std::vector<std::string> SystemDataFolders();

// Whether an executable file of this name is in one of PATH's absolute
// folders (the usual system folders when PATH is unset).
bool IsOnSearchPath(const char* name);
