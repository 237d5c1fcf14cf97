#include "discovery/wildcard_paths.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "discovery/name_pattern.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace {

// Where the last part begins: after the last separator, and on Windows
// never inside a namespace prefix or a drive letter.
size_t LastPartStart(const std::string& path) {
  if (kHasNamespacePrefixes) return WindowsLastPartStart(path.c_str());
  const size_t separator = path.find_last_of(kPathSeparators);
  return separator == std::string::npos ? 0 : separator + 1;
}

// The folder a pattern's last part is matched in, as the file system lists
// it: "C:\" as "C:" (the whole drive), "D:" alone as drive D's current folder
// ("D:."), nothing before the last part as the current folder.
std::string ListedFolder(const std::string& folderPart) {
  if (folderPart.size() > 1 && std::strchr(kPathSeparators, folderPart.back()) != nullptr)
    return folderPart.substr(0, folderPart.size() - 1);
  if (folderPart.empty() || (folderPart.size() == 2 && folderPart[1] == ':')) return folderPart + ".";
  return folderPart;
}

// Names that differ only in the case of A-Z count as equal here, so std::sort may leave them in
// either order.
bool NameGoesBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return FoldAsciiCase(static_cast<unsigned char>(x)) < FoldAsciiCase(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool HasWildcard(const std::string& path) { return path.find_first_of("*?", LastPartStart(path)) != std::string::npos; }

bool HoldsWildcard(const std::string& path) {
  const size_t prefix = kHasNamespacePrefixes ? WindowsNamespacePrefixLength(path.c_str()) : 0;
  return path.find_first_of("*?", prefix) != std::string::npos;
}

std::vector<std::string> ExpandWildcards(FileSystem& fileSystem, const std::string& pattern) {
  const size_t start = LastPartStart(pattern);
  const std::string folderPart = pattern.substr(0, start);  // as typed, its separator included
  const std::string mask = pattern.substr(start);
  std::vector<std::string> names;
  std::unique_ptr<FolderListing> listing = fileSystem.OpenListing(ListedFolder(folderPart).c_str(), nullptr);
  FolderEntry entry;
  while (listing && listing->Next(&entry)) {
    if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0 &&
        MatchesNamePattern(entry.name, mask.c_str()))
      names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), NameGoesBefore);
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(folderPart + name);
  return paths;
}
