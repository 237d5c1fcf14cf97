// A file's verdict against its history, with a real history file and real
// files whose size and modification time the cases change.
#include "history/history_keeper.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <memory>
#include <string>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "gtest/gtest.h"
#include "history/sqlite_history.h"

namespace {

int64_t today = 0;
int64_t Today() { return today; }

// Noon of a day in local time, so that its date reads the same in any zone.
int64_t Noon(int year, int month, int day) {
  std::tm time = {};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = 12;
  time.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&time));
}

void SetModified(const std::string& path, time_t seconds) {
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(0, utimes(path.c_str(), times));
}

// What happens to the file between its two checks.
enum class Between { Nothing, Touched, Rewritten };

struct Verdict {
  bool passed;
  const char* audioMd5;
};

class HistoryKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string refusal;
    history_ = SqliteHistory::Open(scratch_.Path() + "/history.sqlite", &refusal);
    ASSERT_TRUE(history_) << refusal;
    keeper_.reset(new HistoryKeeper(*history_, Today));
    file_ = scratch_.Path() + "/01 Song.wv";
    WriteWholeFile(file_, "the file's bytes");
    SetModified(file_, 1000000);
  }

  HistoryNote Check(const Verdict& verdict, int64_t day) {
    today = day;
    HistoryNote note;
    EXPECT_TRUE(keeper_->Keep(file_.c_str(), verdict.passed, verdict.passed ? "" : "file has 1 bad block.\n",
                              verdict.audioMd5, &note))
        << history_->Failure();
    return note;
  }

  ScratchFolder scratch_;
  std::unique_ptr<SqliteHistory> history_;
  std::unique_ptr<HistoryKeeper> keeper_;
  std::string file_;
};

const Verdict kPasses = {true, "0123456789abcdef0123456789abcdef"};
const Verdict kFails = {false, "ffffffffffffffffffffffffffffffff"};
const Verdict kPassesWithOtherAudio = {true, "fedcba9876543210fedcba9876543210"};

TEST_F(HistoryKeeperTest, TellsEachStateOfAFileAgainstItsLastCheck) {
  struct Case {
    const char* name;
    Verdict before;
    Between between;
    Verdict now;
    HistoryState state;
    const char* line;
  } cases[] = {
      {"unchanged", kPasses, Between::Nothing, kPasses, HistoryState::Unchanged, ""},
      {"newly damaged", kPasses, Between::Nothing, kFails, HistoryState::NewlyDamaged,
       "newly damaged: it checked out on 2026-03-01, and the file has not been changed since."},
      {"still bad", kFails, Between::Nothing, kFails, HistoryState::StillBad, "already bad on 2026-03-01."},
      // Tags rewritten: the file changed, its audio did not, and it passes.
      {"changed, same audio", kPasses, Between::Touched, kPasses, HistoryState::Changed, ""},
      {"changed audio, passes", kPasses, Between::Rewritten, kPassesWithOtherAudio, HistoryState::Changed, ""},
      {"changed audio, bad", kPasses, Between::Rewritten, kFails, HistoryState::Changed,
       "changed since it checked out on 2026-03-01."},
      // Bad before, written to since, still bad: nothing passed in between.
      {"bad, rewritten, bad", kFails, Between::Rewritten, kFails, HistoryState::StillBad,
       "already bad on 2026-03-01."},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_ = scratch_.Path() + "/" + std::to_string(++number) + ".wv";
    WriteWholeFile(file_, "the file's bytes");
    SetModified(file_, 1000000);
    const HistoryNote first = Check(c.before, Noon(2026, 3, 1));
    EXPECT_EQ(HistoryState::First, first.judgement.state);
    EXPECT_EQ("", first.line);
    if (c.between == Between::Touched) SetModified(file_, 2000000);
    if (c.between == Between::Rewritten) WriteWholeFile(file_, "other bytes, of another length");
    const HistoryNote second = Check(c.now, Noon(2026, 3, 9));
    EXPECT_EQ(c.state, second.judgement.state) << HistoryStateName(second.judgement.state);
    EXPECT_EQ(c.line, second.line);
  }
}

// Known damage keeps the day it was first found; the day it last passed is
// kept through its bad checks.
TEST_F(HistoryKeeperTest, KeepsTheDayDamageWasFirstFoundAndTheLastDayItPassed) {
  Check(kPasses, Noon(2026, 1, 10));
  EXPECT_EQ("newly damaged: it checked out on 2026-01-10, and the file has not been changed since.",
            Check(kFails, Noon(2026, 2, 1)).line);
  EXPECT_EQ("already bad on 2026-02-01.", Check(kFails, Noon(2026, 3, 1)).line);
  EXPECT_EQ("already bad on 2026-02-01.", Check(kFails, Noon(2026, 4, 1)).line);

  CheckRecord record;
  ASSERT_TRUE(history_->Find(file_, &record));
  EXPECT_FALSE(record.passed);
  EXPECT_EQ(Noon(2026, 4, 1), record.checkedAt);
  EXPECT_EQ(Noon(2026, 2, 1), record.firstBadAt);
  EXPECT_EQ(Noon(2026, 1, 10), record.lastPassedAt);
  EXPECT_EQ("file has 1 bad block.\n", record.reasons);
  EXPECT_EQ(kFails.audioMd5, record.audioMd5);
  EXPECT_EQ(16u, record.size);
  EXPECT_EQ(1000000 * int64_t(1000000000), record.modifiedNs);

  // Mended (restored from a copy): it passes, and later damage is new again.
  WriteWholeFile(file_, "the restored bytes");
  EXPECT_EQ("", Check(kPasses, Noon(2026, 5, 1)).line);
  EXPECT_EQ(HistoryState::NewlyDamaged, Check(kFails, Noon(2026, 6, 1)).judgement.state);
}

// A file whose size or time cannot be read (gone since its check) is never
// taken for one that was not written to.
TEST_F(HistoryKeeperTest, AFileWhoseStampCannotBeReadCountsAsChanged) {
  Check(kPasses, Noon(2026, 3, 1));
  ASSERT_EQ(0, std::remove(file_.c_str()));
  const HistoryNote note = Check(kFails, Noon(2026, 3, 2));
  EXPECT_EQ(HistoryState::Changed, note.judgement.state);
  EXPECT_EQ("changed since it checked out on 2026-03-01.", note.line);
}

}  // namespace
