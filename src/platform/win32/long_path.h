#pragma once
#include <string>

// A UTF-8 path in the form given, each component that may be a short (8.3)
// name (one holding '~') replaced by the name the entry bears on disk. The
// drive, share or "\\?\" prefix, "." and ".." stay as written; a component
// that cannot be looked up stays too.
std::string LongPathOf(const char* path);
