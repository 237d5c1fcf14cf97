#pragma once

#include <memory>

#include "check/file_findings.h"

class CheckProgress;

// The checks of a run's files, taken in the search's order by the one loop
// that shows them: each file waited for until it opened or was refused, then
// followed to the end of its check. One job checks on the calling thread
// (InlineChecks), more on threads of their own (CheckPool); the loop and
// what it shows are the same.
class FileChecks {
 public:
  virtual ~FileChecks() = default;

  // The path of file index.
  virtual const char* PathAt(int index) const = 0;
  // Waits until file index is opened or refused: whether it opened, its
  // version, or why not.
  virtual FileFindings Opened(int index) = 0;
  // Follows the check of the opened file index to its end, telling progress
  // how far it has come; its findings.
  virtual FileFindings Checked(int index, CheckProgress& progress) = 0;
  // The loop is done with file index: what it held goes to later files.
  virtual void Release(int index) = 0;
  // No file is begun after this (the run's time is up); the checks under
  // way go on to their ends. How many files were begun: those the loop
  // still shows.
  virtual int StopStarting() = 0;
  // Ends the run's checking, every check stopped before this returns.
  virtual void Stop() = 0;

  // Ends the run's checking after a failed report write at once: a check
  // stuck in a read that hangs is not waited for. The checks are kept to
  // the process's end, since such a check still uses them when its read
  // returns.
  static void Abandon(std::unique_ptr<FileChecks> checks);

 protected:
  // Each check stops before its next decode call; none is waited for.
  virtual void StopWithoutWaiting() = 0;
};
