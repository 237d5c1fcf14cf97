#include "history/history_state.h"

#include <ctime>

namespace {

// A time in local time or UTC, by strftime's format. Only the thread that
// shows the verdicts asks, so the one buffer of localtime and gmtime is not
// shared.
std::string TimeText(int64_t seconds, bool utc, const char* format) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm* parts = utc ? std::gmtime(&time) : std::localtime(&time);
  char text[32] = "";
  if (parts != nullptr) std::strftime(text, sizeof text, format, parts);
  return text;
}

std::string DateText(int64_t seconds) { return TimeText(seconds, /*utc=*/false, "%Y-%m-%d"); }

}  // namespace

bool SameFile(const CheckRecord& before, const CheckRecord& now) {
  return before.stampKnown && now.stampKnown && before.size == now.size && before.modifiedNs == now.modifiedNs;
}

HistoryJudgement Judge(const CheckRecord* previous, const CheckRecord& now) {
  if (previous == nullptr) return {HistoryState::First, 0};
  const bool same = SameFile(*previous, now);
  if (now.passed) return {same ? HistoryState::Unchanged : HistoryState::Changed, previous->lastPassedAt};
  if (same && previous->passed) return {HistoryState::NewlyDamaged, previous->lastPassedAt};
  if (!same && previous->lastPassedAt != 0) return {HistoryState::Changed, previous->lastPassedAt};
  // Bad before (and, if written to since, never passed): known damage.
  return {HistoryState::StillBad, previous->passed ? previous->checkedAt : previous->firstBadAt};
}

CheckRecord NextRecord(const CheckRecord* previous, const CheckRecord& now, const HistoryJudgement& judgement) {
  CheckRecord next = now;
  next.firstBadAt = 0;
  if (!now.passed)
    next.firstBadAt = judgement.state == HistoryState::StillBad && previous->firstBadAt != 0 ? previous->firstBadAt
                                                                                             : now.checkedAt;
  next.lastPassedAt = now.passed ? now.checkedAt : (previous != nullptr ? previous->lastPassedAt : 0);
  // A quick check decodes nothing: the audio's digest of an earlier check
  // of the same bytes still holds, so that a later one can tell rewritten
  // tags from changed audio.
  if (now.kind == "quick" && now.audioMd5.empty() && previous != nullptr && previous->size == now.size &&
      previous->modifiedNs == now.modifiedNs)
    next.audioMd5 = previous->audioMd5;
  return next;
}

std::string HistoryLine(const HistoryJudgement& judgement) {
  switch (judgement.state) {
    case HistoryState::NewlyDamaged:
      return "newly damaged: it checked out on " + DateText(judgement.date) +
             ", and the file has not been changed since.";
    case HistoryState::Changed:
      return judgement.date == 0 ? std::string() : "changed since it checked out on " + DateText(judgement.date) + ".";
    case HistoryState::StillBad:
      return "already bad on " + DateText(judgement.date) + ".";
    default:
      return std::string();
  }
}

std::string UtcTimeText(int64_t seconds) { return TimeText(seconds, /*utc=*/true, "%Y-%m-%dT%H:%M:%SZ"); }

const char* HistoryStateName(HistoryState state) {
  switch (state) {
    case HistoryState::First: return "first";
    case HistoryState::Unchanged: return "unchanged";
    case HistoryState::NewlyDamaged: return "newly_damaged";
    case HistoryState::StillBad: return "still_bad";
    case HistoryState::Changed: return "changed";
  }
  return "first";
}
