#include "wavpack/wavpack_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "check/file_findings.h"
#include "common/fake_file_system.h"
#include "common/no_progress.h"
#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"

namespace {

// Real WavPack files, made by the library's encoder, on the in-memory disk:
// the decoder reads them only through the file system it is given.
class WavpackDecoderTest : public testing::Test {
 protected:
  WavpackDecoderTest() { disk.AddFolder("/music"); }

  // Writes a fixture and copies it (and its correction file) to these paths.
  WavpackFixture Place(const std::string& path, const FixtureShape& shape,
                       const std::string& correctionPath = std::string()) {
    WavpackFixture fixture = WriteWavpackFixture(workshop.Path() + "/made.wv", shape);
    disk.AddFile(path.c_str(), ReadWholeFile(fixture.path));
    if (!fixture.correctionPath.empty())
      disk.AddFile((correctionPath.empty() ? path + "c" : correctionPath).c_str(),
                   ReadWholeFile(fixture.correctionPath));
    return fixture;
  }

  // Decodes to the end; the frames decoded.
  uint64_t DecodeAll() {
    std::unique_ptr<int32_t[]> samples(new int32_t[FileFindings::kSampleBufferEntries]);
    uint64_t frames = 0;
    while (uint32_t got = decoder.Unpack(samples.get(), 4410)) frames += got;
    return frames;
  }

  bool Open(const std::string& path) { return decoder.Open(path.c_str(), errorText); }

  static FixtureShape Hybrid(bool withCorrection) {
    FixtureShape shape;
    shape.hybridBitsPerSample = 3;
    shape.writeCorrection = withCorrection;
    return shape;
  }

  ScratchFolder workshop;
  FakeFileSystem disk;
  // Pieces shorter than the fixtures: every case crosses piece borders.
  PieceReading pieceReading{2 * PieceReading::kShortestPiece};
  WavpackDecoder decoder{disk, pieceReading};
  char errorText[AudioDecoder::kErrorTextSize] = "";
};

TEST_F(WavpackDecoderTest, DecodesAFileReadThroughTheFileSystem) {
  Place("/music/a.wv", FixtureShape());
  ASSERT_TRUE(Open("/music/a.wv")) << errorText;
  EXPECT_EQ(44100, decoder.Format().totalFrames);
  EXPECT_EQ(44100u, DecodeAll());
  EXPECT_EQ(DiskFault::Kind::None, decoder.Fault().kind);
  EXPECT_EQ(0, decoder.CrcErrors());
}

// The first failed read is kept with the start of the first 512-byte sector
// of it that fails again, not the byte the read began at (the body of the
// block after its 32-byte header, inside that sector). Nothing more is read
// after it.
TEST_F(WavpackDecoderTest, AFailedReadWhileDecodingEndsTheFile) {
  Place("/music/a.wv", FixtureShape());
  const std::vector<BlockSpan> blocks = FindBlocks(workshop.Path() + "/made.wv");
  FakeReadableFile::Fault fault;
  fault.failFrom = blocks[5].offset + 100;
  fault.failTo = fault.failFrom + 1;
  disk.FailReads("/music/a.wv", fault);
  ASSERT_TRUE(Open("/music/a.wv")) << errorText;
  EXPECT_LT(DecodeAll(), 44100u);
  EXPECT_EQ(DiskFault::Kind::ReadFailed, decoder.Fault().kind);
  EXPECT_FALSE(decoder.Fault().inCorrectionFile);
  const uint64_t failingSector = fault.failFrom / 512 * 512;
  EXPECT_EQ(failingSector, decoder.Fault().offset);
  EXPECT_EQ("Input/output error", decoder.Fault().message);
  const int reads = disk.ReadCount();
  int32_t samples[2 * 4410];
  EXPECT_EQ(0u, decoder.Unpack(samples, 4410));
  EXPECT_EQ(reads, disk.ReadCount());
}

// Faults at the open: a failed read of the first bytes is a read error, not
// the library's "can't read all of WavPack file!"; a refused open gives the
// system's message, as does a folder at the name.
TEST_F(WavpackDecoderTest, FaultsAtTheOpen) {
  Place("/music/head.wv", FixtureShape());
  FakeReadableFile::Fault fault;
  fault.failFrom = 0;
  fault.failTo = 16;
  disk.FailReads("/music/head.wv", fault);
  EXPECT_FALSE(Open("/music/head.wv"));
  EXPECT_EQ(DiskFault::Kind::ReadFailed, decoder.Fault().kind);
  EXPECT_EQ(0u, decoder.Fault().offset);

  Place("/music/locked.wv", FixtureShape());
  disk.RefuseReading("/music/locked.wv", "Permission denied");
  EXPECT_FALSE(Open("/music/locked.wv"));
  EXPECT_EQ(DiskFault::Kind::None, decoder.Fault().kind);
  EXPECT_STREQ("Permission denied", errorText);

  disk.AddFolder("/music/folder.wv");
  EXPECT_FALSE(Open("/music/folder.wv"));
  EXPECT_STREQ(kNotRegularFile, errorText);

  disk.AddFile("/music/text.wv", "These are not audio files.\n");
  EXPECT_FALSE(Open("/music/text.wv"));
  EXPECT_EQ(DiskFault::Kind::None, decoder.Fault().kind);
  EXPECT_STREQ("not compatible with this version of WavPack file!", errorText);
}

// The correction file is the .wv file's name plus "c" in any letter case;
// only with it is a hybrid file lossless.
TEST_F(WavpackDecoderTest, FindsTheCorrectionFileInAnyLetterCase) {
  struct Case {
    const char* file;
    const char* correction;
  } cases[] = {
      {"/music/lower.wv", "/music/lower.wvc"},
      {"/music/UPPER.WV", "/music/UPPER.WVC"},
      {"/music/Mixed.Wv", "/music/mIXED.wVc"},
      {"/top.wv", "/TOP.WVC"},
  };
  for (const Case& c : cases) Place(c.file, Hybrid(true), c.correction);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Open(c.file)) << errorText;
    EXPECT_TRUE(decoder.Format().lossless);
    EXPECT_EQ(44100u, DecodeAll());
  }
  // Another file's correction file is no match.
  Place("/elsewhere/alone.wv", Hybrid(false));
  disk.AddFile("/elsewhere/other.wvc", "another file's");
  ASSERT_TRUE(Open("/elsewhere/alone.wv")) << errorText;
  EXPECT_FALSE(decoder.Format().lossless);
}

