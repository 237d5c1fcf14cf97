/*
 * Turns what a check, a failed open or the search found into reasons and report entries: the words
 * come from one table of format strings, and the raw values go beside them as figures. For a file,
 * EntryOfFile is the way in; it takes the open failure or the check's reasons, and a file that
 * passed gets an entry with an empty list. The check's reasons are appended to one vector in a
 * fixed order, with the verdict on a hybrid pair last. No state is kept between calls.
 */
#include "log/report_reasons.h"

#include "discovery/given_paths.h"
#include "log/shown_text.h"
#include "support/formatted_text.h"
#include "support/number_text.h"
#include "support/shared_string.h"

namespace {

// The words of every reason, one table for the console, the report and the
// other forms of the result.
const char kNoChannels[] = "file reports %i audio channels.";
// The two trailing spaces part these words from the counts, since ReasonLine::Text() joins words
// and detail with nothing between them.
const char kSmaller[] = "file smaller than expected  ";
// The counts are %s because FrameCountReason passes them as text already formatted by
// GroupedNumberText.
const char kSmallerCounts[] = "(%s < %s frames).";
const char kLarger[] = "file larger than expected  ";
const char kLargerCounts[] = "(%s > %s frames).";
const char kBadBlocks[] = "file has %i bad block%s.";
const char kSumUnreadable[] = "Couldn't read MD5 hash.";
const char kSumMismatch[] = "Data didn't match stored MD5 hash.";
// A disk fault ends the check with this one reason: frame count, bad blocks
// and digest would judge a sound file by what the disk failed to deliver.
const char kReadFailed[] = "disk read error at byte %s (\"%s\").";
const char kCorrectionReadFailed[] = "disk read error at byte %s of the correction file (\"%s\").";
const char kCorrectionUnopenable[] = "couldn't open the correction file (\"%s\").";
const char kCorrectionUnusable[] = "correction file can't be used (\"%s\").";
const char kCorrectionUnsearchable[] = "couldn't look for the correction file (\"%s\").";
// After the reasons of a hybrid pair that failed: which of its two files
// the damage is in, as the file checked without its correction file shows.
const char kCorrectionDamaged[] = "the damage is in the correction file '%s': the .wv alone checks out.";
const char kWvDamaged[] = "the .wv file itself is damaged: it fails without its correction file too.";
const char kOpenFailed[] = "couldn't open (\"%s\").";
const char kInvalidPath[] = "invalid path: nothing by that name.";
const char kFolderUnread[] = "couldn't read folder (\"%s\").";

// The digest lines carry a six-character label before their digits.
constexpr size_t kDigestLabel = 6;

// Leaves the detail empty and the figures at their defaults; a caller whose kind has figures sets
// them on the returned reason.
Reason OneLine(ReasonKind kind, const std::string& words) { return {kind, {{words, ""}}, {}}; }

// Starts as ReadFailed, which the default case leaves standing; the three correction file cases
// replace the kind. The message is kept for all of them, the offset and the file it belongs to
// only for a failed read.
Reason FaultReason(const DiskFault& fault) {
  Reason reason{ReasonKind::ReadFailed, {}, {}};
  reason.figures.message = fault.message;
  std::string words;
  switch (fault.kind) {
    case DiskFault::Kind::CorrectionUnopenable:
      reason.kind = ReasonKind::CorrectionUnopenable;
      words = FormatText(kCorrectionUnopenable, fault.message.c_str());
      break;
    case DiskFault::Kind::CorrectionUnusable:
      reason.kind = ReasonKind::CorrectionUnusable;
      words = FormatText(kCorrectionUnusable, fault.message.c_str());
      break;
    case DiskFault::Kind::CorrectionUnsearchable:
      reason.kind = ReasonKind::CorrectionUnsearchable;
      words = FormatText(kCorrectionUnsearchable, fault.message.c_str());
      break;
    default: {
      reason.figures.offset = fault.offset;
      reason.figures.inCorrectionFile = fault.inCorrectionFile;
      const SharedString offset = GroupedNumberText(static_cast<int64_t>(fault.offset));
      // Both formats take the offset and then the message, so one argument list serves either.
      words = FormatText(fault.inCorrectionFile ? kCorrectionReadFailed : kReadFailed, offset.Text(),
                         fault.message.c_str());
      break;
    }
  }
  reason.lines.push_back({words, ""});
  return reason;
}

// Expects counts that differ, as AddCheckReasons ensures: whatever is not smaller is worded as
// larger. With 90 frames decoded of 100 declared, the words are "file smaller than expected" and
// the detail is "(90 < 100 frames)."
Reason FrameCountReason(const FileFindings& findings) {
  const bool smaller = findings.decodedFrames < findings.totalFrames;
  const SharedString decoded = GroupedNumberText(static_cast<int64_t>(findings.decodedFrames));
  const SharedString declared = GroupedNumberText(static_cast<int64_t>(findings.totalFrames));
  Reason reason{ReasonKind::FrameCount,
                {{smaller ? kSmaller : kLarger,
                  FormatText(smaller ? kSmallerCounts : kLargerCounts, decoded.Text(), declared.Text())}},
                {}};
  reason.figures.decodedFrames = findings.decodedFrames;
  reason.figures.declaredFrames = findings.totalFrames;
  return reason;
}

// The stored sum and the audio's, one line each, before the verdict.
Reason SumMismatchReason(const FileFindings& findings) {
  Reason reason{ReasonKind::SumMismatch,
                {{std::string(" ") + findings.md5Line, ""},
                 {std::string(" ") + findings.dataLine, ""},
                 {kSumMismatch, ""}},
                {}};
  // Skips the label by moving the pointer, so both lines must be at least six characters long; the
  // report's lines keep the label, the figures only what follows it.
  reason.figures.storedMd5 = findings.md5Line + kDigestLabel;
  reason.figures.computedMd5 = findings.dataLine + kDigestLabel;
  return reason;
}

// Named by its own name: it lies beside the .wv that the entry names, and
// its letter case may differ from the .wv's.
void AddPairVerdict(const FileFindings& findings, std::vector<Reason>* reasons) {
  // Any other value of alone adds nothing, so a file without such a verdict keeps just its check's
  // reasons.
  if (findings.alone == FileFindings::Alone::Passed) {
    const SharedString name = SharedString::NamePart(SharedString(findings.correctionFile.c_str()));
    Reason reason = OneLine(ReasonKind::CorrectionDamaged, FormatText(kCorrectionDamaged, ShownText(name.Text()).c_str()));
    // The figure keeps the plain name for a program to read; only the words carry the form
    // ShownText gives it.
    reason.figures.correctionFile = name.Text();
    reasons->push_back(reason);
  } else if (findings.alone == FileFindings::Alone::Failed) {
    reasons->push_back(OneLine(ReasonKind::WvDamaged, kWvDamaged));
  }
}

// A disk fault or an unusable channel count is the only reason added here, as both return at once.
// The later tests are independent, so one file can be listed for its frame count, its bad blocks
// and its sum together.
void AddCheckReasons(const FileFindings& findings, std::vector<Reason>* reasons) {
  if (findings.DiskFaulted()) {
    reasons->push_back(FaultReason(findings.fault));
    return;
  }
  if (!findings.ChannelsUsable()) {
    Reason reason = OneLine(ReasonKind::NoChannels, FormatText(kNoChannels, findings.channels));
    reason.figures.channels = findings.channels;
    reasons->push_back(reason);
    return;
  }
  // Without a known count the declared total is no measure, so a difference is not reported.
  if (findings.countKnown && findings.decodedFrames != findings.totalFrames)
    reasons->push_back(FrameCountReason(findings));
  if (findings.crcErrors != 0) {
    // One error gives "file has 1 bad block.", three give "file has 3 bad blocks."
    Reason reason = OneLine(ReasonKind::BadBlocks,
                            FormatText(kBadBlocks, findings.crcErrors, findings.crcErrors == 1 ? "" : "s"));
    reason.figures.badBlocks = findings.crcErrors;
    reasons->push_back(reason);
  }
  // An unreadable sum takes precedence over a mismatch, so at most one reason concerns the sum.
  if (findings.md5Unreadable)
    reasons->push_back(OneLine(ReasonKind::SumUnreadable, kSumUnreadable));
  else if (findings.md5Mismatch)
    reasons->push_back(SumMismatchReason(findings));
}

}  // namespace

