#pragma once
#include <map>
#include <string>

// Everything below a folder, by path relative to it: a file's bytes, "<folder>"
// for a folder, "<link to TARGET>" for a symbolic link (not followed). Read
// by descriptor, name by name, so that trees whose paths pass PATH_MAX are
// read whole. Comparing two snapshots shows every file made, changed or
// removed in between. Throws std::runtime_error when a folder cannot be read.
std::map<std::string, std::string> SnapshotTree(const std::string& top);

// The bytes of a file of an open folder, never through a link. False when it
// cannot be opened.
bool ReadFileAt(int folder, const char* name, std::string* bytes);
