#pragma once
#include <string>
#include <vector>

class FileSystem;

// Whether the last part of a path holds a '*' or a '?' (past a "\\?\"
// prefix on Windows, whose '?' is none).
bool HasWildcard(const std::string& path);

// Whether any part of a path does: where only the last part is expanded, a
// path with one before it names nothing (no Windows name holds either).
bool HoldsWildcard(const std::string& path);

// The paths a pattern stands for where the program expands '*' and '?'
// itself (Windows: no shell does it there, so "D:\Album\*.wv" arrives as
// typed). The last part is matched as MatchesNamePattern does against the
// names of its folder ("D:*.wv": drive D's current folder), files and
// folders alike; each path is the folder part as typed and the name, sorted
// by name ignoring case. Empty when nothing matches or the folder cannot be
// listed.
std::vector<std::string> ExpandWildcards(FileSystem& fileSystem, const std::string& pattern);
