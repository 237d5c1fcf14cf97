/*
 * Turns the events of a run into JSON objects, one a line, and prints them through a single sender
 * that holds off interruptions until the line is flushed. Findings and reasons are first brought
 * into a report entry, from which the text lines and the kind names are both drawn. The same
 * builder makes the final summary and the one kept ready for an interruption, so both carry the
 * same keys. Start must come first, as it arms the interrupted summary; End disarms it.
 */
#include "log/json_lines.h"

#include <vector>

#include "log/console_style.h"
#include "history/history_state.h"
#include "log/report_reasons.h"
#include "support/json_object.h"

namespace {

// Every line of every reason, as the report gives them without its "# ".
std::vector<std::string> ReasonLines(const ReportEntry& entry) {
  std::vector<std::string> lines;
  for (const Reason& reason : entry.reasons)
    for (const ReasonLine& line : reason.lines) lines.push_back(line.Text());
  return lines;
}

// One name per reason, not per line: a reason with two lines adds two items to "reasons" but one
// to "reason_kinds", so the two arrays can't be paired by index.
std::vector<std::string> ReasonKinds(const ReportEntry& entry) {
  std::vector<std::string> kinds;
  for (const Reason& reason : entry.reasons) kinds.push_back(JsonLines::KindName(reason.kind));
  return kinds;
}

const char* EntryType(ReportEntry::Kind kind) {
  switch (kind) {
    case ReportEntry::Kind::Folder: return "folder";
    case ReportEntry::Kind::Path: return "path";
    default: return "file";
  }
}

std::string SummaryLine(const RunEnd& end) {
  JsonObject line;
  line.Text("type", "summary")
      .Number("files", end.totals.files)
      .Number("bad", end.totals.bad)
      .Number("folders_unread", end.totals.foldersUnread)
      .Number("invalid_paths", end.totals.invalidPaths)
      .Number("without_correction_file", end.totals.withoutCorrectionFile)
      .Number("quick", end.totals.quick)
      .Number("decoded_without_block_checksums", end.totals.decodedWithoutBlockChecksums)
      .Number("exit_status", end.exitStatus);
  line.PathOrNull("report", end.reportPath);
  // "seconds" has to follow "exit_status": InterruptedSummary::Prepare ignores a line with the two
  // in the other order.
  line.Decimal("seconds", end.seconds);
  return line.Line();
}

// The digits after a digest line's label.
std::string DigestOf(const char* line) { return std::string(line).substr(6); }

}  // namespace

// Readers of the output match on these names, so a new kind needs a case here, or it goes out as
// "unknown".
const char* JsonLines::KindName(ReasonKind kind) {
  switch (kind) {
    case ReasonKind::NoChannels: return "no_channels";
    case ReasonKind::FrameCount: return "frame_count";
    case ReasonKind::BadBlocks: return "bad_blocks";
    case ReasonKind::SumUnreadable: return "md5_unreadable";
    case ReasonKind::SumMismatch: return "md5_mismatch";
    case ReasonKind::ReadFailed: return "read_error";
    case ReasonKind::CorrectionUnopenable: return "correction_file_unopenable";
    case ReasonKind::CorrectionUnusable: return "correction_file_unusable";
    case ReasonKind::CorrectionUnsearchable: return "correction_file_unsearchable";
    case ReasonKind::CorrectionDamaged: return "correction_file_damaged";
    case ReasonKind::WvDamaged: return "wv_damaged";
    case ReasonKind::OpenFailed: return "open_failed";
    case ReasonKind::InvalidPath: return "invalid_path";
    case ReasonKind::FolderUnread: return "folder_unread";
    case ReasonKind::History: return "history";
  }
  return "unknown";
}

void JsonLines::Send(const std::string& line) {
  // Held over both calls: the interruption's handler writes its summary straight to the output,
  // and would otherwise put it inside a line or ahead of buffered text.
  InterruptionHold hold;
  // Printed through "%s" because a path in the line may hold percent signs.
  output_.Print("%s", line.c_str());
  output_.Flush();
}

void JsonLines::Start(const RunStart& start) {
  Send(JsonObject()
           .Text("type", "start")
           .Number("version", kVersion)
           .Text("program", start.programVersion)
           .Text("library", start.libraryVersion)
           .Number("jobs", start.jobs)
           .Texts("paths", start.paths)
           .Line());
  // A summary is prepared before arming, since the handler writes nothing while its line is empty.
  Standing(RunEnd());
  interrupted_.Arm();
}

