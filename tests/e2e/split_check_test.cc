// A file checked on several cores (the library's workers decoding the
// blocks of long calls, the digest on a thread of its own) is found exactly
// as on one core: every damaged copy of every source (the shared corpus's
// files among them), and each source itself, checked whole and split at
// several run sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "check/file_check.h"
#include "check/piece_reading.h"
#include "common/no_progress.h"
#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/damage_recipes.h"
#include "e2e/damage_sources.h"
#include "e2e/program_runner.h"
#include "platform/file_system.h"
#include "wavpack/wavpack_decoder.h"

namespace {

// Every figure a verdict, a log line or a report entry is made of.
std::string Described(const FileFindings& findings) {
  std::ostringstream text;
  text << "opened " << findings.opened << " (" << findings.openError << "), version " << findings.version
       << ", fault " << static_cast<int>(findings.fault.kind) << " in correction file "
       << findings.fault.inCorrectionFile << " at " << findings.fault.offset << " (" << findings.fault.message
       << "), without its correction file " << findings.withoutItsCorrectionFile << ", correction file '"
       << findings.correctionFile << "', alone " << static_cast<int>(findings.alone) << ", channels "
       << findings.channels << ", count known " << findings.countKnown << ", length stated " << findings.lengthStated
       << ", frames " << findings.decodedFrames << " of " << findings.totalFrames << ", bad blocks "
       << findings.crcErrors << ", sum unreadable "
       << findings.md5Unreadable << ", sum compared " << findings.md5Compared << ", sum differs " << findings.md5Mismatch
       << ", " << findings.dataLine << findings.md5Line << ", bad " << findings.Bad();
  return text.str();
}

// How a file is checked: on one core, or split across cores in runs of
// some of the chunks one core decodes at a call.
struct Split {
  int cores;
  int chunksPerRun;
};

const Split kOneCore = {1, FileCheck::kChunksPerRun};

std::string FindingsOf(const std::string& path, const Split& split) {
  PieceReading pieceReading;
  WavpackDecoder decoder(SystemFileSystem(), pieceReading);
  FileCheck check(decoder, split.chunksPerRun, /*shortestSplit=*/0);
  check.SetCores(split.cores);
  FileFindings findings;
  NoProgress progress;
  if (check.Open(path.c_str(), &findings)) check.Check(&findings, progress);
  check.Close();
  return Described(findings);
}

// On 2 to 17 cores (the digest's thread alone beside the decode, up to
// the library's most workers), in runs of one, two and the program's own
// count of chunks.
const Split kSplits[] = {
    {2, FileCheck::kChunksPerRun},
    {3, 1},
    {5, 2},
    {17, FileCheck::kChunksPerRun},
};

void ExpectSameFindingsSplit(const std::string& path, const std::string& what) {
  const std::string whole = FindingsOf(path, kOneCore);
  for (const Split& split : kSplits) {
    EXPECT_EQ(FindingsOf(path, split), whole)
        << what << ", on " << split.cores << " cores in runs of " << split.chunksPerRun << " chunks";
  }
}

class SplitCheck : public testing::TestWithParam<std::string> {};

TEST_P(SplitCheck, FindsWhatACheckOnOneCoreFinds) {
  if (DamageSourceNeedsEncoder(GetParam()) && !OnPath("wavpack"))
    GTEST_SKIP() << "the wavpack encoder, which makes this source, is not on PATH";
  ScratchFolder scratch;
  const std::string workshop = scratch.MakeFolder("workshop");
  const std::string files = scratch.MakeFolder("files");
  const PristineSource source = MakeDamageSource(GetParam(), workshop);
  const PristineBytes pristine = PristineBytesOf(source);
  ExpectSameFindingsSplit(source.wvPath, "the intact source");
  uint32_t seed = 0;
  for (const DamageRecipe& recipe : DamageRecipesFor(pristine)) {
    DamagedCopy copy;
    if (!SpoilCopy(pristine, recipe, ++seed, &copy)) continue;
    const std::string path = files + "/" + recipe.name + ".wv";
    WriteDamagedCopy(copy, path);
    ExpectSameFindingsSplit(path, recipe.name + " (" + copy.what + ")");
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, SplitCheck, testing::ValuesIn(DamageSourceNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Damage where a run ends: a stereo fixture of 4,410-frame blocks, four
// chunks of one core (87,381 frames each) long, checked on four cores in
// runs of one and of two chunks. Block 19 holds the first run's last frame
// and the second's first; blocks 39 and 40 lie either side of the edge of
// the runs of two chunks. Every such file is bad, and its findings (each
// bad block counted once, the frames a dropped or repeated block leaves)
// are one core's.
struct EdgeCase {
  const char* name;
  std::function<void(const std::string& path, const std::vector<BlockSpan>& blocks)> spoil;
};

void SpliceBlocks(const std::string& path, const std::vector<BlockSpan>& blocks, const std::vector<size_t>& order) {
  const std::string bytes = ReadWholeFile(path);
  std::string spliced = bytes.substr(0, blocks.front().offset);
  for (size_t index : order) spliced += bytes.substr(blocks[index].offset, blocks[index].size);
  const BlockSpan& last = blocks.back();
  spliced += bytes.substr(last.offset + last.size);
  WriteWholeFile(path, spliced);
}

// The blocks in their order, one of them left out or one given twice.
std::vector<size_t> BlockOrder(size_t count, size_t left, size_t repeated) {
  std::vector<size_t> order;
  for (size_t index = 0; index < count; ++index) {
    if (index != left) order.push_back(index);
    if (index == repeated) order.push_back(index);
  }
  return order;
}

TEST(SplitCheckEdges, DamageAtARunsEdgeIsFoundAsOnOneCore) {
  const EdgeCase cases[] = {
      {"bad block across the edge", [](const std::string& path, const std::vector<BlockSpan>&) {
         DamageBlockAudio(path, 19);
       }},
      {"bad blocks either side of the edge", [](const std::string& path, const std::vector<BlockSpan>&) {
         DamageBlockAudio(path, 39);
         DamageBlockAudio(path, 40);
       }},
      {"block dropped at the edge", [](const std::string& path, const std::vector<BlockSpan>& blocks) {
         SpliceBlocks(path, blocks, BlockOrder(blocks.size(), 19, SIZE_MAX));
       }},
      {"block repeated across the edge", [](const std::string& path, const std::vector<BlockSpan>& blocks) {
         SpliceBlocks(path, blocks, BlockOrder(blocks.size(), SIZE_MAX, 39));
       }},
      {"blocks swapped across the edge", [](const std::string& path, const std::vector<BlockSpan>& blocks) {
         std::vector<size_t> order = BlockOrder(blocks.size(), SIZE_MAX, SIZE_MAX);
         std::swap(order[39], order[40]);
         SpliceBlocks(path, blocks, order);
       }},
  };
  ScratchFolder scratch;
  FixtureShape shape;
  shape.frames = 4 * 87381;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Path() + "/edge.wv";
    WriteWavpackFixture(path, shape);
    c.spoil(path, FindBlocks(path));
    const std::string whole = FindingsOf(path, kOneCore);
    EXPECT_EQ(FindingsOf(path, {4, 1}), whole);
    EXPECT_EQ(FindingsOf(path, {4, 2}), whole);
    EXPECT_NE(whole.find(", bad 1"), std::string::npos) << whole;
  }
}

}  // namespace
