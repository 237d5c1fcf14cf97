#pragma once
#include <cstdint>
#include <string>

#include "history/check_record.h"

// How a file's check stands against its history.
enum class HistoryState {
  First,          // never checked before
  Unchanged,      // passed before and passes now, or unchanged as far as the history tells
  NewlyDamaged,   // passed before, not changed since, and is bad now: the disk or the copy is failing
  StillBad,       // was bad before and is bad now
  Changed,        // bad now, and written to since it last passed
};

struct HistoryJudgement {
  HistoryState state = HistoryState::First;
  int64_t date = 0;  // the date its line names: last passed, or first found bad
};

// Whether nothing wrote to the file between two records: its size and
// modification time known on both sides and equal.
bool SameFile(const CheckRecord& before, const CheckRecord& now);

// Judges a file's verdict now (bad, its stamp) against its record; previous
// is nullptr for a file never checked. A file whose size or modification
// time is unknown on either side counts as changed.
HistoryJudgement Judge(const CheckRecord* previous, const CheckRecord& now);

// The record to store for now, carrying over from previous when the
// damage was known before and the last time the file passed.
CheckRecord NextRecord(const CheckRecord* previous, const CheckRecord& now, const HistoryJudgement& judgement);

// The line a bad file's reasons gain, the date as YYYY-MM-DD in local time;
// empty for a file that gains none (first checked, or passes).
std::string HistoryLine(const HistoryJudgement& judgement);

// A time as `--json` gives it: ISO 8601 in UTC, "2027-01-05T02:00:13Z".
std::string UtcTimeText(int64_t seconds);

// The state as `--json` names it.
const char* HistoryStateName(HistoryState state);
