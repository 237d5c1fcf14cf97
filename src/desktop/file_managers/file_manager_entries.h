#pragma once
#include <vector>

#include "desktop/menu_entry.h"

// The folder-menu entries of the file managers besides Dolphin (Nautilus,
// Caja, Nemo, Thunar, PCManFM-Qt), installed or not: each says whether its
// file manager is (ReaderInstalled). They live until the process ends.
std::vector<MenuEntry*> FileManagerEntries();
