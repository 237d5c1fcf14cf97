// Checking one file from the command line: the whole log after the banner,
// the exit status, and the report left in the temporary folder.
#include <limits.h>
#include <stdlib.h>
#include <wavpack/wavpack.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "common/shared_corpus.h"
#include "common/wavpack_fixture.h"
#include "e2e/pipe_feeder.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// How one file must come out of its check.
struct Verdict {
  std::vector<std::string> reasons;  // failure lines in order, without "\t\t" or "# "; none: it passes
  bool countUnknown = false;         // the library does not know the file's length
  std::string openError;             // the library's message for a file it cannot open

  bool Bad() const { return !reasons.empty() || !openError.empty(); }
};

// A file made for one case, and the verdict it must get.
struct PreparedFile {
  std::string path;
  Verdict verdict;
  std::string pipedBytes;  // not empty: path is a named pipe that delivers these bytes
};

struct SingleFileCase {
  const char* name;
  PreparedFile (*prepare)(const RunSandbox& sandbox);
};


std::string ExpectedLog(const std::string& target, const Verdict& verdict, const std::string& reportPath) {
  size_t separator = target.find_last_of("/\\");
  std::string log = " Checking file:\n\n> " + target.substr(0, separator) + ":\n";
  log += ListingCounter(1, 1) + target.substr(separator + 1) + "  ";
  if (!verdict.openError.empty()) {
    log += " couldn't open! (\"" + verdict.openError + "\")\n";
  } else {
    if (!verdict.Bad()) log += "OK \n";
    if (verdict.countUnknown)
      log += "\t\tsample count unknown (-1): a cut at a block boundary can't be seen without a stored MD5.\n";
    else if (verdict.Bad())
      log += "   \n";
    for (const std::string& reason : verdict.reasons) log += "\t\t" + reason + "\n";
  }
  log += kRule;
  log += verdict.Bad() ? "* 1 file is bad.\n" + ReportNotice(reportPath) : " File checks out.\n";
  return log;
}

std::string ExpectedReport(const std::string& target, const Verdict& verdict) {
  std::string report = target + ReportLineEnd();
  if (!verdict.openError.empty()) return report + "# couldn't open (\"" + verdict.openError + "\")." + ReportLineEnd();
  for (const std::string& reason : verdict.reasons) report += "# " + reason + ReportLineEnd();
  return report;
}

std::vector<std::string> Md5Mismatch(const std::string& stored, const std::string& data) {
  return {"  md5: " + stored, " data: " + data, "Data didn't match stored MD5 hash."};
}

// The library hands out silence for a block that fails its checksum; this is
// the sum of the audio the check then decodes.
std::string Md5WithSilence(const FixtureShape& shape, int64_t firstFrame, int64_t frames) {
  std::vector<int32_t> samples = FixtureSamples(shape);
  for (int64_t i = firstFrame * shape.channels; i < (firstFrame + frames) * shape.channels; ++i) samples[i] = 0;
  std::vector<unsigned char> bytes = FixtureDigestBytes(shape, samples);
  return Md5Hex(bytes.data(), bytes.size());
}

// Drops the first bytes of a file, as a copy that lost its beginning.
void CutHead(const std::string& path, uint64_t bytes) { WriteWholeFile(path, ReadWholeFile(path).substr(bytes)); }

PreparedFile Passing(const WavpackFixture& fixture) { return {fixture.path, {}, ""}; }

PreparedFile Failing(const WavpackFixture& fixture, std::vector<std::string> reasons) {
  return {fixture.path, {std::move(reasons), false, ""}, ""};
}

PreparedFile UnknownLength(const WavpackFixture& fixture, std::vector<std::string> reasons) {
  return {fixture.path, {std::move(reasons), true, ""}, ""};
}

PreparedFile Unopenable(const std::string& path, const std::string& bytes, const std::string& message) {
  WriteWholeFile(path, bytes);
  return {path, {{}, false, message}, ""};
}


