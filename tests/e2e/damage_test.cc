// Damaged WavPack files by the hundred: every one that WavPack's own verifier
// (wvunpack -v -m) finds damaged must be listed in the program's report; one
// that wvunpack passes may be listed only for an understood reason (below);
// and no damage may crash or hang the program.
//
// For each source shape, its damaged copies go into one folder, which the
// program checks in one run; wvunpack judges each copy on its own. Random
// damage is drawn from a seed of its own, printed with every failure:
//   DAMAGE_CASE=<source>/<recipe> DAMAGE_SEED=<seed>
// rebuilds and checks that one file only (DAMAGE_SEED without DAMAGE_CASE
// draws a fresh seed for every random damage of the run).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/damage_recipes.h"
#include "e2e/damage_reference.h"
#include "e2e/damage_sources.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"

namespace {

const int kFolderTimeoutSeconds = 120;
const int kFileTimeoutSeconds = 30;
const int kReferenceTimeoutSeconds = 60;
const char* const kNotWavPack = "NotWavPack";
// The source whose block headers the files that are no WavPack file borrow.
const char* const kHeaderDonor = "Pcm16_2ch";


// ---- Seeds and replay -----------------------------------------------------------

struct Replay {
  std::string onlyCase;  // "<source>/<recipe>"; empty: every case
  bool seedGiven = false;
  uint32_t seed = 0;
};

const Replay& ReplayRequest() {
  static const Replay replay = [] {
    Replay request;
    if (const char* only = getenv("DAMAGE_CASE")) request.onlyCase = only;
    if (const char* seed = getenv("DAMAGE_SEED")) {
      request.seedGiven = *seed != '\0';
      request.seed = static_cast<uint32_t>(strtoul(seed, nullptr, 0));
    }
    return request;
  }();
  return replay;
}

uint32_t Fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

uint32_t Mixed(uint32_t value) {
  value ^= value >> 16;
  value *= 0x7feb352du;
  value ^= value >> 15;
  value *= 0x846ca68bu;
  return value ^ (value >> 16);
}

// Fixed by default, so that every run checks the same files.
uint32_t CaseSeed(const std::string& caseName) {
  const Replay& replay = ReplayRequest();
  if (replay.seedGiven && !replay.onlyCase.empty()) return replay.seed;
  const uint32_t base = replay.seedGiven ? replay.seed : 0x5eed2024u;
  return Mixed(base ^ Fnv1a(caseName));
}

// ---- The damaged files ----------------------------------------------------------

struct DamagedFile {
  std::string caseName;  // "<source>/<recipe>"
  std::string fileName;  // "<recipe>.wv"
  std::string path;
  std::string kind;
  bool random = false;
  uint32_t seed = 0;
  std::string what;
  ReferenceVerdict reference;
};

std::string Described(const DamagedFile& file) {
  std::string text = file.caseName + " (" + file.what + ")";
  if (file.random) text += " [seed " + std::to_string(file.seed) + "]";
  return text;
}

std::string ReplayLine(const DamagedFile& file) {
  std::string line = "replay: DAMAGE_CASE=" + file.caseName;
  if (file.random) line += " DAMAGE_SEED=" + std::to_string(file.seed);
  return line + " e2e_tests --gtest_filter='Damage*'";
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::vector<DamagedFile> WriteDamagedFiles(const std::string& sourceName, const PristineBytes& pristine,
                                           const std::vector<DamageRecipe>& recipes,
                                           const std::string& folder) {
  std::vector<DamagedFile> files;
  for (const DamageRecipe& recipe : recipes) {
    DamagedFile file;
    file.caseName = sourceName + "/" + recipe.name;
    const std::string& onlyCase = ReplayRequest().onlyCase;
    if (!onlyCase.empty() && onlyCase != file.caseName) continue;
    file.fileName = recipe.name + ".wv";
    file.path = folder + "/" + file.fileName;
    file.kind = recipe.kind;
    file.random = recipe.random;
    file.seed = recipe.random ? CaseSeed(file.caseName) : 0;
    DamagedCopy copy;
    if (!SpoilCopy(pristine, recipe, file.seed, &copy)) continue;
    file.what = copy.what;
    WriteDamagedCopy(copy, file.path);
    files.push_back(file);
  }
  return files;
}

// wvunpack once per file, two at a time.
void AskReference(std::vector<DamagedFile>* files) {
  std::atomic<size_t> next(0);
  auto work = [&] {
    for (size_t i = next++; i < files->size(); i = next++)
      (*files)[i].reference = AskWvunpack((*files)[i].path, kReferenceTimeoutSeconds);
  };
  std::thread helper(work);
  work();
  helper.join();
}

// ---- The program's run ----------------------------------------------------------

std::string Transcript(const ProgramResult& result, int timeoutSeconds) {
  std::string text = "exit status " + std::to_string(result.exitStatus);
  if (result.timedOut) text += " (killed after " + std::to_string(timeoutSeconds) + " s)";
  return text + "\n--- standard output ---\n" + ComparableLog(result.out) + "\n--- standard error ---\n" +
         result.err;
}

// The log after the summary's rule: one summary line, and the report's path
// when files were bad.
bool EndsWithSummary(const std::string& log, size_t fileCount) {
  const size_t rule = log.rfind(kRule);
  if (rule == std::string::npos) return false;
  const std::string tail = log.substr(rule + strlen(kRule));
  if (tail == (fileCount == 1 ? " File checks out.\n" : " All files check out.\n")) return true;
  return tail.compare(0, 2, "* ") == 0 && (tail.find(" file is bad.\n") != std::string::npos ||
                                           tail.find(" files are bad.\n") != std::string::npos);
}

// N of the summary "* N files are bad.", 0 when every file checks out.
size_t BadCountInSummary(const std::string& log) {
  const size_t rule = log.rfind(kRule);
  if (rule == std::string::npos) return 0;
  return strtoul(log.c_str() + rule + strlen(kRule) + 2, nullptr, 10);
}

// What is wrong with a run that should have checked fileCount files to the
// end; empty when nothing.
std::string RunProblem(const ProgramResult& result, size_t fileCount, int timeoutSeconds) {
  if (result.timedOut) return "did not finish within " + std::to_string(timeoutSeconds) + " s";
  if (result.exitStatus < 0) return "was killed by a signal (a crash)";
  const std::string log = ComparableLog(result.out);
  if (!EndsWithSummary(log, fileCount)) return "did not end with its summary";
  // The status tells the summary's verdict: 1 when files were bad.
  const int status = BadCountInSummary(log) == 0 ? 0 : kProblemsFoundStatus;
  if (result.exitStatus != status) return "ended with exit status " + std::to_string(result.exitStatus);
  return "";
}

// After a folder run that crashed or hung: each file on its own, to name the
// ones that do it.
void NameCulprits(const RunSandbox& sandbox, const std::vector<DamagedFile>& files) {
  size_t culprits = 0;
  for (const DamagedFile& file : files) {
    ProgramRun run = sandbox.RunSettings({PathForProgram(file.path)});
    run.timeoutSeconds = kFileTimeoutSeconds;
    const ProgramResult result = RunProgram(run);
    const std::string problem = RunProblem(result, 1, kFileTimeoutSeconds);
    if (problem.empty()) continue;
    ++culprits;
    ADD_FAILURE() << "CRASH OR HANG: the program " << problem << " on " << Described(file) << "\n"
                  << ReplayLine(file) << "\n"
                  << Transcript(result, kFileTimeoutSeconds);
  }
  if (culprits == 0) ADD_FAILURE() << "no single file makes the program fail the way the folder run did";
}

// The report's entries by file name: each line that does not start with "# "
// names a file, and the "# " lines after it are its reasons.
std::map<std::string, std::vector<std::string>> ListedFiles(const std::string& report,
                                                            std::vector<std::string>* listedTwice) {
  std::map<std::string, std::vector<std::string>> listed;
  std::istringstream lines(report);
  std::string line;
  std::vector<std::string>* reasons = nullptr;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "# ") == 0) {
      if (reasons != nullptr) reasons->push_back(line.substr(2));
      continue;
    }
    const std::string name = NameOf(line);
    if (listed.count(name) != 0) listedTwice->push_back(line);
    reasons = &listed[name];
  }
  return listed;
}

