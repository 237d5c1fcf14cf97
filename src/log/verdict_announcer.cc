#include "log/verdict_announcer.h"

#include <string>

#include "log/bad_files_report.h"
#include "log/console_style.h"
#include "log/shown_text.h"
#include "support/formatted_text.h"
#include "support/number_text.h"

namespace {

// The words of every verdict, one table for the console and the report: a
// reason is shown after two tabs and kept in the report after "# ".
const char kNoChannels[] = "file reports %i audio channels.\n";
const char kSmaller[] = "file smaller than expected  ";
const char kSmallerCounts[] = "(%s < %s frames).\n";
const char kLarger[] = "file larger than expected  ";
const char kLargerCounts[] = "(%s > %s frames).\n";
const char kBadBlocks[] = "file has %i bad block%s.\n";
const char kSumUnreadable[] = "Couldn't read MD5 hash.\n";
const char kSumMismatch[] = "Data didn't match stored MD5 hash.\n";
// A disk fault ends the check with this one reason: frame count, bad blocks
// and digest would judge a sound file by what the disk failed to deliver.
const char kReadFailed[] = "disk read error at byte %s (\"%s\").\n";
const char kCorrectionReadFailed[] = "disk read error at byte %s of the correction file (\"%s\").\n";
const char kCorrectionUnopenable[] = "couldn't open the correction file (\"%s\").\n";
// An encode through a pipe states no length; its blocks alone cannot show
// that a copy ends early at a block boundary.
const char kLengthUnknown[] = "sample count unknown (-1): a cut at a block boundary can't be seen without a stored MD5.";
const char kCorrectionUnusable[] = "correction file can't be used (\"%s\").\n";
const char kCorrectionUnsearchable[] = "couldn't look for the correction file (\"%s\").\n";
// After the reasons of a hybrid pair that failed: which of its two files
// the damage is in, as the file checked without its correction file shows.
const char kCorrectionDamaged[] = "the damage is in the correction file '%s': the .wv alone checks out.\n";
const char kWvDamaged[] = "the .wv file itself is damaged: it fails without its correction file too.\n";
// A note, not a reason: the file passes, and the report does not list it.
const char kCorrectionMissing[] = "\t\tcorrection file missing: checked as lossy, the lossless audio is not proven.\n";
// A file the library cannot open: on the console after its name, in the
// report as its whole entry.
const char kOpenFailed[] = " couldn't open! ";
const char kOpenFailedMessage[] = "(\"%s\")\n";
const char kOpenFailedReason[] = "# couldn't open (\"%s\").\n";

// A reason of one line: two tabs, the words in light red.
VerdictAnnouncer::ReasonPiece Line(const std::string& words) {
  return {"\t\t", false, ConsoleStyle::kLightRed, words, "# "};
}

std::string FaultReason(const DiskFault& fault) {
  switch (fault.kind) {
    case DiskFault::Kind::CorrectionUnopenable:
      return FormatText(kCorrectionUnopenable, fault.message.c_str());
    case DiskFault::Kind::CorrectionUnusable:
      return FormatText(kCorrectionUnusable, fault.message.c_str());
    case DiskFault::Kind::CorrectionUnsearchable:
      return FormatText(kCorrectionUnsearchable, fault.message.c_str());
    default:
      break;
  }
  const SharedString offset = GroupedNumberText(static_cast<int64_t>(fault.offset));
  return FormatText(fault.inCorrectionFile ? kCorrectionReadFailed : kReadFailed, offset.Text(),
                    fault.message.c_str());
}

}  // namespace

FileOutcome VerdictAnnouncer::AnnounceOpenFailure(const char* path, const FileFindings& findings,
                                                  BadFilesReport& report) {
  if (findings.DiskFaulted()) {
    console_.Print("   \n");
    const bool pathWritten = report.WritePath(path);
    const bool written = Announce({Line(FaultReason(findings.fault))}, report) && pathWritten;
    console_.SetColour(ConsoleStyle::kGrey);
    return written ? FileOutcome::Failed : FileOutcome::ReportWriteFailed;
  }
  console_.SetColour(ConsoleStyle::kLightRed);
  console_.Print("%s", kOpenFailed);
  console_.SetColour(ConsoleStyle::kRed);
  console_.Print(kOpenFailedMessage, findings.openError.c_str());
  console_.SoundAlarm();
  console_.SetColour(ConsoleStyle::kGrey);
  if (!report.WritePath(path) || !report.Write(kOpenFailedReason, findings.openError.c_str()) || !report.Flush())
    return FileOutcome::ReportWriteFailed;
  return FileOutcome::Failed;
}

