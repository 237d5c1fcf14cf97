#pragma once
#include <string>
#include <vector>

#include "check/file_findings.h"
#include "history/history_keeper.h"
#include "log/report_entry.h"
#include "log/run_log.h"

// What a run's start names.
struct RunStart {
  std::string programVersion;
  std::string libraryVersion;
  int jobs = 1;
  std::vector<std::string> paths;  // as given
};

// Why a folder was not searched, or a file given not checked.
enum class SkipKind {
  SystemFolder,     // never searched
  AlreadySearched,  // met again through a link, a mount or a path given twice
  NotWavpack,       // a file given by name that bears no .wv name
  LinkAboveSearch,  // a link to a folder that holds the search's top
};

// How a run ended.
struct RunEnd {
  RunTotals totals;
  int exitStatus = 0;
  std::string reportPath;  // empty when no report is left
  double seconds = 0;
};

// The run's result for a program to read, in the order of the log, over the
// same entries as the report; the console's log is apart from it. This one
// records nothing: a run without --json.
class ResultRecord {
 public:
  virtual ~ResultRecord() = default;

  virtual void Start(const RunStart&) {}
  // A file checked or refused, by what its open or check found, and with a
  // history what it told (nullptr without one).
  virtual void File(const char*, const FileFindings&, const HistoryNote*) {}
  // A folder that could not be read, or a path that names nothing.
  virtual void NotRead(const ReportEntry&) {}
  // A folder given or met that was not searched, and why.
  virtual void Skipped(const std::string&, SkipKind) {}
  // The answer to a request for the run's progress (SIGUSR1).
  virtual void Progress(const RunProgress&) {}
  // How the run would end if it were interrupted now: its counts and the
  // report it leaves as they stand (the status and seconds are the
  // interruption's).
  virtual void Standing(const RunEnd&) {}
  virtual void End(const RunEnd&) {}
};
