#pragma once
#include <cstddef>

// How the platform writes paths: the separator that joins a folder and a name,
// the separators a path may be split at, the characters the target's cleanup
// removes, and the longest target the program takes. No path is held in a
// buffer of fixed size.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
// Windows accepts both slashes in a path.
constexpr char kPathSeparators[] = "\\/";
// None of these can stand in a Windows name; a stray '"' comes from shell
// quoting of a path that ends in a backslash ("C:\Music\").
constexpr char kCharactersNotInNames[] = "\n\r\"*<>?|";
// "\\?\" and "\\.\" open a path in the system's own namespaces: kept as they
// are by the target's cleanup.
constexpr bool kHasNamespacePrefixes = true;
// The longest target the program takes, in UTF-16 units (PathCharacterCount):
// what the system takes at all. A plain path past the 259 characters of a
// Windows path is opened, as every path is, through its "\\?\" form, which
// lifts that limit.
constexpr size_t kLongestTarget = 32767;
// Whether a drive keeps the Unix system folders at its top (path_checks.h).
constexpr bool kUnixFoldersAtDriveTop = false;
// Whether the system finds a name in any letter case.
constexpr bool kNamesIgnoreCase = true;
#else
constexpr char kPathSeparator = '/';
constexpr char kPathSeparators[] = "/";
// Every byte but '/' and NUL is legal in a Linux name ("What's Going On?").
constexpr char kCharactersNotInNames[] = "";
constexpr bool kHasNamespacePrefixes = false;
// Any target: a folder deeper than PATH_MAX is opened a stretch at a time.
constexpr size_t kLongestTarget = static_cast<size_t>(-1);
constexpr bool kUnixFoldersAtDriveTop = true;
constexpr bool kNamesIgnoreCase = false;
#endif
