// --quick on a folder of files with and without block checksums: which
// verdicts are quick, what the summary, --json and the history say of them.
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "common/shared_corpus.h"
#include "common/wavpack_fixture.h"
#include "e2e/json_records.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

// The kind of check the history recorded for each file, by its name.
std::map<std::string, std::string> RecordedKinds(const std::string& file) {
  std::map<std::string, std::string> kinds;
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT path, kind FROM checks", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string path = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        kinds[path.substr(path.find_last_of("/\\") + 1)] = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(database);
  return kinds;
}

class QuickCheck : public testing::Test {
 protected:
  void SetUp() override {
    WriteWavpackFixture(sandbox_.FilePath("new.wv"), ShapeOf(2, 16, 2));
    WriteWavpackFixture(sandbox_.FilePath("spoiled.wv"), ShapeOf(2, 16, 2));
    DamageBlockAudio(sandbox_.FilePath("spoiled.wv"), 1);
    // Written by an encoder before WavPack 5: no block carries a checksum.
    WriteWholeFile(sandbox_.FilePath("old.wv"), ReadWholeFile(SharedCorpusFolder() + "/taglib_click.wv"));
  }

  RunSandbox sandbox_;
};

TEST_F(QuickCheck, MarksQuickVerdictsAndCountsTheFilesDecodedInstead) {
  const ProgramResult result = sandbox_.Run({"--quick", PathForProgram(sandbox_.Files())});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("new.wv  OK (quick) \n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("old.wv  OK \n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("file has 1 bad block.")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("* 2 files checked quick, by their blocks' checksums.\n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("* 1 file without block checksums decoded in full.\n")) << result.out;
}

TEST_F(QuickCheck, JsonAndTheHistoryTellWhichCheckEachWas) {
  const std::string history = sandbox_.FilePath("history.sqlite");
  const ProgramResult result =
      sandbox_.Run({"--quick", "--json", "--history=" + PathForProgram(history), PathForProgram(sandbox_.Files())});
  EXPECT_EQ(result.exitStatus, kProblemsFoundStatus) << result.err;
  // The lines are read as text: the history's object is one the test's
  // JSON reader does not take apart.
  std::map<std::string, std::string> checks;
  std::string summary;
  for (const std::string& line : Split(result.out, '\n')) {
    if (line.find("\"type\":\"summary\"") != std::string::npos) summary = line;
    if (line.find("\"type\":\"file\"") == std::string::npos) continue;
    for (const char* name : {"new.wv", "old.wv", "spoiled.wv"})
      if (line.find(std::string("/") + name + "\"") != std::string::npos ||
          line.find(std::string("\\\\") + name + "\"") != std::string::npos)
        checks[name] = line.find("\"check\":\"quick\"") != std::string::npos ? "quick" : "full";
  }
  const std::map<std::string, std::string> expected = {{"new.wv", "quick"}, {"old.wv", "full"}, {"spoiled.wv", "quick"}};
  EXPECT_EQ(checks, expected) << result.out;
  EXPECT_NE(std::string::npos, summary.find("\"quick\":2,\"decoded_without_block_checksums\":1,")) << result.out;
  EXPECT_EQ(RecordedKinds(history), expected);

  // A full check of the same files afterwards records itself as one.
  sandbox_.Run({"--json", "--history=" + PathForProgram(history), PathForProgram(sandbox_.Files())});
  EXPECT_EQ(RecordedKinds(history).at("new.wv"), "full");
}

}  // namespace
