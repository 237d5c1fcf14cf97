#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "check/file_checks.h"
#include "check/file_findings.h"
#include "history/history_keeper.h"
#include "log/file_outcome.h"
#include "log/progress_spinner.h"
#include "log/verdict_announcer.h"

class BadFilesReport;
class ClockSource;
class ConsoleStyle;

// Shows the check of one file at a time on the run's console, whichever way
// the files are checked (on this thread or side by side): the spinner turns
// on the file's line while its check goes on, then the verdict continues the
// line with "OK " or every reason, and a failing file is listed in the
// report.
class FileVerifier {
 public:
  // A quiet verifier turns no spinner and shows only failing files.
  FileVerifier(FileChecks& checks, ConsoleStyle& console, ClockSource& clockSource, bool quiet = false);

  // Waits until file index has opened; on failure its message waits for
  // ReportOpenFailure.
  bool Open(int index);
  // Major format version of the open file (1 to 3 for old WavPack files).
  int FormatVersion() const { return findings_.version; }
  // What the last file's open or check found.
  const FileFindings& Findings() const { return findings_; }

  FileOutcome ReportOpenFailure(int index, BadFilesReport& report);
  // Follows the open file's check to its verdict, and is done with the file
  // except after a failed report write.
  FileOutcome Verify(int index, BadFilesReport& report);

  // With a history, each verdict is recorded before it is shown, and a bad
  // file's reasons gain what the history tells of it.
  void KeepHistory(HistoryKeeper* keeper) { keeper_ = keeper; }
  // Told how far each check has come (its decoded frames of its total),
  // as often as the spinner turns.
  void FollowChecks(std::function<void(uint64_t decoded, uint64_t total)> follower) { follower_ = std::move(follower); }
  // The last verdict's state in the history (First without one).
  HistoryState LastHistoryState() const { return note_.judgement.state; }
  // What the history told of the last verdict; nullptr without a history.
  const HistoryNote* LastHistory() const { return keeper_ != nullptr ? &note_ : nullptr; }

 private:
  // Records the verdict of file index; false when the history could not
  // be written. *later gets the history's line for a bad file.
  bool Record(int index, const std::vector<Reason>& reasons, bool passed, std::vector<Reason>* later);

  FileChecks& checks_;
  ProgressSpinner spinner_;
  VerdictAnnouncer announcer_;
  FileFindings findings_;
  HistoryKeeper* keeper_ = nullptr;
  std::function<void(uint64_t, uint64_t)> follower_;
  HistoryNote note_;
  const bool quiet_;
};
