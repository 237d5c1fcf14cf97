// Old archives: WavPack 3 files from the shared corpus, intact and damaged
// (cut short, or with bytes of a block overwritten), against the verifier of
// the same library built with its legacy decoder. The program must call a
// file bad exactly when that verifier does, with the same reasons.
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common/shared_corpus.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const char* const kOldFiles[] = {"symphonia_v3_ramp_mono_high.wv", "symphonia_v3_silence_stereo_fast.wv"};

// How a copy is damaged: cut to a share of its length, or eight bytes
// overwritten at a share of it.
struct Damage {
  const char* name;
  double at;
  bool cut;
};

const Damage kDamage[] = {
    {"intact", 1.0, true},   {"cut at 90%", 0.9, true},          {"cut at 60%", 0.6, true},
    {"cut at 40%", 0.4, true}, {"overwritten at 50%", 0.5, false}, {"overwritten at 80%", 0.8, false},
};

std::string Damaged(const std::string& bytes, const Damage& damage) {
  const size_t at = static_cast<size_t>(bytes.size() * damage.at);
  if (damage.cut) return bytes.substr(0, at);
  std::string copy = bytes;
  for (size_t i = at; i < at + 8 && i < copy.size(); ++i) copy[i] = static_cast<char>(i % 2 ? 0x55 : 0xAA);
  return copy;
}

// The reasons the reference gives, in the words the program uses for them
// (frame counts are compared by what is missing).
std::vector<std::string> ReferenceReasons(const std::string& said) {
  std::vector<std::string> reasons;
  std::smatch match;
  if (std::regex_search(said, match, std::regex("file is missing ([0-9]+) samples!")))
    reasons.push_back("missing " + match[1].str() + " frames");
  if (std::regex_search(said, match, std::regex("crc errors detected in ([0-9]+) block")))
    reasons.push_back("bad blocks: " + match[1].str());
  if (std::regex_search(said, match, std::regex("(not a valid WavPack file!|can't [^\\r\\n]*!)")))
    reasons.push_back("couldn't open: " + match[1].str());
  return reasons;
}

// The reasons of the program's report entry, in the same words.
std::vector<std::string> ProgramReasons(const std::string& report) {
  std::vector<std::string> reasons;
  std::smatch match;
  if (std::regex_search(report, match, std::regex("smaller than expected  \\(([0-9,]+) < ([0-9,]+) frames\\)"))) {
    auto number = [](std::string text) {
      text.erase(std::remove(text.begin(), text.end(), ','), text.end());
      return std::stoll(text);
    };
    reasons.push_back("missing " + std::to_string(number(match[2].str()) - number(match[1].str())) + " frames");
  }
  if (std::regex_search(report, match, std::regex("file has ([0-9]+) bad block")))
    reasons.push_back("bad blocks: " + match[1].str());
  if (std::regex_search(report, match, std::regex("couldn't open \\(\"([^\"]*)\"\\)")))
    reasons.push_back("couldn't open: " + match[1].str());
  return reasons;
}

TEST(LegacyFiles, DamagedOldFilesGetTheReasonsOfTheLegacyVerifier) {
  const std::string reference = SONAUDIT_LEGACY_WVUNPACK;
  if (!ProgramDecodesLegacyFiles() || reference.empty())
    GTEST_SKIP() << "the program or the reference verifier lacks the legacy decoder (scripts/build-wavpack.sh)";
  REQUIRE_SHARED_CORPUS();
  int bad = 0;
  for (const char* name : kOldFiles) {
    const std::string bytes = ReadWholeFile(SharedCorpusFolder() + "/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    for (const Damage& damage : kDamage) {
      SCOPED_TRACE(std::string(name) + ", " + damage.name);
      RunSandbox sandbox;
      const std::string file = sandbox.FilePath("old.wv");
      WriteWholeFile(file, Damaged(bytes, damage));

      ProgramRun run;
      const ProgramResult said = RunCommand({reference, "-q", "-v", "-m", file}, run);
      const std::vector<std::string> expected = ReferenceReasons(said.out + said.err);
      ASSERT_EQ(said.exitStatus != 0, !expected.empty()) << "an answer of the reference not understood: " << said.out
                                                         << said.err;

      const ProgramResult result = sandbox.Run({PathForProgram(file)});
      EXPECT_EQ(expected.empty() ? 0 : kProblemsFoundStatus, result.exitStatus) << result.err;
      const bool listedBad = result.out.find("* 1 file is bad.") != std::string::npos;
      EXPECT_EQ(!expected.empty(), listedBad) << ComparableLog(result.out);
      const std::string report = listedBad ? ReadWholeFile(sandbox.ReportPath()) : "";
      EXPECT_EQ(expected, ProgramReasons(report)) << report << "\nthe reference said: " << said.out << said.err;
      bad += listedBad;
    }
  }
  EXPECT_GE(bad, 6) << "the damage made too few files bad to show anything";
}

}  // namespace