// Fixtures are 44,100 frames in blocks of 4,410 unless a case says otherwise;
// those of 100,000 frames and more take several decode calls.
const SingleFileCase kSingleFileCases[] = {
    // Intact files of every sample format; the stored MD5 must match.
    {"Stereo16Bit", [](const RunSandbox& s) {
       return Passing(WriteWavpackFixture(s.FilePath("stereo16.wv"), ShapeOf(2, 16, 2, 200000)));
     }},
    {"Mono8Bit", [](const RunSandbox& s) {
       return Passing(WriteWavpackFixture(s.FilePath("mono8.wv"), ShapeOf(1, 8, 1, 200000)));
     }},
    {"SixChannels24Bit", [](const RunSandbox& s) {
       return Passing(WriteWavpackFixture(s.FilePath("six24.wv"), ShapeOf(6, 24, 3, 100000)));
     }},
    {"Stereo32BitInteger", [](const RunSandbox& s) {
       return Passing(WriteWavpackFixture(s.FilePath("stereo32.wv"), ShapeOf(2, 32, 4)));
     }},
    {"Stereo32BitFloat", [](const RunSandbox& s) {
       FixtureShape shape = ShapeOf(2, 32, 4);
       shape.floatData = true;
       return Passing(WriteWavpackFixture(s.FilePath("float32.wv"), shape));
     }},
    {"Mono4BitIn1Byte", [](const RunSandbox& s) {
       // One-byte samples are unsigned in the sum whatever their significant bits.
       return Passing(WriteWavpackFixture(s.FilePath("mono4.wv"), ShapeOf(1, 4, 1)));
     }},
    {"Stereo20BitIn3Bytes", [](const RunSandbox& s) {
       return Passing(WriteWavpackFixture(s.FilePath("stereo20.wv"), ShapeOf(2, 20, 3)));
     }},
    // Sources other than WAV: the sum covers their own byte layout.
    {"BigEndian16Bit", [](const RunSandbox& s) {
       FixtureShape shape = ShapeOf(2, 16, 2);
       shape.qualifyMode = QMODE_BIG_ENDIAN;
       return Passing(WriteWavpackFixture(s.FilePath("aiff16.wv"), shape));
     }},
    {"SignedBytes8Bit", [](const RunSandbox& s) {
       FixtureShape shape = ShapeOf(2, 8, 1);
       shape.qualifyMode = QMODE_SIGNED_BYTES;
       return Passing(WriteWavpackFixture(s.FilePath("signed8.wv"), shape));
     }},
    {"UnsignedWords16Bit", [](const RunSandbox& s) {
       FixtureShape shape = ShapeOf(2, 16, 2);
       shape.qualifyMode = QMODE_UNSIGNED_WORDS;
       return Passing(WriteWavpackFixture(s.FilePath("unsigned16.wv"), shape));
     }},
    // Hybrid: lossless with the correction file beside it, so its sum is checked.
    {"HybridWithCorrectionFile", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.hybridBitsPerSample = 3;
       shape.writeCorrection = true;
       return Passing(WriteWavpackFixture(s.FilePath("hybrid.wv"), shape));
     }},
    // Without it the audio is lossy and cannot match the stored sum, which is not compared.
    {"HybridWithoutCorrectionFile", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.hybridBitsPerSample = 3;
       return Passing(WriteWavpackFixture(s.FilePath("lossy.wv"), shape));
     }},
    {"WithoutMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::None;
       return Passing(WriteWavpackFixture(s.FilePath("nomd5.wv"), shape));
     }},
    // Bytes after the last block are no WavPack data; the audio is whole.
    {"TrailingJunk", [](const RunSandbox& s) {
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("junk.wv"), FixtureShape());
       AppendBytes(fixture.path, std::string(3000, 'x'));
       return Passing(fixture);
     }},

    // MD5 faults.
    {"WrongMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::Wrong;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("wrong.wv"), shape);
       return Failing(fixture, Md5Mismatch(fixture.storedMd5, fixture.dataMd5));
     }},
    {"Md5FlagWithoutSum", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::FlagOnly;
       return Failing(WriteWavpackFixture(s.FilePath("flagonly.wv"), shape), {"Couldn't read MD5 hash."});
     }},
    // Cut exactly before the block that holds the sum: every frame is there,
    // only the missing sum tells.
    {"Md5BlockCutOff", [](const RunSandbox& s) {
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("nosum.wv"), FixtureShape());
       TruncateFile(fixture.path, FindBlocks(fixture.path).back().offset);
       return Failing(fixture, {"Couldn't read MD5 hash."});
     }},

    // Files cut short: the library decodes the whole blocks before the cut
    // and drops the partial one without counting it as bad.
    {"CutInsideBlock", [](const RunSandbox& s) {
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("cut.wv"), FixtureShape());
       BlockSpan sixth = FindBlocks(fixture.path)[5];
       TruncateFile(fixture.path, sixth.offset + sixth.size / 2);
       return Failing(fixture, {"file smaller than expected  (22,050 < 44,100 frames).", "Couldn't read MD5 hash."});
     }},
    {"CutWithoutMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("cutnomd5.wv"), shape);
       TruncateFile(fixture.path, FindBlocks(fixture.path)[9].offset);
       return Failing(fixture, {"file smaller than expected  (39,690 < 44,100 frames)."});
     }},

    // Damaged blocks: counted, decoded as silence, so the sum differs too.
    {"DamagedBlock", [](const RunSandbox& s) {
       FixtureShape shape;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("damaged.wv"), shape);
       DamageBlockAudio(fixture.path, 3);
       std::vector<std::string> reasons = {"file has 1 bad block."};
       for (const std::string& line : Md5Mismatch(fixture.storedMd5, Md5WithSilence(shape, 3 * 4410, 4410)))
         reasons.push_back(line);
       return Failing(fixture, reasons);
     }},
    {"TwoDamagedBlocksWithoutMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("damaged2.wv"), shape);
       DamageBlockAudio(fixture.path, 2);
       DamageBlockAudio(fixture.path, 7);
       return Failing(fixture, {"file has 2 bad blocks."});
     }},
    // The first block carries the header facts (length, MD5 flag); when it is
    // damaged the library starts at the second block and takes its length
    // from there, but the damage is still counted, and the sum found at the
    // end of the file shows the audio without its first block.
    {"DamagedFirstBlock", [](const RunSandbox& s) {
       const FixtureShape shape;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("damaged1st.wv"), shape);
       DamageBlockAudio(fixture.path, 0);
       std::vector<int32_t> samples = FixtureSamples(shape);
       samples.erase(samples.begin(), samples.begin() + int64_t{shape.blockSamples} * shape.channels);
       const std::vector<unsigned char> bytes = FixtureDigestBytes(shape, samples);
       std::vector<std::string> reasons = {"file has 1 bad block."};
       for (const std::string& line : Md5Mismatch(fixture.storedMd5, Md5Hex(bytes.data(), bytes.size())))
         reasons.push_back(line);
       return Failing(fixture, reasons);
     }},

    // A header that claims another length than the audio has.
    {"DeclaresMoreFrames", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.declaredFrames = 1234567;
       return Failing(WriteWavpackFixture(s.FilePath("claimsmore.wv"), shape),
                      {"file smaller than expected  (44,100 < 1,234,567 frames)."});
     }},
    {"DeclaresFewerFrames", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.declaredFrames = 40000;
       return Failing(WriteWavpackFixture(s.FilePath("claimsless.wv"), shape),
                      {"file larger than expected  (44,100 > 40,000 frames)."});
     }},
    // Every kind of fault at once, in their fixed order.
    {"ShortDamagedAndMismatched", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.declaredFrames = 50000;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("everything.wv"), shape);
       DamageBlockAudio(fixture.path, 3);
       std::vector<std::string> reasons = {"file smaller than expected  (44,100 < 50,000 frames).",
                                           "file has 1 bad block."};
       for (const std::string& line : Md5Mismatch(fixture.storedMd5, Md5WithSilence(shape, 3 * 4410, 4410)))
         reasons.push_back(line);
       return Failing(fixture, reasons);
     }},

    // A file that lost its beginning starts at a later block, which states
    // the whole file's length: the lost frames are missing, also where no
    // stored sum would tell (lossy, or made without one).
    {"HeadCutLossyHybrid", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.hybridBitsPerSample = 3;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("headcutlossy.wv"), shape);
       CutHead(fixture.path, FindBlocks(fixture.path)[3].offset - 500);
       return Failing(fixture, {"file smaller than expected  (30,870 < 44,100 frames)."});
     }},
    {"HeadCutWithoutMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("headcutnomd5.wv"), shape);
       CutHead(fixture.path, FindBlocks(fixture.path)[3].offset - 500);
       return Failing(fixture, {"file smaller than expected  (30,870 < 44,100 frames)."});
     }},

    // A file encoded through a pipe states no length: it gets the notice,
    // whole or cut at a block boundary, which only a stored sum shows.
    {"UnknownLengthWhole", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.lengthDeclared = false;
       shape.md5 = StoredMd5::None;
       return UnknownLength(WriteWavpackFixture(s.FilePath("piped.wv"), shape), {});
     }},
    {"UnknownLengthCutWithoutMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.lengthDeclared = false;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("pipedcut.wv"), shape);
       TruncateFile(fixture.path, FindBlocks(fixture.path)[5].offset);
       return UnknownLength(fixture, {});
     }},
    {"UnknownLengthCutWithMd5", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.lengthDeclared = false;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("pipedcutmd5.wv"), shape);
       TruncateFile(fixture.path, FindBlocks(fixture.path)[5].offset);
       return UnknownLength(fixture, {"Couldn't read MD5 hash."});
     }},

    {"UnknownLengthCutInsideABlock", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.lengthDeclared = false;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("pipedmid.wv"), shape);
       TruncateFile(fixture.path, FindBlocks(fixture.path)[5].offset + 100);
       return UnknownLength(fixture, {"file smaller than expected  (22,050 < 26,460 frames)."});
     }},

    // A .wv file copied to the correction file's name is no correction file:
    // without a stored sum the pair would decode to the lossy audio unseen.
    {"WvAtTheCorrectionFilesName", [](const RunSandbox& s) {
       FixtureShape shape;
       shape.hybridBitsPerSample = 3;
       shape.md5 = StoredMd5::None;
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("copied.wv"), shape);
       WriteWholeFile(fixture.path + "c", ReadWholeFile(fixture.path));
       return Failing(fixture, {"correction file can't be used (\"damaged: its blocks are not this file's correction "
                                "blocks\")."});
     }},

    // A named pipe as the target is no file to check, and is never opened
    // to wait for a writer: the feeder stands ready, unused.
    {"PipeAsTarget", [](const RunSandbox& s) {
       const WavpackFixture fixture = WriteWavpackFixture(s.FilePath("stream.source"), FixtureShape());
       PreparedFile file{s.FilePath("stream.wv"), {{}, false, "not a regular file"}, ReadWholeFile(fixture.path)};
       return file;
     }},

    // Files the library refuses to open.
    {"TextFileNamedWv", [](const RunSandbox& s) {
       return Unopenable(s.FilePath("notes.wv"), "These are not audio files.\n",
                         "not compatible with this version of WavPack file!");
     }},
    {"EmptyFile", [](const RunSandbox& s) {
       return Unopenable(s.FilePath("empty.wv"), "", "can't read all of WavPack file!");
     }},
    {"CutInsideFirstBlock", [](const RunSandbox& s) {
       WavpackFixture fixture = WriteWavpackFixture(s.FilePath("stub.wv"), FixtureShape());
       TruncateFile(fixture.path, 1000);
       PreparedFile file{fixture.path, {{}, false, "can't read all of WavPack file!"}, ""};
       return file;
     }},
};

