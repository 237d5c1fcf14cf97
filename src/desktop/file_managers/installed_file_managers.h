#pragma once
#include <vector>

#include "desktop/menu_entry.h"

// The folder-menu entries of the file managers besides Dolphin (Nautilus,
// Caja, Nemo, Thunar, PCManFM-Qt) whose program is on the PATH: one
// installed later gets its entry at the next start. They live until the
// process ends.
std::vector<MenuEntry*> InstalledFileManagerEntries();