std::string Joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& reason : reasons) text += "\n    # " + reason;
  return text;
}

// ---- Files the program alone finds bad ------------------------------------------

// Files the program lists while wvunpack -v passes them, of kinds that are
// understood and right. Each is matched by the reasons the report gives and
// by whether the decoded audio differs from the intact file's; an intact
// copy listed bad is never one of them.
struct UnderstoodDisagreement {
  std::vector<std::string> reasons;
  bool audioChanged;
};

const std::vector<UnderstoodDisagreement>& UnderstoodDisagreements() {
  static const std::vector<UnderstoodDisagreement> understood = {
      // The sum lost, the audio whole. The first block says the file stores
      // an MD5; the encoder writes the sum into a small block of its own
      // after the audio. A cut before it, or a flip that spoils that block's
      // header or its metadata, leaves every sample decodable and no sum to
      // prove them by. wvunpack -v then skips the comparison without a word;
      // the program says "Couldn't read MD5 hash.", as it must: the file has
      // lost what it carried to prove its audio, so it is not proven intact.
      {{"Couldn't read MD5 hash."}, false},
      // The same loss with the end of the audio gone too, in a file that
      // does not declare its length: a cut at a block boundary takes the
      // last audio blocks and the sum. With no length to compare and no sum,
      // wvunpack -v finds nothing wrong; the program's missing sum is the
      // only sign that the audio is short.
      {{"Couldn't read MD5 hash."}, true},
      // An empty correction file beside a hybrid file. wvunpack -v decodes
      // the lossy part without a word, and so passes it; the program names
      // the correction file it cannot use, since with it the lossless audio
      // goes unproven.
      {{"correction file can't be used (\"empty\")."}, true},
  };
  return understood;
}

