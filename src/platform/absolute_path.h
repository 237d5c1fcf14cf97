#pragma once
#include <cstddef>

// Makes a '/'-separated path absolute against currentFolder the way the POSIX
// build does it: as text only, without asking the disk and without following
// links. Empty components and "." are dropped, ".." removes the component
// before it (at the root it stays at the root). The empty path stands for the
// root. The result has no trailing '/', except the root itself, "/".
// False when the result does not fit in size bytes.
bool AbsolutePathAsText(const char* currentFolder, const char* path, char* buffer, size_t size);
