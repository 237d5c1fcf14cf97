// --quick on every damaged copy of the damage recipes whose source's blocks
// carry checksums: each file the full check finds bad, the quick check finds
// bad too, so that a nightly quick run misses no damage a decode would see.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/damage_recipes.h"
#include "e2e/damage_sources.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"

namespace {

constexpr uint32_t kSeed = 4501;
constexpr uint32_t kChecksumFlag = 0x10000000;  // a block's flags: it carries a checksum of its own

constexpr uint32_t kFinalBlockFlag = 0x1000;  // the last block of a frame: a file of one stream has no other

uint32_t FirstBlockFlags(const PristineBytes& pristine) {
  if (pristine.wv.size() < 32 || pristine.wv.compare(0, 4, "wvpk") != 0) return 0;
  uint32_t flags = 0;
  for (int i = 3; i >= 0; --i) flags = flags << 8 | static_cast<unsigned char>(pristine.wv[24 + static_cast<size_t>(i)]);
  return flags;
}

// The damage only a decode can see: each block is as the encoder wrote it,
// yet they do not belong together. Two streams of one shape exchanged in a
// frame of several (their channels swapped: the sum of the audio tells); a
// correction file of another encode of the same shape (its blocks fit the
// file's, the lossless audio's CRCs do not).
bool OnlyTheDecodeSees(const std::string& name, uint32_t firstFlags) {
  if (name == "wvc-foreign.wv") return true;
  return name == "swapped-blocks.wv" && (firstFlags & kFinalBlockFlag) == 0;
}

// The names of the files a run's report lists: every line that is no reason.
std::set<std::string> ListedNames(const std::string& report) {
  std::set<std::string> names;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.compare(0, 2, "# ") == 0) continue;
    const size_t separator = line.find_last_of("/\\");
    names.insert(separator == std::string::npos ? line : line.substr(separator + 1));
  }
  return names;
}

std::set<std::string> BadFilesOfRun(const RunSandbox& sandbox, const std::vector<std::string>& options,
                                    std::string* log) {
  std::vector<std::string> arguments = options;
  arguments.push_back(PathForProgram(sandbox.Files()));
  ProgramRun run = sandbox.RunSettings(arguments);
  run.timeoutSeconds = 600;
  const ProgramResult result = RunProgram(run);
  *log = result.out;
  const std::string report = sandbox.Files() + "/BadFiles.txt";
  std::set<std::string> bad = std::filesystem::exists(report) ? ListedNames(ReadWholeFile(report)) : std::set<std::string>();
  std::filesystem::remove(report);
  return bad;
}

class QuickCheckOfDamage : public testing::TestWithParam<std::string> {};

TEST_P(QuickCheckOfDamage, FindsEveryFileTheFullCheckFindsBad) {
  const std::string sourceName = GetParam();
  if (DamageSourceNeedsEncoder(sourceName) && !OnPath("wavpack"))
    GTEST_SKIP() << "the wavpack encoder, which makes this source, is not on PATH";
  RunSandbox sandbox;
  const std::string workshop = sandbox.Root() + "/workshop";
  ASSERT_EQ(0, mkdir(workshop.c_str(), 0755));
  const PristineBytes pristine = PristineBytesOf(MakeDamageSource(sourceName, workshop));
  const uint32_t firstFlags = FirstBlockFlags(pristine);
  if ((firstFlags & kChecksumFlag) == 0) GTEST_SKIP() << sourceName << ": its blocks carry no checksums";

  size_t made = 0;
  for (const DamageRecipe& recipe : DamageRecipesFor(pristine)) {
    DamagedCopy copy;
    if (!SpoilCopy(pristine, recipe, kSeed, &copy)) continue;
    WriteDamagedCopy(copy, sandbox.Files() + "/" + recipe.name + ".wv");
    ++made;
  }
  ASSERT_NE(0u, made);

  std::string fullLog;
  std::string quickLog;
  const std::set<std::string> fullBad = BadFilesOfRun(sandbox, {}, &fullLog);
  const std::set<std::string> quickBad = BadFilesOfRun(sandbox, {"--quick"}, &quickLog);
  ASSERT_FALSE(fullBad.empty()) << fullLog;
  for (const std::string& name : fullBad) {
    if (!OnlyTheDecodeSees(name, firstFlags)) {
      EXPECT_EQ(1u, quickBad.count(name)) << name << " is bad to the full check, not to --quick\n" << quickLog;
    }
  }
  // Stricter is sound (a flipped byte of the source's header that the decode
  // never reads, a cut in a block after the audio), but an intact file is
  // no file's damage.
  EXPECT_EQ(0u, quickBad.count("intact.wv")) << quickLog;
  // Every file was checked by its blocks: none was decoded instead.
  EXPECT_EQ(std::string::npos, quickLog.find("decoded in full")) << quickLog;
  printf("  %s: %zu damaged files; the full check finds %zu bad, --quick %zu\n", sourceName.c_str(), made,
         fullBad.size(), quickBad.size());
}

INSTANTIATE_TEST_SUITE_P(Damage, QuickCheckOfDamage, testing::ValuesIn(DamageSourceNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