// The beginning lost: a file whose first audio block is gone (dropped, or
// its header spoilt) opens at a later block, which states the whole file's
// length, so the program finds the file short of the frames before it.
// wvunpack -v counts from where that block begins and, with no sum to
// compare (lossy, or none stored, or the sum's flag lost with the first
// block), finds nothing wrong.
bool ShortOfItsBeginning(const std::vector<std::string>& reasons, bool audioChanged) {
  return audioChanged && reasons.size() == 1 && reasons[0].rfind("file smaller than expected  (", 0) == 0;
}

bool Understood(const DamagedFile& file, const std::vector<std::string>& reasons, bool audioChanged) {
  if (file.kind == "intact") return false;
  if (ShortOfItsBeginning(reasons, audioChanged)) return true;
  for (const UnderstoodDisagreement& known : UnderstoodDisagreements()) {
    if (known.reasons == reasons && known.audioChanged == audioChanged) return true;
  }
  return false;
}

// ---- Judging every file ----------------------------------------------------------

// What a source's files came to, for the line each test prints.
struct Tally {
  size_t referenceBad = 0;  // wvunpack finds them damaged
  size_t programAlone = 0;  // listed by the program, passed by wvunpack
  size_t bothPass = 0;
  size_t bothPassChanged = 0;  // of these, the audio differs from the intact file's
};

// Holds each file's two verdicts against each other. listed is the report's
// entries by file name; whatever is left of it afterwards names no file of
// the test. intactPath: the source, whose audio the damaged files' audio is
// compared with (empty: the files hold no audio to compare).
Tally JudgeFiles(const std::vector<DamagedFile>& files, const std::string& intactPath,
                 std::map<std::string, std::vector<std::string>>* listed) {
  Tally tally;
  DecodedAudio intact;  // decoded when first needed
  bool intactDecoded = false;
  auto audioChanged = [&](const DamagedFile& file) {
    if (intactPath.empty()) return true;
    if (!intactDecoded) intact = DecodeAudio(intactPath, ~uint64_t{0});
    intactDecoded = true;
    return !SameAudio(intact, DecodeAudio(file.path, intact.frames + 1));
  };
  for (const DamagedFile& file : files) {
    const auto entry = listed->find(file.fileName);
    const bool programBad = entry != listed->end();
    const std::vector<std::string> reasons = programBad ? entry->second : std::vector<std::string>();
    if (programBad) listed->erase(entry);
    if (!ReplayRequest().onlyCase.empty())
      printf("  %s: %s; the program %s%s\n  %s\n", Described(file).c_str(),
             file.reference.damaged ? "wvunpack finds it damaged" : "wvunpack passes it",
             programBad ? "lists it:" : "passes it", Joined(reasons).c_str(),
             file.reference.transcript.c_str());
    if (!file.reference.answered) {
      ADD_FAILURE() << "wvunpack gave no verdict on " << Described(file) << "\n" << file.reference.transcript;
      continue;
    }
    if (file.reference.damaged) {
      ++tally.referenceBad;
      EXPECT_TRUE(programBad) << "MISSED DAMAGE: " << Described(file)
                              << " is not in the report, while wvunpack finds it damaged.\n"
                              << file.reference.transcript << ReplayLine(file);
      continue;
    }
    if (!programBad) {
      ++tally.bothPass;
      // Damage no verifier can see (a lossy file or one without a sum, a
      // file without a length cut at a block boundary): shown, not failed.
      if (!intactPath.empty() && audioChanged(file)) {
        ++tally.bothPassChanged;
        printf("  passed by both, audio changed: %s\n", Described(file).c_str());
      }
      continue;
    }
    ++tally.programAlone;
    const bool changed = audioChanged(file);
    const bool understood = Understood(file, reasons, changed);
    printf("  listed bad by the program alone%s: %s, audio %s:%s\n", understood ? " (understood)" : "",
           Described(file).c_str(), changed ? "changed" : "unchanged", Joined(reasons).c_str());
    EXPECT_TRUE(understood) << "LISTED BAD BUT WVUNPACK PASSES IT: " << Described(file) << ", decoded audio "
                            << (changed ? "differs from" : "same as")
                            << " the intact file's; reasons:" << Joined(reasons) << "\n"
                            << file.reference.transcript << ReplayLine(file);
  }
  return tally;
}