class SingleFileCheck : public testing::TestWithParam<SingleFileCase> {};

TEST_P(SingleFileCheck, LogExitStatusAndReport) {
  RunSandbox sandbox;
  PreparedFile file = GetParam().prepare(sandbox);
  if (!file.pipedBytes.empty() && ProgramUnderTest().windows)
    GTEST_SKIP() << "a named pipe in place of a file is a Linux case";
  std::unique_ptr<PipeFeeder> feeder;
  if (!file.pipedBytes.empty()) feeder = std::make_unique<PipeFeeder>(file.path, file.pipedBytes);

  std::string target = PathForProgram(file.path);
  ProgramResult result = sandbox.Run({target});
  feeder.reset();

  ASSERT_FALSE(result.timedOut) << result.out;
  EXPECT_EQ(ExpectedLog(target, file.verdict, PathForProgram(sandbox.ReportPath())), ComparableLog(result.out))
      << "standard error: " << result.err;
  EXPECT_EQ(file.verdict.Bad() ? kProblemsFoundStatus : 0, result.exitStatus);
  if (file.verdict.Bad()) {
    EXPECT_EQ(std::vector<std::string>{"TEMP_BadFiles.txt"}, ScratchFolder::NamesIn(sandbox.Temp()));
    EXPECT_EQ(ExpectedReport(target, file.verdict), ReadWholeFile(sandbox.ReportPath()));
  } else {
    EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp())) << "the report is removed";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SingleFileCheck, testing::ValuesIn(kSingleFileCases),
                         [](const testing::TestParamInfo<SingleFileCase>& info) { return info.param.name; });

