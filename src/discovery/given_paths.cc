#include "discovery/given_paths.h"

#include <algorithm>
#include <cstring>

#include "discovery/path_checks.h"
#include "discovery/wildcard_paths.h"
#include "platform/arguments.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/text.h"

std::vector<GivenPath> GivenPathsOf(FileSystem& fileSystem, const std::vector<std::string>& arguments) {
  std::vector<GivenPath> given;
  if (arguments.empty()) given.push_back({std::string(), true, false});
  for (const std::string& argument : arguments) {
    if (!kProgramExpandsWildcards || !HoldsWildcard(argument)) {
      given.push_back({argument, false, false});
      continue;
    }
    // Never cleaned into another path: "D:\*\" is not the drive D:.
    const std::vector<std::string> matches =
        HasWildcard(argument) ? ExpandWildcards(fileSystem, argument) : std::vector<std::string>();
    if (matches.empty()) given.push_back({argument, false, true});
    for (const std::string& match : matches) given.push_back({match, false, false});
  }
  return given;
}

// A target too long for the platform's paths (counted in its own
// characters; on Windows 32,767, what the "\\?\" form that every path is
// opened through holds) is refused rather than cut to another path, and so
// is an empty one: it names nothing (an unset shell variable), and taken as
// the root it would search the whole machine.
bool TakeTarget(FileSystem& fileSystem, const GivenPath& path, Target* target) {
  if (path.matchesNothing) return false;
  std::string taken;
  if (!path.currentFolder) {
    if (path.text.empty()) return false;
    taken = path.text;
  } else if (!fileSystem.CurrentFolder(&taken)) {
    return false;
  }
  if (PathCharacterCount(taken.c_str()) > kLongestTarget) return false;
  // A lone separator is the top of the current drive, as "cd \" means in
  // cmd ("C:", "\\server\share"); on Linux the root.
  if (taken.size() == 1 && FirstPathSeparator(taken.c_str()) != nullptr) {
    const std::string separator = taken;
    if (!fileSystem.FullPath(separator.c_str(), &taken)) return false;
  }
  // On Linux the log and the report name files by absolute paths, right
  // wherever the report is read from.
  std::string absolute;
  if (!fileSystem.AbsoluteTarget(taken.c_str(), &absolute)) return false;
  NormalizePath(&absolute[0]);
  absolute.resize(strlen(absolute.c_str()));
  // Every rule, the search and the report read the working form (on Windows
  // the full path, its short names long); the locating line shows what was
  // given.
  target->given = absolute;
  target->path = fileSystem.WorkingForm(absolute.c_str());
  return true;
}

bool HasWavpackName(const std::string& path) {
  return path.size() >= 3 && SameTextIgnoringCase(path.c_str() + path.size() - 3, ".wv", 3);
}

namespace {

bool IsCorrectionFileOf(const std::string& correction, const char* listed) {
  const size_t length = strlen(listed);
  return correction.size() == length + 1 && FoldAsciiCase(static_cast<unsigned char>(correction.back())) == 'c' &&
         HasWavpackName(listed) && SameTextIgnoringCase(correction.c_str(), listed, length);
}

}  // namespace

std::vector<Target> FilesToPassOver(const std::vector<Target>& notWavpack, const std::vector<const char*>& listed) {
  std::vector<Target> passedOver;
  for (const Target& file : notWavpack) {
    const bool paired = std::any_of(listed.begin(), listed.end(),
                                    [&](const char* path) { return IsCorrectionFileOf(file.path, path); });
    if (!paired) passedOver.push_back(file);
  }
  return passedOver;
}

const char* PathOrRoot(const std::string& path) {
  static const char kRoot[] = {kPathSeparator, '\0'};
  return path.empty() ? kRoot : path.c_str();
}