std::vector<Reason> ReasonsOfCheck(const FileFindings& findings) {
  std::vector<Reason> reasons;
  AddCheckReasons(findings, &reasons);
  // Runs even when AddCheckReasons returned early, so a disk fault can still be followed by the
  // verdict on the pair.
  AddPairVerdict(findings, &reasons);
  return reasons;
}

Reason ReasonOfOpenFailure(const FileFindings& findings) {
  // A recorded disk fault outranks openError, which is then left out of the reason.
  if (findings.DiskFaulted()) return FaultReason(findings.fault);
  Reason reason = OneLine(ReasonKind::OpenFailed, FormatText(kOpenFailed, findings.openError.c_str()));
  reason.figures.message = findings.openError;
  return reason;
}

// The line is taken as it stands, not as a format, so a percent sign in it is harmless.
// EntryOfFile does not add this reason; the caller does.
Reason HistoryReason(const std::string& line) { return OneLine(ReasonKind::History, line); }
ReportEntry EntryOfFile(const char* path, const FileFindings& findings) {
  ReportEntry entry{path, ReportEntry::Kind::File, {}};
  // Tested before Bad(), so a file that never opened is listed for its open failure alone.
  if (!findings.opened)
    entry.reasons.push_back(ReasonOfOpenFailure(findings));
  else if (findings.Bad())
    entry.reasons = ReasonsOfCheck(findings);
  return entry;
}

// The typed text is stored unescaped; the reason's words do not repeat it, so the entry's path is
// what names it.
ReportEntry EntryOfInvalidPath(const std::string& typed) {
  return {typed, ReportEntry::Kind::Path, {InvalidPathReason()}};
}

ReportEntry EntryOfUnreadFolder(const UnreadableFolder& folder) {
  return {PathOrRoot(folder.path), ReportEntry::Kind::Folder, {UnreadFolderReason(folder.message)}};
}

Reason InvalidPathReason() { return OneLine(ReasonKind::InvalidPath, kInvalidPath); }

Reason UnreadFolderReason(const std::string& message) {
  Reason reason = OneLine(ReasonKind::FolderUnread, FormatText(kFolderUnread, message.c_str()));
  reason.figures.message = message;
  return reason;
}