// A correction file that is there but cannot be opened is named for a
// hybrid file, which would otherwise be checked as lossy; beside a file
// that needs none it is no concern.
TEST_F(WavpackDecoderTest, ACorrectionFileThatCannotBeOpened) {
  Place("/music/hybrid.wv", Hybrid(true));
  disk.RefuseReading("/music/hybrid.wvc", "Permission denied");
  EXPECT_FALSE(Open("/music/hybrid.wv"));
  EXPECT_EQ(DiskFault::Kind::CorrectionUnopenable, decoder.Fault().kind);
  EXPECT_EQ("Permission denied", decoder.Fault().message);

  Place("/music/plain.wv", FixtureShape());
  disk.AddFolder("/music/plain.wvc");
  ASSERT_TRUE(Open("/music/plain.wv")) << errorText;
  EXPECT_EQ(DiskFault::Kind::None, decoder.Fault().kind);
  EXPECT_EQ(44100u, DecodeAll());
}

TEST_F(WavpackDecoderTest, AFailedReadOfTheCorrectionFileIsNamedSo) {
  const WavpackFixture fixture = Place("/music/hybrid.wv", Hybrid(true));
  const std::vector<BlockSpan> blocks = FindBlocks(fixture.correctionPath);
  FakeReadableFile::Fault fault;
  fault.failFrom = blocks[4].offset + 40;
  fault.failTo = fault.failFrom + 1;
  fault.failMessage = "No data available";
  disk.FailReads("/music/hybrid.wvc", fault);
  ASSERT_TRUE(Open("/music/hybrid.wv")) << errorText;
  DecodeAll();
  EXPECT_EQ(DiskFault::Kind::ReadFailed, decoder.Fault().kind);
  EXPECT_TRUE(decoder.Fault().inCorrectionFile);
  EXPECT_EQ(fault.failFrom / 512 * 512, decoder.Fault().offset);
  EXPECT_EQ("No data available", decoder.Fault().message);
}

