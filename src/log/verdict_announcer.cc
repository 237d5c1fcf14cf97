#include "log/verdict_announcer.h"

#include <string>

#include "log/bad_files_report.h"
#include "log/console_style.h"
#include "log/report_reasons.h"
#include "log/shown_text.h"

namespace {

// Notes, not reasons: the file passes, and the report does not list it. An
// encode through a pipe states no length; its blocks alone cannot show that
// a copy ends early at a block boundary.
const char kCountUnknown[] =
    "\t\tsample count unknown (-1): a cut at a block boundary can't be seen without a stored MD5.\n";
const char kCorrectionMissing[] = "\t\tcorrection file missing: checked as lossy, the lossless audio is not proven.\n";
// A file the library cannot open: on the console its reason's short form
// after its name, in the report its reason as the whole entry.
const char kOpenFailed[] = " couldn't open! ";
const char kOpenFailedMessage[] = "(\"%s\")\n";

// A reason is shown after two tabs. How one of its lines looks: whether the
// colour changes before the indent, and to which colour (kSameColour:
// unchanged). The figures' part of a line is shown in red.
constexpr int kSameColour = -1;
struct LineLook {
  bool indentInColour;
  int colour;
};

// The two digest lines of a mismatch are shown in cyan, their verdict in
// light red, like every other reason.
LineLook LookOf(ReasonKind kind, size_t line) {
  if (kind != ReasonKind::SumMismatch) return {false, ConsoleStyle::kLightRed};
  if (line == 0) return {true, ConsoleStyle::kCyan};
  if (line == 1) return {true, kSameColour};
  return {true, ConsoleStyle::kLightRed};
}

}  // namespace

FileOutcome VerdictAnnouncer::AnnounceOpenFailure(const char* path, const FileFindings& findings,
                                                  BadFilesReport& report, const std::vector<Reason>& later) {
  ReportEntry entry = EntryOfFile(path, findings);
  entry.reasons.insert(entry.reasons.end(), later.begin(), later.end());
  if (quiet_ || findings.DiskFaulted()) {
    ShowPathOrLineEnd(path);
    const bool written = ShowAndReport(entry, report);
    console_.SetColour(ConsoleStyle::kGrey);
    return written ? FileOutcome::Failed : FileOutcome::ReportWriteFailed;
  }
  console_.SetColour(ConsoleStyle::kLightRed);
  console_.Print("%s", kOpenFailed);
  console_.SetColour(ConsoleStyle::kRed);
  console_.Print(kOpenFailedMessage, findings.openError.c_str());
  console_.SoundAlarm();
  for (const Reason& reason : later) Show(reason);
  console_.SetColour(ConsoleStyle::kGrey);
  return report.WriteEntry(entry) ? FileOutcome::Failed : FileOutcome::ReportWriteFailed;
}

FileOutcome VerdictAnnouncer::Announce(const char* path, const FileFindings& findings, BadFilesReport& report,
                                       const std::vector<Reason>& later) {
  const bool bad = findings.Bad();
  const bool lossyOnly = !bad && findings.withoutItsCorrectionFile;
  if (!quiet_) ShowPassAndNotes(findings, lossyOnly);
  if (bad) {
    if (quiet_ || !findings.LengthUnstated()) ShowPathOrLineEnd(path);
    ReportEntry entry = EntryOfFile(path, findings);
    entry.reasons.insert(entry.reasons.end(), later.begin(), later.end());
    if (!ShowAndReport(entry, report)) return FileOutcome::ReportWriteFailed;
  }
  console_.SetColour(ConsoleStyle::kGrey);
  if (bad) return FileOutcome::Failed;
  return lossyOnly ? FileOutcome::PassedWithoutCorrectionFile : FileOutcome::Passed;
}

// "OK " for a file that passed ("OK (quick) " by its blocks' checksums), then the notes on the file.
void VerdictAnnouncer::ShowPassAndNotes(const FileFindings& findings, bool lossyOnly) {
  if (!findings.Bad()) {
    console_.SetColour(ConsoleStyle::kLightGreen);
    console_.Print(findings.quick ? "OK (quick) \n" : "OK \n");
  }
  if (findings.LengthUnstated()) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("%s", kCountUnknown);
  }
  if (lossyOnly) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("%s", kCorrectionMissing);
  }
}

// The file's line ends before its reasons; a quiet log, which showed no
// line, names the file instead.
void VerdictAnnouncer::ShowPathOrLineEnd(const char* path) {
  if (!quiet_) {
    console_.Print("   \n");
    return;
  }
  console_.SetColour(ConsoleStyle::kWhite);
  console_.Print("%s\n", ShownText(path).c_str());
}

bool VerdictAnnouncer::ShowAndReport(const ReportEntry& entry, BadFilesReport& report) {
  for (const Reason& reason : entry.reasons) Show(reason);
  return report.WriteEntry(entry);
}

void VerdictAnnouncer::Show(const Reason& reason) {
  for (size_t i = 0; i < reason.lines.size(); ++i) {
    const ReasonLine& line = reason.lines[i];
    const LineLook look = LookOf(reason.kind, i);
    if (!look.indentInColour) console_.Print("\t\t");
    if (look.colour != kSameColour) console_.SetColour(look.colour);
    if (look.indentInColour) console_.Print("\t\t");
    if (line.detail.empty()) {
      console_.Print("%s\n", line.words.c_str());
      continue;
    }
    console_.Print("%s", line.words.c_str());
    console_.SetColour(ConsoleStyle::kRed);
    console_.Print("%s\n", line.detail.c_str());
  }
  console_.SoundAlarm();
}
