#include "log/file_verifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/inline_checks.h"
#include "common/fake_clock_source.h"
#include "common/fake_file_system.h"
#include "common/recording_console.h"
#include "common/scripted_decoder.h"
#include "log/bad_files_report.h"
#include "log/console_style.h"

namespace {

const char kPath[] = "/music/track.wv";
const char kReport[] = "/music/BadFiles.txt";

// A report of its own on a disk of its own, for one case of a table.
struct CaseReport {
  CaseReport() {
    disk.AddFolder("/music");
    EXPECT_TRUE(report.Open("/music"));
  }
  FakeFileSystem disk;
  BadFilesReport report{disk};
};

class FileVerifierTest : public testing::Test {
 protected:

  void SetUp() override {
    fileSystem.AddFolder("/music");
    ASSERT_TRUE(report.Open("/music"));
    decoder.format.lossless = true;
    decoder.format.storesSum = true;
    decoder.format.bitsPerSample = 16;
    decoder.format.bytesPerSample = 2;
    decoder.format.channels = 2;
    decoder.format.version = 4;
  }

  // Scripts a 16-bit stereo file of the given chunks whose stored sum is the
  // MD5 of its samples as little-endian bytes, worked out here independently.
  void ScriptGoodFile(std::vector<uint32_t> chunks) {
    decoder.chunkFrames = chunks;
    decoder.sampleSource = {0x1234, -2, 7, -32768, 32767};
    uint64_t frames = 0;
    for (uint32_t chunk : chunks) frames += chunk;
    decoder.format.totalFrames = static_cast<int64_t>(frames);
    std::string bytes;
    for (uint64_t i = 0; i < frames * 2; ++i) {
      const int32_t sample = decoder.sampleSource[i % decoder.sampleSource.size()];
      bytes += static_cast<char>(sample & 0xff);
      bytes += static_cast<char>((sample >> 8) & 0xff);
    }
    Md5Context md5;
    md5.Init();
    md5.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
    md5.Finish(decoder.storedMd5);
  }

  FileOutcome Check() {
    EXPECT_TRUE(verifier.Open(0));
    return verifier.Verify(0, report);
  }

  std::string Report() { return fileSystem.CommittedContents(kReport); }

