#pragma once
#include <memory>

#include "platform/folder_listing.h"

// A listing of a folder through FindFirstFileA (folder + "\*"),
// FindNextFileA and FindClose; "C:" lists the whole drive.
std::unique_ptr<FolderListing> OpenWin32Listing(const char* folder);
