#pragma once
#include <memory>
#include <string>

#include "platform/folder_listing.h"

// A listing of a folder through FindFirstFileW (the "\\?\" form of the
// folder + "\*"), FindNextFileW and FindClose; "C:" lists the whole drive.
// On failure *failure (when given) gets the system's message, or the empty
// text when no folder has that name.
std::unique_ptr<FolderListing> OpenWin32Listing(const char* folder, std::string* failure);
