// The fixture writer against WavPack's own verifier (wvunpack -v -m). The
// end-to-end cases take the writer's MD5 as the truth; if it laid out a
// format's bytes the way the program wrongly does, both would agree and the
// cases would pass. wvunpack digests each layout its own way, so the writer's
// sum, the stored sum and the decoded audio's sum must be the same here.
#include <wavpack/wavpack.h>

#include <string>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "common/scratch_folder.h"
#include "gtest/gtest.h"

namespace {

struct LayoutCase {
  const char* name;
  int channels;
  int bitsPerSample;
  int bytesPerSample;
  bool floatData;
  int qualifyMode;
};

const LayoutCase kLayouts[] = {
    {"Unsigned8Bit", 1, 8, 1, false, 0},
    {"Signed8Bit", 2, 8, 1, false, QMODE_SIGNED_BYTES},
    {"Little16Bit", 2, 16, 2, false, 0},
    {"Big16Bit", 2, 16, 2, false, QMODE_BIG_ENDIAN},
    {"Unsigned16Bit", 2, 16, 2, false, QMODE_UNSIGNED_WORDS},
    {"Left20BitIn3Bytes", 2, 20, 3, false, 0},
    {"SixChannels24Bit", 6, 24, 3, false, 0},
    {"Integer32Bit", 2, 32, 4, false, 0},
    {"Float32Bit", 2, 32, 4, true, 0},
};

// The hex digits after a label such as "original md5:" in wvunpack's output.
std::string SumAfter(const std::string& output, const std::string& label) {
  size_t at = output.find(label);
  if (at == std::string::npos) return "";
  at = output.find_first_not_of(' ', at + label.size());
  return output.substr(at, 32);
}

class FixtureLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(FixtureLayout, WvunpackAgreesWithTheWritersSum) {
  const LayoutCase& layout = GetParam();
  FixtureShape shape;
  shape.channels = layout.channels;
  shape.bitsPerSample = layout.bitsPerSample;
  shape.bytesPerSample = layout.bytesPerSample;
  shape.floatData = layout.floatData;
  shape.qualifyMode = layout.qualifyMode;
  ScratchFolder folder;
  WavpackFixture fixture = WriteWavpackFixture(folder.Path() + "/fixture.wv", shape);

  ProgramResult verdict = RunCommand({"wvunpack", "-q", "-v", "-m", fixture.path}, ProgramRun());
  EXPECT_EQ(0, verdict.exitStatus) << verdict.err;
  EXPECT_EQ(fixture.dataMd5, fixture.storedMd5);
  EXPECT_EQ(fixture.dataMd5, SumAfter(verdict.err, "original md5:")) << verdict.err;
  EXPECT_EQ(fixture.dataMd5, SumAfter(verdict.err, "unpacked md5:")) << verdict.err;
}

INSTANTIATE_TEST_SUITE_P(Layouts, FixtureLayout, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// The damage helper hits the audio of the block it names, and only that one.
TEST(FixtureDamage, OneDamagedBlockIsOneCrcError) {
  ScratchFolder folder;
  WavpackFixture fixture = WriteWavpackFixture(folder.Path() + "/fixture.wv", FixtureShape());
  DamageBlockAudio(fixture.path, 4);

  ProgramResult verdict = RunCommand({"wvunpack", "-q", "-v", "-m", fixture.path}, ProgramRun());
  EXPECT_NE(std::string::npos, verdict.err.find("crc errors detected in 1 block(s)")) << verdict.err;
}

}  // namespace
