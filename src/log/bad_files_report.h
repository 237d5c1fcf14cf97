#pragma once
#include <memory>
#include <string>
#include <vector>

#include "log/report_entry.h"
#include "platform/file_system.h"
#include "platform/printf_like.h"
#include "support/shared_string.h"

class ConsoleStyle;
class Shell;

// BadFiles.txt: every failing file of the run with its reasons, one entry per
// file, in the platform's text form (CR LF line ends on Windows, LF on
// Linux). Each reason is committed to the disk as it is written so that an
// interrupted run keeps what it found.
class BadFilesReport {
 public:
  // A place the report could not be created, with the system's reason.
  struct Refusal {
    std::string path;
    std::string reason;
  };

  explicit BadFilesReport(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  BadFilesReport(const BadFilesReport&) = delete;
  BadFilesReport& operator=(const BadFilesReport&) = delete;

  // Creates the report in a folder (the target's), or under a free name in
  // the temporary folder when that is not possible or there is no folder
  // (nullptr: a single file's report, or that of several paths). On failure Refusals() names each
  // place tried.
  bool Open(const char* folder);
  const std::vector<Refusal>& Refusals() const { return refusals_; }

  // Formatted text, each "\n" written as the platform's line end. False when
  // the write failed; after a failure nothing more is written.
  bool Write(const char* format, ...) PRINTF_LIKE(2, 3);

  // One entry: its path, escaped as the console shows it, so that no name
  // can forge a line or make the report invalid UTF-8; then each line of
  // each reason after "# ", committed as it is written. False when a write
  // or commit failed. A report beside the target whose first entry fails
  // is moved to the temporary folder first (MovedFrom).
  bool WriteEntry(const ReportEntry& entry);

  // Where the report was before its first write failed there, and why;
  // empty while it was not moved.
  const std::string& MovedFrom() const { return movedFrom_; }
  const std::string& MoveReason() const { return moveReason_; }

  // Forces what was written to the disk. A failed commit is a failed write:
  // a buffered stream shows a full disk first here.
  bool Flush();

  // The system's reason for the failed write or commit.
  std::string WriteFailure() const;
  // Whether an entry has reached the disk whole: a run that aborts before
  // one did leaves no empty report behind.
  bool HoldsEntry() const { return committedEntry_; }

  void Close();
  // Prints the report's path and, at an interactive run, hands the report
  // to the desktop's program for text files, where there is one.
  void Show(Shell& shell, ConsoleStyle& console);
  void Remove();

  // Removes the report an earlier run left in a folder (a regular file at
  // the name only, never through a link).
  static void RemoveEarlier(FileSystem& fileSystem, const char* folder);

  const char* Path() const { return path_.Text(); }

  // How a line of the report ends: the platform's text form (CR LF on
  // Windows, where Notepad reads it; LF on Linux, where `while read` would
  // otherwise get a CR at the end of every name).
  static const char kLineEnd[];

 private:
  bool OpenInTemporaryFolder();
  bool WriteEntryHere(const ReportEntry& entry);
  bool WriteBytes(const char* bytes, size_t length);

  FileSystem& fileSystem_;
  SharedString path_;
  std::unique_ptr<WritableFile> file_;
  bool failed_ = false;
  bool written_ = false;         // text has been written since the last commit
  bool committedEntry_ = false;  // a commit has taken written text to the disk
  std::vector<Refusal> refusals_;
  bool inTemporaryFolder_ = false;
  std::string movedFrom_;
  std::string moveReason_;
};
