#pragma once
#include <memory>

#include "platform/folder_listing.h"

// A listing of a folder through opendir/readdir; the empty text is the root.
std::unique_ptr<FolderListing> OpenPosixListing(const char* folder);
