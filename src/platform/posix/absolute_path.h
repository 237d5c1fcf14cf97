#pragma once
#include <string>

// Makes a '/'-separated path absolute against currentFolder the way the POSIX
// build does it: as text only, without asking the disk and without following
// links. Empty components and "." are dropped, ".." removes the component
// before it (at the root it stays at the root). The empty path stands for the
// root. The result has no trailing '/', except the root itself, "/".
// False only without a path, or for a relative one without a current folder.
bool AbsolutePathAsText(const char* currentFolder, const char* path, std::string* absolute);
