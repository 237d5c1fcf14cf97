#include "run/file_verifier.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "desktop/console_style.h"
#include "run/bad_files_report.h"
#include "run/sample_layout.h"
#include "support/formatted_text.h"
#include "support/number_text.h"

namespace {

constexpr int kDigestLineSize = 39;  // 6-character prefix, 32 digits, terminator

void WriteDigestLine(char* line, const char* prefix, const unsigned char* digest) {
  memcpy(line, prefix, 6);
  for (int i = 0; i < 16; ++i) snprintf(line + 6 + 2 * i, 3, "%02x", digest[i]);
}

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
const char kCorrectionUnusable[] = "correction file can't be used (\"%s\").\n";
const char kCorrectionUnsearchable[] = "couldn't look for the correction file (\"%s\").\n";
// A note, not a reason: the file passes, and the report does not list it.
const char kCorrectionMissing[] = "\t\tcorrection file missing: checked as lossy, the lossless audio is not proven.\n";
// A file the library cannot open: on the console after its name, in the
// report as its whole entry.
const char kOpenFailed[] = " couldn't open! ";
const char kOpenFailedMessage[] = "(\"%s\")\n";
const char kOpenFailedReason[] = "# couldn't open (\"%s\").\n";

// A reason of one line: two tabs, the words in light red.
FileVerifier::ReasonPiece Line(const std::string& words) {
  return {"\t\t", false, ConsoleStyle::kLightRed, words, "# "};
}

// Lossy files, and files without a stored sum, are judged by frame count and
// CRC errors alone.
bool CarriesComparableSum(const AudioFormat& format) { return format.storesSum && format.lossless; }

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

struct FileVerifier::Findings {
  int channels = 0;
  bool countKnown = false;
  uint64_t totalFrames = 0;
  uint64_t decodedFrames = 0;
  int crcErrors = 0;
  bool diskFault = false;  // the decoder's fault ends the check
  bool md5Unreadable = false;
  bool md5Mismatch = false;
  char dataLine[kDigestLineSize] = "data: 00000000000000000000000000000000";
  char md5Line[kDigestLineSize] = " md5: 00000000000000000000000000000000";

  bool ChannelsUsable() const {
    return channels >= 1 && static_cast<uint32_t>(channels) <= kSampleBufferEntries;
  }
  bool Bad() const {
    return diskFault || !ChannelsUsable() || (countKnown && decodedFrames != totalFrames) || crcErrors != 0 ||
           md5Unreadable || md5Mismatch;
  }
};

FileVerifier::FileVerifier(AudioDecoder& decoder, ConsoleStyle& console, ClockSource& clockSource)
    : decoder_(decoder),
      console_(console),
      samples_(new int32_t[kSampleBufferEntries]),
      spinner_(console, clockSource) {
  errorText_[0] = '\0';
}

bool FileVerifier::Open(const char* path) { return decoder_.Open(path, errorText_); }

int FileVerifier::FormatVersion() { return decoder_.Format().version; }

FileOutcome FileVerifier::ReportOpenFailure(const char* path, BadFilesReport& report) {
  if (decoder_.Fault().kind != DiskFault::Kind::None) {
    console_.Print("   \n");
    const bool written = report.WritePath(path) && Announce({Line(FaultReason(decoder_.Fault()))}, report);
    console_.SetColour(ConsoleStyle::kGrey);
    return written ? FileOutcome::Failed : FileOutcome::ReportWriteFailed;
  }
  console_.SetColour(ConsoleStyle::kLightRed);
  console_.Print("%s", kOpenFailed);
  console_.SetColour(ConsoleStyle::kRed);
  console_.Print(kOpenFailedMessage, errorText_);
  console_.SoundAlarm();
  console_.SetColour(ConsoleStyle::kGrey);
  if (!report.WritePath(path) || !report.Write(kOpenFailedReason, errorText_) || !report.Flush())
    return FileOutcome::ReportWriteFailed;
  return FileOutcome::Failed;
}

FileOutcome FileVerifier::Verify(const char* path, BadFilesReport& report) {
  const AudioFormat format = decoder_.Format();
  Findings findings;
  findings.channels = format.channels;
  const bool checkMd5 = CarriesComparableSum(format);
  findings.countKnown = format.totalFrames >= 0;
  findings.totalFrames = findings.countKnown ? static_cast<uint64_t>(format.totalFrames) : 0;

  // A file without channels cannot be decoded in chunks of whole frames; it
  // is a failed file, never a division by zero.
  if (findings.ChannelsUsable()) {
    Decode(format, checkMd5, findings);
    findings.diskFault = decoder_.Fault().kind != DiskFault::Kind::None;
    findings.crcErrors = decoder_.CrcErrors();
    // A file whose first block was lost opens at its second block, without
    // the flag of its sum; the library learns of the sum only at the end of
    // the file. The audio is then digested in a second pass, so that the
    // sum still proves what the file holds.
    if (!findings.diskFault && !checkMd5 && CarriesComparableSum(decoder_.Format()))
      DigestAgain(format, findings);
  }

  const bool bad = findings.Bad();
  if (!bad) {
    console_.SetColour(ConsoleStyle::kLightGreen);
    console_.Print("OK \n");
  }
  if (!findings.countKnown) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("\t\tsample count unknown (-1)\n");
  }
  const bool lossyOnly = !bad && format.withoutItsCorrectionFile;
  if (lossyOnly) {
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print("%s", kCorrectionMissing);
  }
  if (bad && !ReportReasons(path, findings, report)) return FileOutcome::ReportWriteFailed;
  console_.SetColour(ConsoleStyle::kGrey);
  decoder_.Close();
  if (bad) return FileOutcome::Failed;
  return lossyOnly ? FileOutcome::PassedWithoutCorrectionFile : FileOutcome::Passed;
}

