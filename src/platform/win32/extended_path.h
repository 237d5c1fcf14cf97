#pragma once
#include <string>

// The full path of a UTF-8 path (WindowsFullPathAsText against the process's
// current folder, and "D:x" against drive D's own, "=D:"): every name kept as
// written. False when it cannot be made.
bool FullPathOf(const char* path, std::string* full);

// The "\\?\" form of a path's full path ("\\?\UNC\server\share\..." for a
// share) as the wide text the Windows calls take. Every open of a file, a
// listing and an attribute lookup goes through it, so that the name on disk
// is meant, whatever it is: "aux.wv" is a file, not the serial port, and
// "Dot." keeps its dot. It also lifts the 259-character limit. The empty
// text when the path is not UTF-8 or has no full path, which no call finds.
std::wstring ExtendedWidePath(const char* path);
