#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/audio_decoder.h"
#include "run/dsd_block_packer.h"
#include "run/file_outcome.h"
#include "run/progress_spinner.h"
#include "support/md5_context.h"

class BadFilesReport;
class ClockSource;
class ConsoleStyle;

// Proves one file intact: decodes every frame, digests the audio in the
// layout the stored MD5 covers, and compares frame count, CRC-failed blocks
// and digest. Continues the listing line with "OK " or every reason, and
// lists a failing file in the report.
class FileVerifier {
 public:
  // One decode call never yields more samples than this buffer holds.
  static constexpr uint32_t kSampleBufferEntries = 174762;

  FileVerifier(AudioDecoder& decoder, ConsoleStyle& console, ClockSource& clockSource);

  // Opens a file; on failure its message waits for ReportOpenFailure.
  bool Open(const char* path);
  // Major format version of the open file (1 to 3 for old WavPack files).
  int FormatVersion();

  FileOutcome ReportOpenFailure(const char* path, BadFilesReport& report);
  // Checks the open file and closes it, except after a failed report write.
  FileOutcome Verify(const char* path, BadFilesReport& report);

  void Close() { decoder_.Close(); }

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
  struct Findings;

  void Decode(const AudioFormat& format, bool checkMd5, Findings& findings);
  void DigestAgain(const AudioFormat& format, Findings& findings);
  bool ReportReasons(const char* path, const Findings& findings, BadFilesReport& report);
  // Shows and reports one reason, piece by piece, then sounds the alarm.
  // False after a failed report write.
  bool Announce(const std::vector<ReasonPiece>& pieces, BadFilesReport& report);

  AudioDecoder& decoder_;
  ConsoleStyle& console_;
  std::unique_ptr<int32_t[]> samples_;  // made once, reused for every file
  ProgressSpinner spinner_;
  Md5Context digest_;
  DsdBlockPacker dsdBlocks_;
  char errorText_[AudioDecoder::kErrorTextSize];
};