// The figures the verdict rests on, null where the check did not come to
// them (a file that did not open, a length not declared, a sum not stored).
void JsonLines::File(const char* path, const FileFindings& findings, const HistoryNote* history) {
  ReportEntry entry = EntryOfFile(path, findings);
  // Added before the result is chosen below: "bad" means at least one reason, and the history's
  // line counts as one.
  if (history != nullptr && !history->line.empty()) entry.reasons.push_back(HistoryReason(history->line));
  JsonObject line;
  line.Text("type", "file").Path("path", entry.path);
  line.Text("result", entry.reasons.empty() ? "ok" : "bad");
  line.Texts("reasons", ReasonLines(entry)).Texts("reason_kinds", ReasonKinds(entry));
  const bool checked = findings.opened;
  line.UnsignedOrNull("format_version", checked, static_cast<uint64_t>(findings.version));
  line.UnsignedOrNull("frames_decoded", checked, findings.decodedFrames);
  line.UnsignedOrNull("frames_declared", checked && !findings.LengthUnstated(), findings.totalFrames);
  // A plain number even for a file that did not open, unlike the nullable figures above.
  line.Number("bad_blocks", findings.crcErrors);
  // DigestOf cuts six characters off each line, and substr throws on a shorter one, so it is
  // called only after a comparison.
  if (findings.md5Compared) {
    line.Text("md5_stored", DigestOf(findings.md5Line)).Text("md5_computed", DigestOf(findings.dataLine));
  } else {
    line.Null("md5_stored").Null("md5_computed");
  }
  line.PathOrNull("correction_file", findings.correctionFile);
  line.Bool("correction_file_missing", findings.withoutItsCorrectionFile);
  // "quick": the blocks' checksums were tested, none decoded, no sum compared.
  line.Text("check", findings.quick ? "quick" : "full");
  // With a history: the file's last check before this one (null for a
  // first), and how this one stands against it.
  if (history != nullptr) {
    JsonObject past;
    if (history->known)
      past.Text("last_checked", UtcTimeText(history->lastChecked)).Text("last_result", history->lastPassed ? "ok" : "bad");
    else
      past.Null("last_checked").Null("last_result");
    past.Text("state", HistoryStateName(history->judgement.state));
    line.Object("history", past);
  }
  Send(line.Line());
}

void JsonLines::NotRead(const ReportEntry& entry) {
  JsonObject line;
  line.Text("type", EntryType(entry.kind)).Path("path", entry.path);
  line.Texts("reasons", ReasonLines(entry)).Texts("reason_kinds", ReasonKinds(entry));
  // The emptiness test guards front(); other kinds of entry get no "message" key.
  if (entry.kind == ReportEntry::Kind::Folder && !entry.reasons.empty())
    line.Text("message", entry.reasons.front().figures.message);
  Send(line.Line());
}

void JsonLines::Skipped(const std::string& path, SkipKind why) {
  const char* words = why == SkipKind::SystemFolder      ? "system folder"
                      : why == SkipKind::AlreadySearched ? "already searched"
                      : why == SkipKind::LinkAboveSearch ? "link above the search"
                                                         : "not a .wv file";
  Send(JsonObject().Text("type", "skipped").Path("path", path).Text("why", words).Line());
}

void JsonLines::Standing(const RunEnd& now) {
  // Built before the hold, so that an interruption waits only while the prepared line is replaced.
  const std::string line = SummaryLine(now);
  InterruptionHold hold;
  interrupted_.Prepare(line);
}

void JsonLines::End(const RunEnd& end) {
  // Disarmed first, or an interruption after the final summary would add a second one.
  interrupted_.Disarm();
  Send(SummaryLine(end));
}

void JsonLines::Progress(const RunProgress& progress) {
  JsonObject line;
  line.Text("type", "progress").Number("files_done", progress.filesDone).Number("files", progress.files);
  line.Unsigned("bytes_done", progress.bytesDone).Unsigned("bytes", progress.bytes);
  line.Decimal("seconds", progress.elapsedMs / 1000.0);
  // A negative leftMs gives null, while 0 is still a number; 1500 gives 1.5.
  if (progress.leftMs >= 0)
    line.Decimal("seconds_left", progress.leftMs / 1000.0);
  else
    line.Null("seconds_left");
  Send(line.Line());
}