TEST(SingleFileTarget, PathThatDoesNotExistIsInvalid) {
  RunSandbox sandbox;
  std::string target = PathForProgram(sandbox.FilePath("missing.wv"));
  ProgramResult result = sandbox.Run({target});

  EXPECT_EQ("Invalid path '" + target + "'\n", ComparableLog(result.out));
  EXPECT_EQ(kAbortStatus, result.exitStatus);
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Temp())) << "no report is made";
}

// Earlier reports in the temporary folder are never overwritten: the run
// takes the next free numbered name, and removes only its own report.
TEST(SingleFileTarget, ReportTakesTheNextFreeName) {
  RunSandbox sandbox;
  WriteWholeFile(sandbox.ReportPath(), "an earlier report\r\n");
  WriteWholeFile(sandbox.ReportPath("TEMP_BadFiles-0.txt"), "another\r\n");
  FixtureShape shape;
  shape.md5 = StoredMd5::FlagOnly;
  WavpackFixture bad = WriteWavpackFixture(sandbox.FilePath("bad.wv"), shape);
  WavpackFixture good = WriteWavpackFixture(sandbox.FilePath("good.wv"), FixtureShape());

  std::string target = PathForProgram(bad.path);
  ProgramResult badRun = sandbox.Run({target});
  Verdict verdict{{"Couldn't read MD5 hash."}, false, ""};
  std::string reportPath = sandbox.ReportPath("TEMP_BadFiles-1.txt");
  EXPECT_EQ(ExpectedLog(target, verdict, PathForProgram(reportPath)), ComparableLog(badRun.out));
  EXPECT_EQ(ExpectedReport(target, verdict), ReadWholeFile(reportPath));

  ProgramResult goodRun = sandbox.Run({PathForProgram(good.path)});
  EXPECT_EQ(ExpectedLog(PathForProgram(good.path), Verdict(), ""), ComparableLog(goodRun.out));
  EXPECT_EQ("an earlier report\r\n", ReadWholeFile(sandbox.ReportPath()));
  EXPECT_EQ("another\r\n", ReadWholeFile(sandbox.ReportPath("TEMP_BadFiles-0.txt")));
  std::vector<std::string> expectedNames = {"TEMP_BadFiles-0.txt", "TEMP_BadFiles-1.txt", "TEMP_BadFiles.txt"};
  EXPECT_EQ(expectedNames, ScratchFolder::NamesIn(sandbox.Temp())) << "the good run removed its TEMP_BadFiles-2.txt";
}

