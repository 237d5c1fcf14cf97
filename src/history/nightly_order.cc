/*
 * Gives each folder the oldest check time among its files, then sorts by folder and within it.
 */
#include "history/nightly_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>

#include "platform/path_style.h"

namespace {

constexpr int64_t kNeverChecked = std::numeric_limits<int64_t>::min();

std::string FolderOf(const char* path) {
  const char* last = path;
  for (const char* at = path; *at != '\0'; ++at)
    if (std::strchr(kPathSeparators, *at) != nullptr) last = at;
  return std::string(path, static_cast<size_t>(last - path));
}

struct Place {
  int64_t folderKey;
  size_t folderFirst;
  int64_t key;
  size_t index;
  // folderFirst keeps two folders with equal keys from mixing their files.
  bool operator<(const Place& other) const {
    if (folderKey != other.folderKey) return folderKey < other.folderKey;
    if (folderFirst != other.folderFirst) return folderFirst < other.folderFirst;
    if (key != other.key) return key < other.key;
    return index < other.index;
  }
};

}  // namespace

std::vector<const char*> NightlyOrder(const std::vector<const char*>& paths, CheckHistory& history) {
  std::vector<Place> places(paths.size());
  std::map<std::string, size_t> folderOf;  // a folder's first file's place
  for (size_t i = 0; i < paths.size(); ++i) {
    CheckRecord record;
    // A failed Find also counts as never checked, which puts the file ahead of checked ones.
    const int64_t key = history.Find(paths[i], &record) ? record.checkedAt : kNeverChecked;
    places[i] = {key, i, key, i};
    // emplace keeps an earlier entry, so this is the folder's first file, whose place gathers the
    // lowest key.
    const auto found = folderOf.emplace(FolderOf(paths[i]), i);
    Place& first = places[found.first->second];
    first.folderKey = std::min(first.folderKey, key);
    places[i].folderFirst = found.first->second;
  }
  // Only now is each folder's lowest key final: with a/1 checked at 50, b/1 at 30 and a/2 at 10,
  // the order is a/2, a/1, b/1.
  for (Place& place : places) place.folderKey = places[place.folderFirst].folderKey;
  std::sort(places.begin(), places.end());
  std::vector<const char*> ordered;
  ordered.reserve(paths.size());
  for (const Place& place : places) ordered.push_back(paths[place.index]);
  return ordered;
}
