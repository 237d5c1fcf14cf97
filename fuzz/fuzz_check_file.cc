// The whole check of one file, fed arbitrary bytes: the program's decoder
// opens them as a file of the in-memory disk and hands them to the library
// through the stream reader it uses for a file on a real disk; the verifier
// decodes to the end in its own chunks, packs the samples in the source's
// layout, digests them and writes its verdict (the same check and the same
// verdict a run gives on any number of jobs). The library is built
// with its legacy decoder (WavPack 1 to 3 files, old code that hostile files
// reach) and, like everything here, with the sanitizers and libFuzzer's
// coverage (scripts/fuzz.sh), so a fault in it shows too.
#include <cstdint>
#include <string>

#include "check/inline_checks.h"
#include "common/fake_clock_source.h"
#include "common/fake_file_system.h"
#include "fuzz_check.h"
#include "log/bad_files_report.h"
#include "log/console_style.h"
#include "log/file_verifier.h"
#include "log/muted_console.h"
#include "wavpack/wavpack_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MutedConsole silent(nullptr);
  ConsoleStyle console(silent);
  FakeClockSource clock;
  FakeFileSystem disk;
  disk.AddFile("/music/input.wv", std::string(reinterpret_cast<const char*>(data), size));
  PieceReading pieceReading;
  WavpackDecoder decoder(disk, pieceReading);
  BadFilesReport report(disk);
  FUZZ_CHECK(report.Open("/music"), "the report opens on the in-memory disk");

  InlineChecks checks({"/music/input.wv"}, decoder);
  FileVerifier verifier(checks, console, clock);
  const FileOutcome outcome = verifier.Open(0) ? verifier.Verify(0, report) : verifier.ReportOpenFailure(0, report);
  FUZZ_CHECK(outcome != FileOutcome::ReportWriteFailed, "the in-memory report takes every write");
  // A failed file is listed, and only then.
  const bool listed = !disk.Contents("/music/BadFiles.txt").empty();
  FUZZ_CHECK(listed == (outcome == FileOutcome::Failed), "a file is listed exactly when it fails");
  return 0;
}