// ---- The test -------------------------------------------------------------------

class DamagedFiles : public testing::TestWithParam<std::string> {};

TEST_P(DamagedFiles, AreCaughtWithoutCrashOrHang) {
  const std::string sourceName = GetParam();
  const bool notWavPack = sourceName == kNotWavPack;
  const std::string madeFrom = notWavPack ? kHeaderDonor : sourceName;
  if (!OnPath("wvunpack")) GTEST_SKIP() << "wvunpack, the reference verifier, is not on PATH";
  if (DamageSourceNeedsEncoder(madeFrom) && !OnPath("wavpack"))
    GTEST_SKIP() << "the wavpack encoder, which makes this source, is not on PATH";
  const std::string& onlyCase = ReplayRequest().onlyCase;
  if (!onlyCase.empty() && onlyCase.compare(0, sourceName.size() + 1, sourceName + "/") != 0)
    GTEST_SKIP() << "DAMAGE_CASE names another source";

  RunSandbox sandbox;
  const std::string workshop = sandbox.Root() + "/workshop";
  ASSERT_EQ(0, mkdir(workshop.c_str(), 0755));
  const PristineSource source = MakeDamageSource(madeFrom, workshop);
  const PristineBytes pristine = PristineBytesOf(source);
  const std::vector<DamageRecipe> recipes = notWavPack ? NotWavPackRecipes() : DamageRecipesFor(pristine);
  std::vector<DamagedFile> files = WriteDamagedFiles(sourceName, pristine, recipes, sandbox.Files());
  ASSERT_FALSE(files.empty()) << "no damaged file made (DAMAGE_CASE=" << onlyCase << ")";
  AskReference(&files);

  ProgramRun run = sandbox.RunSettings({PathForProgram(sandbox.Files())});
  run.timeoutSeconds = kFolderTimeoutSeconds;
  const ProgramResult result = RunProgram(run);
  const std::string problem = RunProblem(result, files.size(), kFolderTimeoutSeconds);
  if (!problem.empty()) {
    ADD_FAILURE() << "CRASH OR HANG: the program " << problem << " on the folder of " << files.size()
                  << " damaged files of " << sourceName << "\n"
                  << Transcript(result, kFolderTimeoutSeconds);
    NameCulprits(sandbox, files);
    return;
  }
  EXPECT_NE(std::string::npos, result.out.find(" .. " + std::to_string(files.size()) + " found.\n"))
      << "the program did not find every damaged file\n"
      << Transcript(result, kFolderTimeoutSeconds);

  const std::string reportPath = sandbox.Files() + "/BadFiles.txt";
  const std::string report = std::filesystem::exists(reportPath) ? ReadWholeFile(reportPath) : "";
  std::vector<std::string> listedTwice;
  std::map<std::string, std::vector<std::string>> listed = ListedFiles(report, &listedTwice);
  for (const std::string& path : listedTwice) ADD_FAILURE() << "the report lists " << path << " twice";
  EXPECT_EQ(listed.size(), BadCountInSummary(ComparableLog(result.out)))
      << "the summary's count of bad files differs from the report's entries";

  const Tally tally = JudgeFiles(files, notWavPack ? "" : source.wvPath, &listed);
  for (const auto& stray : listed)
    ADD_FAILURE() << "the report lists " << stray.first << ", no file of this test";
  printf(
      "  %s: %zu damaged files; wvunpack finds %zu damaged, the program %zu more; "
      "%zu pass both (audio changed in %zu)\n",
      sourceName.c_str(), files.size(), tally.referenceBad, tally.programAlone, tally.bothPass,
      tally.bothPassChanged);
}

std::vector<std::string> AllSources() {
  std::vector<std::string> names = DamageSourceNames();
  names.push_back(kNotWavPack);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFiles, testing::ValuesIn(AllSources()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
