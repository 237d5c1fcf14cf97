#pragma once
#include <vector>

#include "check/file_findings.h"
#include "log/file_outcome.h"
#include "log/report_entry.h"

class BadFilesReport;
class ConsoleStyle;

// Shows a file's findings on the console and lists a failing file in the
// report: continues the file's line with "OK " or every reason. A quiet
// announcer, whose file has no line, shows nothing of a file that passed and
// names a failing one by its path before its reasons. Only the thread that
// owns the console and the report calls it.
class VerdictAnnouncer {
 public:
  explicit VerdictAnnouncer(ConsoleStyle& console, bool quiet = false) : console_(console), quiet_(quiet) {}

  // A file that could not be opened (or whose disk failed at the open).
  // later: reasons that follow the file's own (what the history tells).
  FileOutcome AnnounceOpenFailure(const char* path, const FileFindings& findings, BadFilesReport& report,
                                  const std::vector<Reason>& later = {});
  // The verdict of a checked file.
  FileOutcome Announce(const char* path, const FileFindings& findings, BadFilesReport& report,
                       const std::vector<Reason>& later = {});

 private:
  // Shows every reason of the entry, then writes it to the report; false
  // when a report write failed. The console shows it all the same, where it
  // is then the only record left.
  bool ShowAndReport(const ReportEntry& entry, BadFilesReport& report);
  void ShowPassAndNotes(const FileFindings& findings, bool lossyOnly);
  void ShowPathOrLineEnd(const char* path);
  // One reason in its console colours, then the alarm.
  void Show(const Reason& reason);

  ConsoleStyle& console_;
  const bool quiet_;
};
