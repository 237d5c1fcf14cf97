#pragma once
#include <functional>
#include <string>

// Makes a '/'-separated path absolute against currentFolder the way the POSIX
// build does it: as text only, without asking the disk and without following
// links. Empty components and "." are dropped, ".." removes the component
// before it (at the root it stays at the root). The empty path stands for the
// root. The result has no trailing '/', except the root itself, "/".
// False only without a path, or for a relative one without a current folder.
bool AbsolutePathAsText(const char* currentFolder, const char* path, std::string* absolute);

// The same, but a ".." is folded only where that names what it names on the
// disk: after a folder that is no link (isPlainFolder, asked of the absolute
// path so far). After a link ".." leads above the link's target, and after
// a name that is not there the path names nothing: there it is kept, so the
// result names what the path named, and no link is resolved.
bool AbsolutePathKeepingLinks(const char* currentFolder, const char* path,
                              const std::function<bool(const std::string&)>& isPlainFolder, std::string* absolute);