  FakeFileSystem fileSystem;
  BadFilesReport report{fileSystem};
  RecordingConsole console;
  ConsoleStyle style{console};
  ScriptedDecoder decoder;
  FakeClockSource clock;
  const std::vector<const char*> files{kPath};  // the one file every case checks, on this thread
  InlineChecks checks{files, decoder};
  FileVerifier verifier{checks, style, clock};
};

TEST_F(FileVerifierTest, GoodFilePassesWithNothingReported) {
  ScriptGoodFile({87381, 87381, 1000});
  EXPECT_EQ(Check(), FileOutcome::Passed);
  EXPECT_EQ(console.StyledWithoutSpinner(), "{10}OK \n{7}");
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(decoder.closeCalls, 1);
  // Decoding runs until the library has nothing more: one empty call at the
  // end, and a spinner step before each call.
  EXPECT_EQ(decoder.requestedFrames.size(), 4u);
  EXPECT_EQ(console.Styled(), "{11}*\b{11}\\\b{11}|\b{11}/\b \b{10}OK \n{7}");
}

TEST_F(FileVerifierTest, ChunksNeverOverfillTheSampleBuffer) {
  struct { int channels; uint32_t chunk; } cases[] = {{1, 174762}, {2, 87381}, {6, 29127}, {7, 24966}};
  for (const auto& c : cases) {
    decoder.format.channels = c.channels;
    decoder.format.lossless = false;
    decoder.format.storesSum = false;
    decoder.format.totalFrames = -1;  // unknown: whole buffers are asked for
    decoder.requestedFrames.clear();
    Check();
    ASSERT_FALSE(decoder.requestedFrames.empty());
    EXPECT_EQ(decoder.requestedFrames[0], c.chunk) << c.channels << " channels";
  }
}

// The library clears all it is asked for at every call: a call asks for no
// more than the file declares it still holds, one frame at the declared end,
// and whole buffers again past it (a damaged length).
TEST_F(FileVerifierTest, CallsAskForWhatTheFileDeclaresItHolds) {
  struct Case {
    const char* name;
    std::vector<uint32_t> chunks;  // delivered
    int64_t declared;
    std::vector<uint32_t> asked;
  } cases[] = {
      {"a small file", {1000}, 1000, {1000, 1}},
      {"a long file", {87381, 1000}, 88381, {87381, 1000, 1}},
      {"more than declared", {1000, 1, 500}, 1000, {1000, 1, 87381, 87381}},
      {"less than declared", {600}, 1000, {1000, 400}},
      {"unknown length", {1000}, -1, {87381, 87381}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptGoodFile(c.chunks);
    decoder.format.totalFrames = c.declared;
    decoder.requestedFrames.clear();
    Check();
    EXPECT_EQ(decoder.requestedFrames, c.asked);
  }
}

TEST_F(FileVerifierTest, EveryReasonInOrderOnConsoleAndReport) {
  ScriptGoodFile({1000, 234});
  decoder.format.totalFrames = 1234567;
  decoder.crcErrors = 2;
  decoder.storedMd5[0] ^= 0xff;
  unsigned char stored[16];
  memcpy(stored, decoder.storedMd5, 16);

  EXPECT_EQ(Check(), FileOutcome::Failed);

  char storedHex[33];
  for (int i = 0; i < 16; ++i) snprintf(storedHex + 2 * i, 3, "%02x", stored[i]);
  stored[0] ^= 0xff;
  char computedHex[33];
  for (int i = 0; i < 16; ++i) snprintf(computedHex + 2 * i, 3, "%02x", stored[i]);

  EXPECT_EQ(console.StyledWithoutSpinner(),
            std::string("   \n"
                        "\t\t{12}file smaller than expected  {4}(1,234 < 1,234,567 frames).\n"
                        "\t\t{12}file has 2 bad blocks.\n"
                        "{3}\t\t  md5: ") + storedHex + "\n"
                "\t\t data: " + computedHex + "\n"
                "{12}\t\tData didn't match stored MD5 hash.\n{7}");
  EXPECT_EQ(Report(), std::string("/music/track.wv\n"
                                  "# file smaller than expected  (1,234 < 1,234,567 frames).\n"
                                  "# file has 2 bad blocks.\n"
                                  "#   md5: ") + storedHex + "\n"
                "#  data: " + computedHex + "\n"
                "# Data didn't match stored MD5 hash.\n");
  EXPECT_EQ(decoder.closeCalls, 1);
}

TEST_F(FileVerifierTest, SingleReasonsReadAsTheirOwnLines) {
  struct Case {
    const char* name;
    int64_t totalFrames;
    int crcErrors;
    bool storedMd5;
    const char* console;
    const char* report;
  } cases[] = {
      {"larger", 100, 0, true, "   \n\t\t{12}file larger than expected  {4}(1,000 > 100 frames).\n{7}",
       "/music/track.wv\n# file larger than expected  (1,000 > 100 frames).\n"},
      {"one bad block", 1000, 1, true, "   \n\t\t{12}file has 1 bad block.\n{7}",
       "/music/track.wv\n# file has 1 bad block.\n"},
      {"sum unreadable", 1000, 0, false, "   \n\t\t{12}Couldn't read MD5 hash.\n{7}",
       "/music/track.wv\n# Couldn't read MD5 hash.\n"},
      {"unknown length, bad", -1, 3, true,
       "{6}\t\tsample count unknown (-1): a cut at a block boundary can't be seen without a stored MD5.\n\t\t{12}file has 3 bad blocks.\n{7}",
       "/music/track.wv\n# file has 3 bad blocks.\n"},
      {"unknown length, good", -1, 0, true, "{10}OK \n{6}\t\tsample count unknown (-1): a cut at a block boundary can't be seen without a stored MD5.\n{7}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseReport fresh;
    ScriptGoodFile({1000});
    decoder.format.totalFrames = c.totalFrames;
    decoder.crcErrors = c.crcErrors;
    decoder.hasStoredMd5 = c.storedMd5;
    console.Clear();
    ASSERT_TRUE(verifier.Open(0));
    verifier.Verify(0, fresh.report);
    EXPECT_EQ(console.StyledWithoutSpinner(), c.console);
    EXPECT_EQ(fresh.disk.CommittedContents(kReport), c.report);
  }
}

TEST_F(FileVerifierTest, LossyFileIsNotDigestedEvenWithAStoredSum) {
  // Hybrid files decoded without their correction file keep the MD5 flag.
  ScriptGoodFile({500});
  decoder.format.lossless = false;  // hybrid without its correction file
  decoder.format.storesSum = true;
  decoder.storedMd5[3] ^= 1;
  EXPECT_EQ(Check(), FileOutcome::Passed);
}

TEST_F(FileVerifierTest, SumFoundOnlyAtTheEndIsCheckedInASecondPass) {
  // A file that lost its first block opens without the flag of its sum; the
  // library learns of the sum at the end of the file.
  ScriptGoodFile({1000, 500});
  decoder.format.lossless = true;
  decoder.format.storesSum = false;
  decoder.storesSumAtEnd = true;
  EXPECT_EQ(Check(), FileOutcome::Passed);
  EXPECT_EQ(decoder.openCalls, 2);

  decoder.storedMd5[0] ^= 1;
  console.Clear();
  EXPECT_EQ(Check(), FileOutcome::Failed);
  EXPECT_NE(console.Text().find("Data didn't match stored MD5 hash."), std::string::npos);
}

TEST_F(FileVerifierTest, FileWithoutChannelsFailsWithoutDecoding) {
  decoder.format.channels = 0;
  decoder.format.totalFrames = 10;
  decoder.chunkFrames = {10};
  EXPECT_EQ(Check(), FileOutcome::Failed);
  EXPECT_TRUE(decoder.requestedFrames.empty());
  EXPECT_EQ(console.StyledWithoutSpinner(), "   \n\t\t{12}file reports 0 audio channels.\n{7}");
  EXPECT_EQ(Report(), "/music/track.wv\n# file reports 0 audio channels.\n");
}

TEST_F(FileVerifierTest, FrameCountsBeyondThirtyTwoBits) {
  // 5,000,000,000 frames: a 32-bit counter would wrap and call a perfect
  // file larger or smaller than declared.
  const uint64_t total = 5000000000ull;
  decoder.format.lossless = true;  // no sum: only the count matters here
  decoder.format.storesSum = false;
  decoder.format.totalFrames = static_cast<int64_t>(total);
  decoder.sampleSource.clear();
  decoder.chunkFrames.assign(total / 87381, 87381);
  decoder.chunkFrames.push_back(static_cast<uint32_t>(total % 87381));
  EXPECT_EQ(Check(), FileOutcome::Passed);

  decoder.chunkFrames.back() -= 1;  // one frame short
  console.Clear();
  EXPECT_EQ(Check(), FileOutcome::Failed);
  EXPECT_NE(console.TextWithoutSpinner().find("(4,999,999,999 < 5,000,000,000 frames)"), std::string::npos)
      << console.TextWithoutSpinner();
}

// After a failed write the console, the one record left, still shows every
// reason of the file, whether the path line or a reason did not fit.
TEST_F(FileVerifierTest, FailedReportWriteStillShowsEveryReasonWithTheFileOpen) {
  for (size_t fits : {0, 20}) {
    SCOPED_TRACE(fits);
    FakeFileSystem disk;
    disk.AddFolder("/music");
    BadFilesReport failing(disk);
    ASSERT_TRUE(failing.Open("/music"));
    disk.FailWritesAfter(fits);
    ScriptGoodFile({1000});
    decoder.crcErrors = 1;
    decoder.format.totalFrames = 2000;
    decoder.closeCalls = 0;
    console.Clear();
    ASSERT_TRUE(verifier.Open(0));
    EXPECT_EQ(verifier.Verify(0, failing), FileOutcome::ReportWriteFailed);
    EXPECT_EQ(decoder.closeCalls, 0);
    EXPECT_EQ(console.StyledWithoutSpinner(),
              "   \n\t\t{12}file smaller than expected  {4}(1,000 < 2,000 frames).\n"
              "\t\t{12}file has 1 bad block.\n");
  }
}

// A hybrid pair that fails is checked again without its correction file:
// the file alone passing puts the damage in the correction file, named as
// found; failing too, in the .wv. A pair that passes, a file read alone, a
// disk fault (named with its file already) and a pair whose blocks are all
// right but whose stored sum differs (the sum is in the .wv) get no second
// pass.
TEST_F(FileVerifierTest, AFailedPairSaysWhichFileIsDamaged) {
  const std::string kCorrectionDamaged =
      "the damage is in the correction file 'track.WVC': the .wv alone checks out.\n";
  const std::string kWvDamaged = "the .wv file itself is damaged: it fails without its correction file too.\n";
  struct Case {
    const char* name;
    const char* correctionFile;
    int crcErrors;
    int crcErrorsAlone;
    bool diskFault;
    int aloneOpens;
    std::string lastReason;  // after "file has N bad blocks." or the disk's reason
    int64_t totalFrames = 1000;
  } cases[] = {
      {"correction file damaged", "/music/track.WVC", 2, 0, false, 1, kCorrectionDamaged},
      {".wv damaged", "/music/track.WVC", 2, 1, false, 1, kWvDamaged},
      {"correction file cut short", "/music/track.WVC", 0, 0, false, 1, kCorrectionDamaged, 1200},
      {"pair passes", "/music/track.WVC", 0, 1, false, 0, ""},
      {"no correction file", "", 2, 0, false, 0, ""},
      {"disk fault", "/music/track.WVC", 0, 0, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseReport fresh;
    ScriptedDecoder pair;
    pair.format = decoder.format;
    pair.format.totalFrames = c.totalFrames;
    pair.format.storesSum = false;
    pair.format.correctionFile = c.correctionFile;
    pair.chunkFrames = {600, 400};
    pair.crcErrors = c.crcErrors;
    pair.crcErrorsAlone = c.crcErrorsAlone;
    // The .wv alone is whole where a correction file cut short is not.
    if (c.totalFrames != 1000) pair.chunkFramesAlone = {600, 400, 200};
    if (c.diskFault) {
      pair.fault = {DiskFault::Kind::ReadFailed, true, 512, "Input/output error"};
      pair.faultAtChunk = 2;
    }
    RecordingConsole shown;
    ConsoleStyle shownStyle(shown);
    InlineChecks pairChecks(files, pair);
    FileVerifier pairVerifier(pairChecks, shownStyle, clock);
    ASSERT_TRUE(pairVerifier.Open(0));
    const FileOutcome outcome = pairVerifier.Verify(0, fresh.report);
    EXPECT_EQ(pair.aloneOpenCalls, c.aloneOpens);
    const std::string report = fresh.disk.CommittedContents(kReport);
    if (c.crcErrors == 0 && !c.diskFault && c.totalFrames == 1000) {
      EXPECT_EQ(outcome, FileOutcome::Passed);
      EXPECT_EQ(report, "");
      continue;
    }
    EXPECT_EQ(outcome, FileOutcome::Failed);
    std::string first = "file has 2 bad blocks.\n";
    std::string firstShown = "\t\t{12}" + first;
    if (c.diskFault) {
      first = "disk read error at byte 512 of the correction file (\"Input/output error\").\n";
      firstShown = "\t\t{12}" + first;
    } else if (c.totalFrames != 1000) {
      first = "file smaller than expected  (1,000 < 1,200 frames).\n";
      firstShown = "\t\t{12}file smaller than expected  {4}(1,000 < 1,200 frames).\n";
    }
    const std::string last = c.lastReason.empty() ? "" : "\t\t{12}" + c.lastReason;
    EXPECT_EQ(shown.StyledWithoutSpinner(), "   \n" + firstShown + last + "{7}");
    EXPECT_EQ(report, std::string(kPath) + "\n# " + first + (c.lastReason.empty() ? "" : "# " + c.lastReason));
  }

  SCOPED_TRACE("only the stored sum differs");
  ScriptGoodFile({1000});
  decoder.storedMd5[0] ^= 1;
  decoder.format.correctionFile = "/music/track.WVC";
  EXPECT_EQ(Check(), FileOutcome::Failed);
  EXPECT_EQ(decoder.aloneOpenCalls, 0);
  EXPECT_EQ(console.TextWithoutSpinner().find("correction file"), std::string::npos);
}

// A log written to a file or a pipe holds the lines and the verdict only:
// the spinner draws nothing there, not even its erase.
TEST_F(FileVerifierTest, TheSpinnerDrawsOnlyAtAnInteractiveConsole) {
  ScriptGoodFile({87381, 87381, 1000});
  console.outputInteractive = false;
  EXPECT_EQ(Check(), FileOutcome::Passed);
  EXPECT_EQ(console.Styled(), "{10}OK \n{7}");
}

TEST_F(FileVerifierTest, FailedCommitCountsAsAFailedWrite) {
  ScriptGoodFile({1000});
  decoder.crcErrors = 1;
  fileSystem.FailCommitsAfter(0);
  EXPECT_EQ(Check(), FileOutcome::ReportWriteFailed);
}

TEST_F(FileVerifierTest, OpenFailureIsReportedWithTheLibraryMessage) {
  decoder.opens = false;
  decoder.openError = "not compatible with this version of WavPack file!";
  EXPECT_FALSE(verifier.Open(0));
  EXPECT_EQ(verifier.ReportOpenFailure(0, report), FileOutcome::Failed);
  EXPECT_EQ(console.StyledWithoutSpinner(),
            "{12} couldn't open! {4}(\"not compatible with this version of WavPack file!\")\n{7}");
  EXPECT_EQ(Report(),
            "/music/track.wv\n# couldn't open (\"not compatible with this version of WavPack file!\").\n");
}

// A disk fault is the file's one reason, in light red, on the console and in
// the report: met while opening, it takes the place of "couldn't open!";
// met while decoding, it ends the check before frame count, bad blocks and
// digest are judged (here all three would fail).
TEST_F(FileVerifierTest, DiskFaultIsTheOneReason) {
  DiskFault readFailed;
  readFailed.kind = DiskFault::Kind::ReadFailed;
  readFailed.offset = 1234567;
  readFailed.message = "Input/output error";
  DiskFault correctionReadFailed = readFailed;
  correctionReadFailed.inCorrectionFile = true;
  DiskFault correctionUnopenable;
  correctionUnopenable.kind = DiskFault::Kind::CorrectionUnopenable;
  correctionUnopenable.inCorrectionFile = true;
  correctionUnopenable.message = "Permission denied";
  struct Case {
    const char* name;
    DiskFault fault;
    size_t atChunk;  // 0: at Open
    const char* reason;
  } cases[] = {
      {"at open", readFailed, 0, "disk read error at byte 1,234,567 (\"Input/output error\")."},
      {"while decoding", readFailed, 2, "disk read error at byte 1,234,567 (\"Input/output error\")."},
      {"correction file while decoding", correctionReadFailed, 1,
       "disk read error at byte 1,234,567 of the correction file (\"Input/output error\")."},
      {"correction file at open", correctionUnopenable, 0, "couldn't open the correction file (\"Permission denied\")."},
  };
  ScriptGoodFile({1000, 1000, 1000});
  decoder.format.totalFrames = 5000;  // more than the chunks hold
  decoder.crcErrors = 1;
  decoder.storedMd5[0] ^= 1;  // not the sum of the chunks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseReport fresh;
    console.Clear();
    decoder.requestedFrames.clear();
    decoder.fault = c.fault;
    decoder.faultAtChunk = c.atChunk;

    const bool opened = verifier.Open(0);
    EXPECT_EQ(opened, c.atChunk != 0);
    const FileOutcome outcome =
        opened ? verifier.Verify(0, fresh.report) : verifier.ReportOpenFailure(0, fresh.report);
    EXPECT_EQ(outcome, FileOutcome::Failed);
    EXPECT_EQ(console.StyledWithoutSpinner(), std::string("   \n\t\t{12}") + c.reason + "\n{7}");
    EXPECT_EQ(fresh.disk.CommittedContents(kReport), std::string("/music/track.wv\n# ") + c.reason + "\n");
    // Nothing is decoded after the failed read.
    EXPECT_EQ(decoder.requestedFrames.size(), c.atChunk);
  }
}

// A file whose sum is found only at its end is read a second time; a disk
// that fails that reading ends the check with the fault, not with a sum
// that could not be read.
TEST_F(FileVerifierTest, DiskFaultInTheSecondPassIsTheReason) {
  ScriptGoodFile({1000});
  decoder.format.storesSum = false;
  decoder.storesSumAtEnd = true;
  EXPECT_TRUE(verifier.Open(0));
  decoder.fault.kind = DiskFault::Kind::ReadFailed;
  decoder.fault.offset = 0;
  decoder.fault.message = "Input/output error";
  decoder.faultAtChunk = 0;  // the second Open meets it
  EXPECT_EQ(verifier.Verify(0, report), FileOutcome::Failed);
  EXPECT_EQ(Report(), "/music/track.wv\n# disk read error at byte 0 (\"Input/output error\").\n");
}

}  // namespace