// A file that lost its beginning declares the whole file's length, whether
// its blocks state it or the library finds the end; the frames it still
// holds come out short of it.
TEST_F(WavpackDecoderTest, AFileThatLostItsBeginningDeclaresItsWholeLength) {
  for (bool lengthStated : {true, false}) {
    SCOPED_TRACE(lengthStated ? "length stated" : "length found at the end");
    FixtureShape shape;
    shape.lengthDeclared = lengthStated;
    shape.md5 = StoredMd5::None;
    const WavpackFixture fixture = WriteWavpackFixture(workshop.Path() + "/made.wv", shape);
    const std::string bytes = ReadWholeFile(fixture.path);
    disk.ReplaceFile("/music/cut.wv", bytes.substr(FindBlocks(fixture.path)[3].offset - 500));
    ASSERT_TRUE(Open("/music/cut.wv")) << errorText;
    EXPECT_EQ(44100, decoder.Format().totalFrames);
    EXPECT_EQ(44100u - 3 * 4410, DecodeAll());
  }
}

// A read of many sectors that fails is named at the first sector that fails
// again, wherever in the read it lies.
TEST_F(WavpackDecoderTest, AFailedReadIsNamedAtItsFirstFailingSector) {
  Place("/music/a.wv", FixtureShape());
  const std::vector<BlockSpan> blocks = FindBlocks(workshop.Path() + "/made.wv");
  ASSERT_GT(blocks[5].size, 2000u);
  FakeReadableFile::Fault fault;
  fault.failFrom = blocks[5].offset + 1500;
  fault.failTo = fault.failFrom + 100;
  disk.FailReads("/music/a.wv", fault);
  ASSERT_TRUE(Open("/music/a.wv")) << errorText;
  DecodeAll();
  ASSERT_EQ(DiskFault::Kind::ReadFailed, decoder.Fault().kind);
  EXPECT_EQ(fault.failFrom / 512 * 512, decoder.Fault().offset);
  EXPECT_LE(decoder.Fault().offset, fault.failFrom);
  EXPECT_GT(decoder.Fault().offset + 512, fault.failFrom);
}

// The file's own name plus "c" or "C" is its correction file, whatever other
// letter case stands beside it (another encode, listed first here); another
// case is taken only when neither is there, a folder at it too, which is then
// named as what it is.
TEST_F(WavpackDecoderTest, TheOwnNamesCorrectionFileComesFirst) {
  disk.AddFile("/own/X.wvc", "another encode's correction file");
  disk.AddFile("/own/x.wvc", "another encode's correction file");
  Place("/own/X.WV", Hybrid(true), "/own/X.WVC");
  ASSERT_TRUE(Open("/own/X.WV")) << errorText;
  EXPECT_TRUE(decoder.Format().lossless);
  EXPECT_EQ(44100u, DecodeAll());
  EXPECT_EQ(0, decoder.CrcErrors());

  Place("/other/X.WV", Hybrid(false));
  disk.AddFolder("/other/x.Wvc");
  EXPECT_FALSE(Open("/other/X.WV"));
  EXPECT_EQ(DiskFault::Kind::CorrectionUnopenable, decoder.Fault().kind);
  EXPECT_EQ(kNotRegularFile, decoder.Fault().message);
}

// A hybrid file is not judged as lossy when its correction file is there but
// unusable, or could not be looked for; a lossless file needs none.
TEST_F(WavpackDecoderTest, ACorrectionFileThatCannotBeUsedOrLookedFor) {
  Place("/music/empty.wv", Hybrid(false));
  disk.AddFile("/music/empty.wvc", "");
  EXPECT_FALSE(Open("/music/empty.wv"));
  EXPECT_EQ(DiskFault::Kind::CorrectionUnusable, decoder.Fault().kind);
  EXPECT_EQ("empty", decoder.Fault().message);

  Place("/locked/hybrid.wv", Hybrid(true), "/locked/HYBRID.WVC");
  Place("/locked/plain.wv", FixtureShape());
  disk.MakeUnlistable("/locked", "Too many open files");
  EXPECT_FALSE(Open("/locked/hybrid.wv"));
  EXPECT_EQ(DiskFault::Kind::CorrectionUnsearchable, decoder.Fault().kind);
  EXPECT_EQ("Too many open files", decoder.Fault().message);
  ASSERT_TRUE(Open("/locked/plain.wv")) << errorText;
  EXPECT_EQ(44100u, DecodeAll());

  // A failed listing is not kept: once the folder lists again (descriptors
  // freed), the same file's look-up lists it again and finds its pair.
  disk.FailListingsAfter("/locked", -1);
  ASSERT_TRUE(Open("/locked/hybrid.wv")) << errorText;
  EXPECT_EQ("/locked/HYBRID.WVC", decoder.Format().correctionFile);
}

