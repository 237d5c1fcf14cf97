#pragma once
#include <string>
#include <vector>

#include "check/file_findings.h"
#include "log/file_outcome.h"

class BadFilesReport;
class ConsoleStyle;

// Shows a file's findings on the console and lists a failing file in the
// report: continues the file's line with "OK " or every reason. Only the
// thread that owns the console and the report calls it.
class VerdictAnnouncer {
 public:
  explicit VerdictAnnouncer(ConsoleStyle& console) : console_(console) {}

  // A file that could not be opened (or whose disk failed at the open).
  FileOutcome AnnounceOpenFailure(const char* path, const FileFindings& findings, BadFilesReport& report);
  // The verdict of a checked file.
  FileOutcome Announce(const char* path, const FileFindings& findings, BadFilesReport& report);

  // One piece of a reason as it is shown and reported: the indent printed
  // before the colour changes or after, the console colour (kSameColour:
  // unchanged), the words, and what comes before them in the report.
  static constexpr int kSameColour = -1;
  struct ReasonPiece {
    const char* indent;
    bool indentInColour;
    int colour;
    std::string words;
    const char* reportMark;
  };

 private:
  // Shows and reports every reason; false when a report write failed.
  bool ReportReasons(const char* path, const FileFindings& findings, BadFilesReport& report);
  bool ReportCheckReasons(const FileFindings& findings, BadFilesReport& report);
  bool ReportPairVerdict(const FileFindings& findings, BadFilesReport& report);
  // Shows and reports one reason, piece by piece, then sounds the alarm.
  // False when a report write failed; the console shows it all the same.
  bool Announce(const std::vector<ReasonPiece>& pieces, BadFilesReport& report);

  ConsoleStyle& console_;
};
