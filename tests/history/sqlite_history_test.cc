// The history's SQLite file: what it keeps, what it refuses (and leaves as
// it was), and two runs writing at once. Every case uses a real file.
#include "history/sqlite_history.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "gtest/gtest.h"

namespace {

CheckRecord RecordOf(const std::string& path, bool passed) {
  CheckRecord record;
  record.path = path;
  record.stampKnown = true;
  record.size = 123;
  record.modifiedNs = 456;
  record.checkedAt = 789;
  record.passed = passed;
  record.reasons = passed ? "" : "file has 2 bad blocks.\n";
  record.firstBadAt = passed ? 0 : 789;
  record.lastPassedAt = passed ? 789 : 0;
  return record;
}

// Runs SQL on a file through SQLite itself, as another program would.
void ExecuteOn(const std::string& file, const char* sql) {
  sqlite3* database = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &database));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(database, sql, nullptr, nullptr, nullptr)) << sqlite3_errmsg(database);
  sqlite3_close(database);
}

// A history of the program's own with a few hundred records, closed.
void MakeHistory(const std::string& file, int records) {
  std::string refusal;
  std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(file, &refusal);
  ASSERT_TRUE(history) << refusal;
  for (int i = 0; i < records; ++i)
    ASSERT_TRUE(history->Store(RecordOf("/music/" + std::string(200, 'x') + std::to_string(i) + ".wv", i % 2 == 0)));
}

TEST(SqliteHistory, KeepsTheLatestRecordOfEachFileAcrossRuns) {
  ScratchFolder scratch;
  // The folder it lies in is made, as the default place's is on a first run.
  const std::string file = scratch.Path() + "/state/sonaudit/history.sqlite";
  {
    std::string refusal;
    std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(file, &refusal);
    ASSERT_TRUE(history) << refusal;
    CheckRecord none;
    EXPECT_FALSE(history->Find("/music/a.wv", &none));
    EXPECT_EQ("", history->Failure());
    ASSERT_TRUE(history->Store(RecordOf("/music/a.wv", true)));
    ASSERT_TRUE(history->Store(RecordOf("/music/a.wv", false)));
    ASSERT_TRUE(history->Store(RecordOf("/music/b.wv", true)));
  }
  std::string refusal;
  std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(file, &refusal);
  ASSERT_TRUE(history) << refusal;
  CheckRecord a;
  ASSERT_TRUE(history->Find("/music/a.wv", &a));
  EXPECT_FALSE(a.passed);
  EXPECT_EQ("file has 2 bad blocks.\n", a.reasons);
  EXPECT_EQ(123u, a.size);
  EXPECT_EQ(456, a.modifiedNs);
  EXPECT_EQ("full", a.kind);
  CheckRecord b;
  ASSERT_TRUE(history->Find("/music/b.wv", &b));
  EXPECT_TRUE(b.passed);
}

// Each refusal names its reason, and the file stays byte for byte as it
// was, with no journal of ours beside it.
TEST(SqliteHistory, RefusesWhatIsNoHistoryOfItsOwnAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"a text file", [](const std::string& f) { WriteWholeFile(f, std::string(5000, 'a') + "\n"); },
       "it is not a history"},
      {"another program's database",
       [](const std::string& f) { ExecuteOn(f, "CREATE TABLE songs (title TEXT); INSERT INTO songs VALUES ('x');"); },
       "it is not a history (a database of another program's)"},
      {"a later version's history",
       [](const std::string& f) {
         MakeHistory(f, 3);
         ExecuteOn(f, "PRAGMA user_version = 2;");
       },
       "it was written by a later Sonaudit (history version 2; this one reads up to 1)"},
      {"a damaged history",
       [](const std::string& f) {
         MakeHistory(f, 400);
         ExecuteOn(f, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;");
         // The pages past the first hold the table and its index.
         std::string bytes = ReadWholeFile(f);
         ASSERT_GT(bytes.size(), 20000u);
         for (size_t i = 4096 + 8; i < 16384; ++i) bytes[i] = static_cast<char>(0xA5);
         WriteWholeFile(f, bytes);
       },
       "it is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string file = scratch.Path() + "/history.sqlite";
    c.make(file);
    const std::string before = ReadWholeFile(file);
    std::string refusal;
    EXPECT_FALSE(SqliteHistory::Open(file, &refusal));
    EXPECT_EQ(0u, refusal.find(c.reason)) << refusal;
    EXPECT_EQ(before, ReadWholeFile(file));
    EXPECT_NE(0, access((file + "-wal").c_str(), F_OK));
  }
}

TEST(SqliteHistory, AFolderWhereTheFileShouldBeIsRefused) {
  ScratchFolder scratch;
  const std::string file = scratch.MakeFolder("history.sqlite");
  std::string refusal;
  EXPECT_FALSE(SqliteHistory::Open(file, &refusal));
  EXPECT_NE("", refusal);
}

// Two runs on one history take turns at its lock: neither gets an error,
// and every record of both is kept.
TEST(SqliteHistory, TwoWritersAtOnceBothKeepEveryRecord) {
  ScratchFolder scratch;
  const std::string file = scratch.Path() + "/history.sqlite";
  constexpr int kRecords = 300;
  auto writer = [&file](char name, bool* allStored) {
    std::string refusal;
    std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(file, &refusal);
    *allStored = history != nullptr;
    for (int i = 0; *allStored && i < kRecords; ++i)
      *allStored = history->Store(RecordOf(std::string("/") + name + std::to_string(i), true));
  };
  bool firstStored = false;
  bool secondStored = false;
  std::thread first(writer, 'a', &firstStored);
  std::thread second(writer, 'b', &secondStored);
  first.join();
  second.join();
  EXPECT_TRUE(firstStored);
  EXPECT_TRUE(secondStored);
  std::string refusal;
  std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(file, &refusal);
  ASSERT_TRUE(history) << refusal;
  CheckRecord record;
  for (int i = 0; i < kRecords; ++i) {
    EXPECT_TRUE(history->Find("/a" + std::to_string(i), &record)) << i;
    EXPECT_TRUE(history->Find("/b" + std::to_string(i), &record)) << i;
  }
}

}  // namespace