// What stands at the correction file's name is used only when its blocks are
// this file's correction blocks. The library would take a .wv file there and
// decode the lossy audio (or another song's) as the lossless one.
TEST_F(WavpackDecoderTest, AFileAtTheCorrectionFilesNameThatIsNoCorrectionFile) {
  const WavpackFixture pair = WriteWavpackFixture(workshop.Path() + "/pair.wv", Hybrid(true));
  FixtureShape otherSong = Hybrid(true);
  otherSong.seed = 7;
  const WavpackFixture other = WriteWavpackFixture(workshop.Path() + "/other.wv", otherSong);
  const WavpackFixture lossless = WriteWavpackFixture(workshop.Path() + "/lossless.wv", FixtureShape());
  const std::string correction = ReadWholeFile(pair.correctionPath);
  struct Case {
    const char* what;
    std::string atTheCorrectionName;
  } cases[] = {
      {"the .wv itself", ReadWholeFile(pair.path)},
      {"another song's hybrid .wv", ReadWholeFile(other.path)},
      {"a lossless .wv", ReadWholeFile(lossless.path)},
      {"a correction file that lost its first block", correction.substr(FindBlocks(pair.correctionPath)[1].offset)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk.ReplaceFile("/music/x.wv", ReadWholeFile(pair.path));
    disk.ReplaceFile("/music/x.wvc", c.atTheCorrectionName);
    EXPECT_FALSE(Open("/music/x.wv"));
    EXPECT_EQ(DiskFault::Kind::CorrectionUnusable, decoder.Fault().kind);
    EXPECT_TRUE(decoder.Fault().inCorrectionFile);
    EXPECT_EQ("damaged: its blocks are not this file's correction blocks", decoder.Fault().message);
  }

  // Its own correction file pairs, also with a .wv that lost its beginning.
  const std::string wv = ReadWholeFile(pair.path);
  for (const std::string& file : {wv, wv.substr(FindBlocks(pair.path)[3].offset)}) {
    disk.ReplaceFile("/music/x.wv", file);
    disk.ReplaceFile("/music/x.wvc", correction);
    ASSERT_TRUE(Open("/music/x.wv")) << errorText;
    EXPECT_TRUE(decoder.Format().lossless);
    EXPECT_EQ("/music/x.wvc", decoder.Format().correctionFile);
    DecodeAll();
    EXPECT_EQ(0, decoder.CrcErrors());
  }
}

// A file encoded through a pipe states no length in its first block: it is
// known as one, whole or cut; its count is where its last block ends, which
// a cut at a block boundary moves along and a cut inside a block does not.
TEST_F(WavpackDecoderTest, AFileThatStatesNoLengthIsKnownAsOne) {
  FixtureShape shape;
  shape.lengthDeclared = false;
  const WavpackFixture made = WriteWavpackFixture(workshop.Path() + "/piped.wv", shape);
  const std::string bytes = ReadWholeFile(made.path);
  const uint64_t sixth = FindBlocks(made.path)[6].offset;
  struct Case {
    const char* what;
    std::string file;
    int64_t count;
    uint64_t frames;
  } cases[] = {
      {"whole", bytes, 44100, 44100},
      {"cut at a block boundary", bytes.substr(0, sixth), 6 * 4410, 6 * 4410},
      {"cut inside a block", bytes.substr(0, sixth + 100), 7 * 4410, 6 * 4410},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk.ReplaceFile("/music/piped.wv", c.file);
    ASSERT_TRUE(Open("/music/piped.wv")) << errorText;
    EXPECT_FALSE(decoder.Format().lengthStated);
    EXPECT_EQ(c.count, decoder.Format().totalFrames);
    EXPECT_EQ(c.frames, DecodeAll());
  }
  Place("/music/stated.wv", FixtureShape());
  ASSERT_TRUE(Open("/music/stated.wv")) << errorText;
  EXPECT_TRUE(decoder.Format().lengthStated);
}

// The encoder's configuration tells a hybrid file made with a correction
// file from one made lossy on purpose; only the first misses it.
TEST_F(WavpackDecoderTest, KnowsAHybridFileWithoutItsWrittenCorrectionFile) {
  const WavpackFixture made = WriteWavpackFixture(workshop.Path() + "/pair.wv", Hybrid(true));
  disk.AddFile("/music/pair.wv", ReadWholeFile(made.path));
  Place("/music/lossy.wv", Hybrid(false));
  struct Case {
    const char* path;
    bool without;
  } cases[] = {{"/music/pair.wv", true}, {"/music/lossy.wv", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(Open(c.path)) << errorText;
    EXPECT_EQ(c.without, decoder.Format().withoutItsCorrectionFile);
    EXPECT_FALSE(decoder.Format().lossless);
  }
  disk.AddFile("/music/pair.wvc", ReadWholeFile(made.correctionPath));
  ASSERT_TRUE(Open("/music/pair.wv")) << errorText;
  EXPECT_FALSE(decoder.Format().withoutItsCorrectionFile);
}

// Opened again, the file is read through what is open, not by name: a file
// put in its place since is not read.
TEST_F(WavpackDecoderTest, OpenAgainReadsTheFileAlreadyOpen) {
  Place("/music/a.wv", FixtureShape());
  ASSERT_TRUE(Open("/music/a.wv")) << errorText;
  EXPECT_EQ(44100u, DecodeAll());
  disk.ReplaceFile("/music/a.wv", "not this file");
  ASSERT_TRUE(decoder.OpenAgain(errorText)) << errorText;
  EXPECT_EQ(44100, decoder.Format().totalFrames);
  EXPECT_EQ(44100u, DecodeAll());
}

}  // namespace

namespace {

// A walk of the blocks decodes nothing: a sound file's frames and its sum
// are found in its blocks, a tag after them is no damage, and a byte of
// the audio changed is one bad block, in the .wv or in the correction file
// it lies in.
TEST_F(WavpackDecoderTest, AWalkOfTheBlocksFindsEachDamagedBlockInItsFile) {
  struct Case {
    const char* name;
    bool hybrid;
    bool spoilCorrection;
    bool spoil;
    int badBlocks;
    int badCorrectionBlocks;
  };
  const Case cases[] = {
      {"sound", false, false, false, 0, 0},
      {"a block's audio changed", false, false, true, 1, 0},
      {"sound pair", true, false, false, 0, 0},
      {"the .wv of a pair", true, false, true, 1, 0},
      {"the correction file of a pair", true, true, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureShape shape = c.hybrid ? Hybrid(true) : FixtureShape();
    const WavpackFixture fixture = WriteWavpackFixture(workshop.Path() + "/made.wv", shape);
    if (c.spoil) {
      // One byte in the middle of the third block: past its header, in what
      // only its checksum covers.
      const std::string& spoiled = c.spoilCorrection ? fixture.correctionPath : fixture.path;
      std::string bytes = ReadWholeFile(spoiled);
      const BlockSpan block = FindBlocks(spoiled)[2];
      bytes[block.offset + block.size / 2] ^= 0x10;
      WriteWholeFile(spoiled, bytes);
    }
    AppendBytes(fixture.path, std::string("APETAGEX") + std::string(56, '\0'));
    disk.ReplaceFile("/music/a.wv", ReadWholeFile(fixture.path));
    if (c.hybrid) disk.ReplaceFile("/music/a.wvc", ReadWholeFile(fixture.correctionPath));
    ASSERT_TRUE(Open("/music/a.wv")) << errorText;
    EXPECT_TRUE(decoder.Format().blockChecksums);
    NoProgress progress;
    const BlockFindings found = decoder.WalkBlocks(progress);
    EXPECT_TRUE(found.walked);
    EXPECT_EQ(44100u, found.frames);
    EXPECT_EQ(c.badBlocks, found.badBlocks);
    EXPECT_EQ(c.badCorrectionBlocks, found.badCorrectionBlocks);
    EXPECT_TRUE(found.sumFound);
    EXPECT_EQ(DiskFault::Kind::None, decoder.Fault().kind);
  }
}

// A read the disk fails ends the walk there, kept as the decode keeps it.
TEST_F(WavpackDecoderTest, AFailedReadEndsTheWalk) {
  Place("/music/a.wv", FixtureShape());
  FakeReadableFile::Fault fault;
  fault.failFrom = FindBlocks(workshop.Path() + "/made.wv")[5].offset + 100;
  fault.failTo = fault.failFrom + 1;
  disk.FailReads("/music/a.wv", fault);
  ASSERT_TRUE(Open("/music/a.wv")) << errorText;
  NoProgress progress;
  const BlockFindings found = decoder.WalkBlocks(progress);
  EXPECT_LT(found.frames, 44100u);
  EXPECT_EQ(DiskFault::Kind::ReadFailed, decoder.Fault().kind);
  EXPECT_EQ(fault.failFrom / 512 * 512, decoder.Fault().offset);
}

}  // namespace
