#pragma once
#include <memory>

#include "platform/folder_listing.h"

// A listing of a folder through FindFirstFileW (the "\\?\" form of the
// folder + "\*"), FindNextFileW and FindClose; "C:" lists the whole drive.
std::unique_ptr<FolderListing> OpenWin32Listing(const char* folder);
