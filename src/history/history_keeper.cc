/*
 * Stamps the file, then within one exchange finds its earlier record, judges the new verdict
 * against it and stores the record that follows from both.
 */
#include "history/history_keeper.h"

#include <ctime>

#include "platform/history_place.h"

bool HistoryKeeper::Keep(const char* path, bool passed, const std::string& reasons, const std::string& audioMd5,
                         HistoryNote* note, bool quick) {
  CheckRecord now;
  now.path = path;
  const FileStamp stamp = ReadFileStamp(path);
  now.stampKnown = stamp.known;
  now.device = stamp.device;
  now.inode = stamp.inode;
  now.size = stamp.size;
  now.modifiedNs = stamp.modifiedNs;
  now.checkedAt = now_ != nullptr ? now_() : static_cast<int64_t>(std::time(nullptr));
  now.passed = passed;
  now.reasons = reasons;
  now.audioMd5 = audioMd5;
  now.kind = quick ? "quick" : "full";
  CheckRecord previous;
  if (!history_.BeginExchange()) return false;
  const bool known = history_.Find(now.path, &previous);
  // Find is false for a file never checked and for a failed read alike; taken for a first check,
  // the latter would overwrite the dates kept.
  if (!known && !history_.Failure().empty()) {
    history_.AbandonExchange();
    return false;
  }
  note->known = known;
  note->lastChecked = known ? previous.checkedAt : 0;
  note->lastPassed = known && previous.passed;
  note->judgement = Judge(known ? &previous : nullptr, now);
  // A passing file judged Changed could otherwise gain a line too.
  note->line = passed ? std::string() : HistoryLine(note->judgement);
  return history_.Store(NextRecord(known ? &previous : nullptr, now, note->judgement));
}
