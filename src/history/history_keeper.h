#pragma once
#include <cstdint>
#include <string>

#include "history/check_history.h"
#include "history/history_state.h"

// What a verdict learnt from the history: the file's state and the line its
// reasons gain (empty when none).
struct HistoryNote {
  HistoryJudgement judgement;
  std::string line;
  bool known = false;       // the history had checked the file before
  int64_t lastChecked = 0;  // when, and whether it passed then
  bool lastPassed = false;
};

// Joins each verdict to the file's history and records it: the earlier
// record read, the new one committed before the verdict is shown.
class HistoryKeeper {
 public:
  // now: the wall clock in seconds since 1970 (the tests set the day).
  explicit HistoryKeeper(CheckHistory& history, int64_t (*now)() = nullptr) : history_(history), now_(now) {}

  // Records the verdict of the file at path: whether it passed, its
  // reasons' lines and the MD5 of its decoded audio (empty when it was not
  // decoded whole). False when the record could not be stored (Failure
  // says why); *note is set either way. quick: the check was by the
  // blocks' checksums, none decoded.
  bool Keep(const char* path, bool passed, const std::string& reasons, const std::string& audioMd5,
            HistoryNote* note, bool quick = false);
  std::string Failure() const { return history_.Failure(); }
  const std::string& Place() const { return history_.Place(); }

 private:
  CheckHistory& history_;
  int64_t (*now_)();
};