void FileVerifier::DigestAgain(const AudioFormat& format, Findings& findings) {
  Findings again;
  again.countKnown = findings.countKnown;
  again.totalFrames = findings.totalFrames;
  if (decoder_.OpenAgain(errorText_)) {
    Decode(format, /*checkMd5=*/true, again);
  } else {
    again.md5Unreadable = true;
  }
  // The disk may fail the second reading of the same bytes too.
  findings.diskFault = decoder_.Fault().kind != DiskFault::Kind::None;
  findings.md5Unreadable = again.md5Unreadable;
  findings.md5Mismatch = again.md5Mismatch;
  memcpy(findings.dataLine, again.dataLine, sizeof findings.dataLine);
  memcpy(findings.md5Line, again.md5Line, sizeof findings.md5Line);
}

void FileVerifier::Decode(const AudioFormat& format, bool checkMd5, Findings& findings) {
  const uint32_t chunkFrames = kSampleBufferEntries / static_cast<uint32_t>(format.channels);
  const SampleLayout layout = DigestLayoutOf(format);
  if (checkMd5) {
    digest_.Init();
    if (layout.dsdBlocks) dsdBlocks_.Reset(format.channels, layout.reverseBits);
  }
  // An unknown length spins against the largest 32-bit count.
  spinner_.Reset(findings.countKnown ? findings.totalFrames : 0xFFFFFFFFu);
  int32_t* samples = samples_.get();
  // The loop never stops on an error: it runs until the library has no more.
  for (;;) {
    spinner_.Draw(findings.decodedFrames);
    const uint32_t frames = decoder_.Unpack(samples, chunkFrames);
    findings.decodedFrames += frames;
    if (frames == 0 || decoder_.Fault().kind != DiskFault::Kind::None) break;
    if (!checkMd5) continue;
    if (layout.dsdBlocks) {
      dsdBlocks_.Add(samples, frames, digest_);
    } else {
      const size_t bytes = PackSamples(samples, static_cast<size_t>(frames) * format.channels, layout);
      digest_.Update(samples, static_cast<uint32_t>(bytes));
    }
  }
  spinner_.Erase();
  if (!checkMd5 || decoder_.Fault().kind != DiskFault::Kind::None) return;
  if (layout.dsdBlocks) dsdBlocks_.Finish(digest_);
  unsigned char computed[16];
  unsigned char stored[16];
  digest_.Finish(computed);
  if (!decoder_.StoredMd5(stored)) {
    findings.md5Unreadable = true;
    return;
  }
  WriteDigestLine(findings.dataLine, "data: ", computed);
  WriteDigestLine(findings.md5Line, " md5: ", stored);
  findings.md5Mismatch = memcmp(computed, stored, 16) != 0;
}

// Every reason goes to the console and the report, each piece committed as
// soon as it is written; the first failed write ends the file's check. The
// alarm sounds once a whole reason is written.
bool FileVerifier::Announce(const std::vector<ReasonPiece>& pieces, BadFilesReport& report) {
  for (const ReasonPiece& piece : pieces) {
    const bool indented = piece.indent[0] != '\0';
    if (indented && !piece.indentInColour) console_.Print("%s", piece.indent);
    if (piece.colour != kSameColour) console_.SetColour(piece.colour);
    if (indented && piece.indentInColour) console_.Print("%s", piece.indent);
    console_.Print("%s", piece.words.c_str());
    if (!report.Write("%s%s", piece.reportMark, piece.words.c_str()) || !report.Flush()) return false;
  }
  console_.SoundAlarm();
  return true;
}

// The reasons in the order the report gives them: channels (which end the
// list), frame count, bad blocks, then the stored sum.
bool FileVerifier::ReportReasons(const char* path, const Findings& findings, BadFilesReport& report) {
  if (findings.countKnown) console_.Print("   \n");
  if (!report.WritePath(path)) return false;

  if (findings.diskFault) return Announce({Line(FaultReason(decoder_.Fault()))}, report);

  if (!findings.ChannelsUsable())
    return Announce({Line(FormatText(kNoChannels, findings.channels))}, report);

  if (findings.countKnown && findings.decodedFrames != findings.totalFrames) {
    const bool smaller = findings.decodedFrames < findings.totalFrames;
    const SharedString decoded = GroupedNumberText(static_cast<int64_t>(findings.decodedFrames));
    const SharedString declared = GroupedNumberText(static_cast<int64_t>(findings.totalFrames));
    ReasonPiece counts = {"", false, ConsoleStyle::kRed,
                          FormatText(smaller ? kSmallerCounts : kLargerCounts, decoded.Text(), declared.Text()),
                          ""};
    if (!Announce({Line(smaller ? kSmaller : kLarger), counts}, report)) return false;
  }

  if (findings.crcErrors != 0 &&
      !Announce({Line(FormatText(kBadBlocks, findings.crcErrors, findings.crcErrors == 1 ? "" : "s"))}, report))
    return false;

  if (findings.md5Unreadable) return Announce({Line(kSumUnreadable)}, report);
  if (findings.md5Mismatch) {
    return Announce({{"\t\t ", true, ConsoleStyle::kCyan, std::string(findings.md5Line) + "\n", "#  "},
                     {"\t\t ", true, kSameColour, std::string(findings.dataLine) + "\n", "#  "},
                     {"\t\t", true, ConsoleStyle::kLightRed, kSumMismatch, "# "}},
                    report);
  }
  return true;
}