FileOutcome VerdictAnnouncer::Announce(const char* path, const FileFindings& findings, BadFilesReport& report) {
  const bool bad = findings.Bad();
  if (!bad) {
    console_.SetColour(ConsoleStyle::kLightGreen);
    console_.Print("OK \n");
  }
  if (!findings.countKnown) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("\t\t%s\n", kLengthUnknown);
  }
  const bool lossyOnly = !bad && findings.withoutItsCorrectionFile;
  if (lossyOnly) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("%s", kCorrectionMissing);
  }
  if (bad && !ReportReasons(path, findings, report)) return FileOutcome::ReportWriteFailed;
  console_.SetColour(ConsoleStyle::kGrey);
  if (bad) return FileOutcome::Failed;
  return lossyOnly ? FileOutcome::PassedWithoutCorrectionFile : FileOutcome::Passed;
}

// Every reason goes to the console and the report, each piece committed as
// soon as it is written. After a failed write the reasons still reach the
// console, where they are the only record left. The alarm sounds once a
// whole reason is shown.
bool VerdictAnnouncer::Announce(const std::vector<ReasonPiece>& pieces, BadFilesReport& report) {
  bool written = true;
  for (const ReasonPiece& piece : pieces) {
    const bool indented = piece.indent[0] != '\0';
    if (indented && !piece.indentInColour) console_.Print("%s", piece.indent);
    if (piece.colour != kSameColour) console_.SetColour(piece.colour);
    if (indented && piece.indentInColour) console_.Print("%s", piece.indent);
    console_.Print("%s", piece.words.c_str());
    if (!report.Write("%s%s", piece.reportMark, piece.words.c_str()) || !report.Flush()) written = false;
  }
  console_.SoundAlarm();
  return written;
}

bool VerdictAnnouncer::ReportReasons(const char* path, const FileFindings& findings, BadFilesReport& report) {
  if (findings.countKnown) console_.Print("   \n");
  const bool pathWritten = report.WritePath(path);
  const bool reasonsWritten = ReportCheckReasons(findings, report);
  return ReportPairVerdict(findings, report) && reasonsWritten && pathWritten;
}

// The reasons in the order the report gives them: channels (which end the
// list), frame count, bad blocks, then the stored sum.
bool VerdictAnnouncer::ReportCheckReasons(const FileFindings& findings, BadFilesReport& report) {
  if (findings.DiskFaulted()) return Announce({Line(FaultReason(findings.fault))}, report);

  if (!findings.ChannelsUsable())
    return Announce({Line(FormatText(kNoChannels, findings.channels))}, report);

  bool written = true;
  if (findings.countKnown && findings.decodedFrames != findings.totalFrames) {
    const bool smaller = findings.decodedFrames < findings.totalFrames;
    const SharedString decoded = GroupedNumberText(static_cast<int64_t>(findings.decodedFrames));
    const SharedString declared = GroupedNumberText(static_cast<int64_t>(findings.totalFrames));
    ReasonPiece counts = {"", false, ConsoleStyle::kRed,
                          FormatText(smaller ? kSmallerCounts : kLargerCounts, decoded.Text(), declared.Text()),
                          ""};
    written = Announce({Line(smaller ? kSmaller : kLarger), counts}, report) && written;
  }

  if (findings.crcErrors != 0)
    written = Announce({Line(FormatText(kBadBlocks, findings.crcErrors, findings.crcErrors == 1 ? "" : "s"))},
                       report) &&
              written;

  if (findings.md5Unreadable) return Announce({Line(kSumUnreadable)}, report) && written;
  if (findings.md5Mismatch) {
    return Announce({{"\t\t ", true, ConsoleStyle::kCyan, std::string(findings.md5Line) + "\n", "#  "},
                     {"\t\t ", true, kSameColour, std::string(findings.dataLine) + "\n", "#  "},
                     {"\t\t", true, ConsoleStyle::kLightRed, kSumMismatch, "# "}},
                    report) &&
           written;
  }
  return written;
}

// Named by its own name: it lies beside the .wv that the entry names, and
// its letter case may differ from the .wv's.
bool VerdictAnnouncer::ReportPairVerdict(const FileFindings& findings, BadFilesReport& report) {
  switch (findings.alone) {
    case FileFindings::Alone::Passed: {
      const SharedString name = SharedString::NamePart(SharedString(findings.correctionFile.c_str()));
      return Announce({Line(FormatText(kCorrectionDamaged, ShownText(name.Text()).c_str()))}, report);
    }
    case FileFindings::Alone::Failed:
      return Announce({Line(kWvDamaged)}, report);
    default:
      return true;
  }
}
