#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/file_finder.h"
#include "log/bad_files_report.h"
#include "support/shared_string.h"

class ConsoleStyle;

// The counts a run ends with, for its summary and its exit status.
struct RunTotals {
  int files = 0;                 // listed for a check
  int bad = 0;                   // checked and failed
  int foldersUnread = 0;
  int invalidPaths = 0;
  int withoutCorrectionFile = 0; // hybrid files that passed without their correction file
  int newlyDamaged = 0;          // bad files that passed their last check and were not changed since
  int passedOver = 0;            // files given by name that are no .wv files
  int quick = 0;                 // checked by their blocks' checksums alone (--quick)
  int decodedWithoutBlockChecksums = 0;  // with --quick, decoded: their blocks carry no checksums
  int checked = 0;               // whose verdict was given: all listed, unless the run aborted

  // Every file found passed, every folder was read, every path named something.
  bool Clean() const { return bad == 0 && foldersUnread == 0 && invalidPaths == 0; }
};

// How far a run has come, for the line that answers a request for it.
struct RunProgress {
  int filesDone = 0;
  int files = 0;
  uint64_t bytesDone = 0;  // of the files checked, and of the file under way its decoded share
  uint64_t bytes = 0;
  uint64_t elapsedMs = 0;
  int64_t leftMs = -1;  // -1: not known yet (nothing checked)
};

// The time a run has left at its rate so far; with a time limit, no more
// than what is left of it. -1 before anything was checked.
int64_t TimeLeftMs(uint64_t bytesDone, uint64_t bytes, uint64_t elapsedMs, uint64_t limitMs);

// The window's title while a run checks: "Sonaudit - 37% - 1 h 12 min left"
// by bytes (by files where the files hold none), without the time left
// before it is known.
std::string ProgressTitle(const RunProgress& progress);

// What the run says on the console around the files' verdicts: the listing
// of the paths given, the folder headers and file lines, the summary, the
// refusals and aborts; and the report's entries for what was never checked.
// A quiet log (--quiet) says only what went wrong and the end: no listing,
// no headers or file lines, no scan time. Notes, what the log says that is
// no result (why the run aborted, a setting ignored), go to the console too,
// unless a console is given for them apart (--json's standard error).
class RunLog {
 public:
  RunLog(ConsoleStyle& console, bool quiet, ConsoleStyle* notes = nullptr)
      : console_(console), notes_(notes != nullptr ? *notes : console), notesApart_(notes != nullptr), quiet_(quiet) {}

  // A run's answer that checks nothing (help, the version, the menu's
  // change), as it stands.
  void Answer(const std::string& text);
  // A refused command line, on standard error.
  void Refusal(const std::string& text);

  void JobsSettingIgnored(const char* setting);
  // What the folder menu selected that is not on this computer, or that it
  // selected nothing.
  void MenuSelectionRefused(const std::vector<std::string>& refused);

  // The listing of the paths given, in their order.
  void CheckingFile();
  void CheckingFiles(int count);
  void InvalidPath(const std::string& typed);
  // Every path given named nothing: said apart only, as the log has named
  // each one already.
  void NoPathExists();
  void SearchBegins(const char* shownTarget, bool driveRoot);
  void SystemPathSkipped(const char* shownTarget);
  // found: the search's own files; runEnds: nothing at all to check.
  void SearchEnded(const char* shownTarget, int found, bool runEnds);
  void FolderRepeated(const std::string& folder);
  void LinkAboveSearchSkipped(const std::string& link);
  void FolderUnread(const UnreadableFolder& folder);
  // A file given by name (or matched by a pattern) that is no .wv file.
  void NotAWavpackFile(const std::string& shownPath);

  // Each path given that names nothing, then each folder the search could
  // not read, as entries of their own, committed as they are written; false
  // on a failed write.
  bool ReportPathsNotRead(BadFilesReport& report, const std::vector<std::string>& invalidPaths,
                          const std::vector<UnreadableFolder>& unreadFolders);

  // A file's header when its folder differs from the last file's, then its
  // numbered line, which its verdict continues.
  void FolderHeader(const char* path);
  void FileLine(int index, int count, const char* path, bool oldFormat);

  void ReportRefused(const std::vector<BadFilesReport::Refusal>& refusals);
  void ReportWriteFailed(const char* reportPath, const std::string& failure);
  // A history of checks that cannot be used, before any check; one whose
  // record of a verdict could not be written, before that verdict is shown.
  void HistoryRefused(const std::string& place, const std::string& reason);
  void HistoryWriteFailed(const std::string& place, const std::string& failure);
  // The files that checked out lately and are not checked again.
  void PassedOver(int count, const std::string& within);
  // The line that answers a request for the run's progress, on standard
  // error, as dd answers SIGUSR1.
  void ProgressAnswer(const RunProgress& progress);
  // Before the summary of a run its time limit stopped.
  void StoppedAtTimeLimit(int checked, int left);
  // The report's first write failed beside the target (a full drive): it
  // was moved to the temporary folder.
  void ReportMoved(const std::string& from, const std::string& failure, const char* to);
  // The run's progress in the window's title.
  void ShowProgressTitle(const RunProgress& progress);
  void Summary(const RunTotals& totals);
  // The scan time of a run that took a second or more, then the console's
  // end (the closing prompt, the window given back).
  void End(uint32_t elapsedMs);

 private:
  // A coloured line of the listing; the next plain one goes back to grey.
  void SetListingColour(int colour);
  void BackToGrey();
  void WithoutCorrectionCount(int count);
  void PassedOverCount(int count);
  void QuickCounts(const RunTotals& totals);

  ConsoleStyle& console_;
  ConsoleStyle& notes_;
  const bool notesApart_;
  const bool quiet_;
  bool coloured_ = false;  // the listing's last line was coloured
  SharedString shownFolder_;
};
