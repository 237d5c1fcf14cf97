/*
 * A path is split after its last separator, and the split decides both where HasWildcard looks and
 * what ExpandWildcards does: the front is listed, the back serves as the mask. Matching names are
 * gathered, sorted and joined to the front again. Nothing is kept between calls.
 */
#include "discovery/wildcard_paths.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "discovery/mask_match.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace {

// Where the last part begins: after the last separator, and never inside a
// namespace prefix.
size_t LastPartStart(const std::string& path) {
  const size_t prefix = kHasNamespacePrefixes ? WindowsNamespacePrefixLength(path.c_str()) : 0;
  const size_t separator = path.find_last_of(kPathSeparators);
  const size_t start = separator == std::string::npos ? 0 : separator + 1;
  return std::max(start, prefix);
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
  // "C:\" lists as "C:", a bare pattern in the current folder.
  std::string folder = folderPart;
  // A lone separator stays, since removing it would turn the root into the current folder below.
  if (folder.size() > 1 && std::strchr(kPathSeparators, folder.back()) != nullptr) folder.pop_back();
  if (folder.empty()) folder = ".";
  std::vector<std::string> names;
  std::unique_ptr<FolderListing> listing = fileSystem.OpenListing(folder.c_str(), nullptr);
  FolderEntry entry;
  while (listing && listing->Next(&entry)) {
    // A mask such as "*" would otherwise match the two dot entries too.
    if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0 && MatchesMask(entry.name, mask.c_str()))
      names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), NameGoesBefore);
  std::vector<std::string> paths;
  // Joining to folderPart, not folder, keeps "*.wv" giving "a.wv" rather than a path that starts
  // with the substituted ".".
  for (const std::string& name : names) paths.push_back(folderPart + name);
  return paths;
}
