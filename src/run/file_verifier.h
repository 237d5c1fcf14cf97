#pragma once
#include <cstdint>

#include "check/audio_decoder.h"
#include "check/file_check.h"
#include "check/file_findings.h"
#include "log/file_outcome.h"
#include "log/progress_spinner.h"
#include "log/verdict_announcer.h"

class BadFilesReport;
class ClockSource;
class ConsoleStyle;

// Proves one file intact on the calling thread and shows it there: the
// check turns the spinner on the file's line as it decodes, then the
// verdict continues the line with "OK " or every reason, and a failing file
// is listed in the report.
class FileVerifier {
 public:
  // One decode call never yields more samples than this buffer holds.
  static constexpr uint32_t kSampleBufferEntries = FileFindings::kSampleBufferEntries;

  FileVerifier(AudioDecoder& decoder, ConsoleStyle& console, ClockSource& clockSource);

  // Opens a file; on failure its message waits for ReportOpenFailure.
  bool Open(const char* path);
  // Major format version of the open file (1 to 3 for old WavPack files).
  int FormatVersion() const { return findings_.version; }

  FileOutcome ReportOpenFailure(const char* path, BadFilesReport& report);
  // Checks the open file and closes it, except after a failed report write.
  FileOutcome Verify(const char* path, BadFilesReport& report);

  void Close() { check_.Close(); }

 private:
  FileCheck check_;
  ProgressSpinner spinner_;
  VerdictAnnouncer announcer_;
  FileFindings findings_;
};