// Files made by other encoders: every one is intact except the one the
// library cannot open; the DSD file is the only one with a stored sum. The
// WavPack 3 files check out where the library decodes them.
struct CorpusFile {
  const char* name;
  const char* openError;  // empty: the file checks out
  bool legacy = false;    // a WavPack 1 to 3 file
  bool lengthUnknown = false;  // encoded through a pipe: the notice, whole or cut
};

const CorpusFile kCorpus[] = {
    {"beetbox_empty.wv", ""},
    {"beetbox_full.wv", ""},
    {"beetbox_unparseable.wv", ""},
    {"quodlibet_dsd.wv", ""},
    {"quodlibet_no_length.wv", "", false, true},
    {"quodlibet_silence-44-s.wv", ""},
    {"taglib_click.wv", ""},
    {"taglib_dsd_stereo.wv", ""},
    {"taglib_four_channels.wv", ""},
    {"taglib_infloop.wv", "can't read all of WavPack file!"},
    {"taglib_no_length.wv", "", false, true},
    {"taglib_non_standard_rate.wv", ""},
    {"taglib_tagged.wv", ""},
    {"symphonia_v3_ramp_mono_high.wv", "", true},
    {"symphonia_v3_silence_stereo_fast.wv", "", true},
};

// The cases of real files are listed whether or not the corpus is there; so
// that none is passed over unseen where it is required, this one says so.
TEST(SharedCorpus, LiesBesideTheRepository) {
  REQUIRE_SHARED_CORPUS();
  EXPECT_FALSE(SharedCorpusFolder().empty());
}

