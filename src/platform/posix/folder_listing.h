#pragma once
#include <memory>
#include <string>

#include "platform/folder_listing.h"

// A listing of a folder through opendir/readdir; the empty text is the root.
// On failure *failure (when given) gets strerror's text, or the empty text
// when no folder has that name.
std::unique_ptr<FolderListing> OpenPosixListing(const char* folder, std::string* failure);
