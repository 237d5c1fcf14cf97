#pragma once
#include <string>
#include <vector>

class FileSystem;

// A path as the command line gives it, after the program's own expansion
// of wildcards where the shell does none (Windows).
struct GivenPath {
  std::string text;             // as typed: what a message about it quotes
  bool currentFolder = false;   // no path was given
  bool matchesNothing = false;  // a pattern that no name matches
};

// The arguments, or the current folder without one. Where no shell expands
// '*' and '?' (Windows), a pattern stands for every name it matches; one
// that matches none is kept, to be named as a path that names nothing.
std::vector<GivenPath> GivenPathsOf(FileSystem& fileSystem, const std::vector<std::string>& arguments);

// A path given, taken as the run reads it.
struct Target {
  std::string path;   // as every check and open reads it (FileSystem::WorkingForm)
  std::string given;  // as the user gave it, normalised: what the log shows
};

// The path given as an absolute, normalised target; false when it names
// nothing that can be taken (an empty path, a pattern that matched nothing,
// a path too long for the platform, an unreadable current folder).
bool TakeTarget(FileSystem& fileSystem, const GivenPath& path, Target* target);

// Whether a file's name ends in ".wv", in any letter case: the only files
// given by name that a run checks. Any other (a cover, a cue sheet, an old
// report that a pattern such as "Album/*" matched) is passed over, never
// called bad.
bool HasWavpackName(const std::string& path);

// Of the files given by name that bear no .wv name, those passed over: all
// but a correction file (".wvc" in any case) whose .wv file is among the
// files listed, which is checked with its pair and named nowhere else.
std::vector<Target> FilesToPassOver(const std::vector<Target>& notWavpack, const std::vector<const char*>& listed);

// A folder's path as shown: the root, whose path normalises to the empty
// text, as the separator.
const char* PathOrRoot(const std::string& path);