class CorpusCheck : public testing::TestWithParam<CorpusFile> {};

TEST_P(CorpusCheck, Verdict) {
  REQUIRE_SHARED_CORPUS();
  RunSandbox sandbox;
  std::string target = PathForProgram(SharedCorpusFolder() + "/" + GetParam().name);
  ProgramResult result = sandbox.Run({target});

  Verdict verdict;
  verdict.countUnknown = GetParam().lengthUnknown;
  verdict.openError = GetParam().legacy && !ProgramDecodesLegacyFiles() ? kLegacyRefusal : GetParam().openError;
  EXPECT_EQ(ExpectedLog(target, verdict, PathForProgram(sandbox.ReportPath())), ComparableLog(result.out));
  EXPECT_EQ(verdict.Bad() ? kProblemsFoundStatus : 0, result.exitStatus);
  if (verdict.Bad()) {
    EXPECT_EQ(ExpectedReport(target, verdict), ReadWholeFile(sandbox.ReportPath()));
  }
}

// Real files encoded through a pipe, cut after their first half of blocks:
// nothing shows the cut without a stored sum, and the notice says so.
TEST(SharedCorpus, UndeclaredLengthsCutAtABlockBoundary) {
  REQUIRE_SHARED_CORPUS();
  for (const CorpusFile& file : kCorpus) {
    if (!file.lengthUnknown) continue;
    SCOPED_TRACE(file.name);
    RunSandbox sandbox;
    const std::string copy = sandbox.FilePath(file.name);
    WriteWholeFile(copy, ReadWholeFile(SharedCorpusFolder() + "/" + file.name));
    const std::vector<BlockSpan> blocks = FindBlocks(copy);
    ASSERT_GE(blocks.size(), 2u);
    TruncateFile(copy, blocks[blocks.size() / 2].offset);
    const std::string target = PathForProgram(copy);
    const ProgramResult result = sandbox.Run({target});
    Verdict verdict;
    verdict.countUnknown = true;
    EXPECT_EQ(ExpectedLog(target, verdict, PathForProgram(sandbox.ReportPath())), ComparableLog(result.out));
    EXPECT_EQ(0, result.exitStatus);
  }
}

INSTANTIATE_TEST_SUITE_P(SharedCorpus, CorpusCheck, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<CorpusFile>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c && *c != '.'; ++c)
                             name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
