/*
 * Leaves a file out only when its record passed, is recent and still matches the disk; a failed
 * Find keeps it.
 */
#include "history/passed_over.h"

#include "history/history_state.h"
#include "platform/history_place.h"

namespace {

bool RecentlyPassed(const char* path, CheckHistory& history, int64_t now, uint64_t within) {
  CheckRecord before;
  if (!history.Find(path, &before) || !before.passed) return false;
  // An age equal to within is too old: with within 100 and now 1000, a check at 901 counts, one at
  // 900 does not.
  if (now - before.checkedAt >= static_cast<int64_t>(within)) return false;
  const FileStamp stamp = ReadFileStamp(path);
  CheckRecord current;
  // The fields SameFile compares; an unknown stamp never matches, so the file is checked.
  current.stampKnown = stamp.known;
  current.size = stamp.size;
  current.modifiedNs = stamp.modifiedNs;
  return SameFile(before, current);
}

}  // namespace

std::vector<const char*> WithoutRecentlyPassed(const std::vector<const char*>& paths, CheckHistory& history,
                                               int64_t now, uint64_t within, int* passedOver) {
  std::vector<const char*> kept;
  kept.reserve(paths.size());
  *passedOver = 0;
  for (const char* path : paths) {
    if (RecentlyPassed(path, history, now, within))
      ++*passedOver;
    else
      kept.push_back(path);
  }
  return kept;
}
