#pragma once
#include <memory>
#include <string>

#include "platform/folder_listing.h"

// A listing of a folder through opendir/readdir; the empty text is the root.
// On failure *failure (when given) gets strerror's text, or the empty text
// when no folder has that name.
std::unique_ptr<FolderListing> OpenPosixListing(const char* folder, std::string* failure);

// Whether a file system of this statfs type keeps its inode numbers apart:
// a FUSE file system may give every entry the number it likes.
bool NumbersEntriesApart(long fileSystemType);
