#pragma once
#include <string>

#include "platform/file_system.h"

// Small tests on path texts, shared by the run driver, the report and the
// file finder. Paths are zero-terminated UTF-8 texts of any length.

// Cleans the scan target in place: removes every character that cannot stand
// in a name on this platform (kCharactersNotInNames; none on Linux), then the
// one trailing separator, if any (on Windows both after a leading "\\?\" or
// "\\.\", which stays). Never makes the text longer. On Linux "/" becomes the
// empty text, which stands for the root.
void NormalizePath(char* text);

// NormalizePath with the characters to remove and the separators given, so
// that each platform's rule can be checked on any platform. Works byte by byte.
// With keepNamespacePrefix (Windows) a leading "\\?\" or "\\.\" is kept as it
// is, and the rule applies to what follows it; so are the two separators
// that open a network path ("\\" stays "\\", never "\").
void NormalizePathWith(char* text, const char* charactersToRemove, const char* separators,
                       bool keepNamespacePrefix = false);

// True when path names an existing entry that is not a folder. The path is
// taken literally (no wildcards).
bool FileExists(FileSystem& fileSystem, const char* path);

// The first component of path after its drive prefix (FileSystem::
// DrivePrefixLength: "C:\" on Windows, the mount point and its '/' on Linux),
// whole. False when there is none: an empty path, a drive root itself, or a
// path that starts with a separator right after its prefix (a network path).
bool FirstPathComponent(FileSystem& fileSystem, const char* path, std::string* component);

// Whether path (absolute or relative) is, or lies inside, the recycle bin at
// the top of its drive: a first component "RECYCLED", "Recycler" or
// "$Recycle.Bin", in any letter case, that carries the system's mark
// (FileSystem::MarkedAsSystemFolder: on Windows the hidden or system
// attribute). False when the path cannot be made absolute (a relative path
// and no current folder).
bool IsRecycleBinPath(FileSystem& fileSystem, const char* path);

// The same for "System Volume Information".
bool IsVolumeInfoPath(FileSystem& fileSystem, const char* path);

// Whether path is, or lies inside, a system folder: the recycle bin and
// volume information on a drive Windows writes
// (FileSystem::HoldsWindowsSystemFolders), the Unix folders at a drive's top,
// the user's own trash, or a pseudo file system. The full path is tested, so
// the answer does not depend on the folder the program was started in.
bool IsSystemPath(FileSystem& fileSystem, const char* path);
