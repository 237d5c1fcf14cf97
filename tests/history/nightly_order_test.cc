// The order of a run with a time budget, against a real history file.
#include "history/nightly_order.h"

#include <memory>
#include <string>
#include <vector>

#include "common/scratch_folder.h"
#include "gtest/gtest.h"
#include "history/sqlite_history.h"

namespace {

// Fills a history with check times through Checked, then compares the order NightlyOrder gives a
// list of paths with one worked out by hand.
void Checked(CheckHistory& history, const char* path, int64_t when) {
  CheckRecord record;
  record.path = path;
  record.checkedAt = when;
  record.passed = true;
  ASSERT_TRUE(history.Store(record));
}

TEST(NightlyOrder, NeverCheckedFirstThenOldestWithEachFolderTogether) {
  ScratchFolder scratch;
  std::string refusal;
  std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(scratch.Path() + "/history.sqlite", &refusal);
  ASSERT_TRUE(history) << refusal;
  Checked(*history, "/m/A/1.wv", 300);
  Checked(*history, "/m/A/2.wv", 100);
  // Equal times within one folder: 3 and 4 are expected to stay in the order of the search.
  Checked(*history, "/m/B/3.wv", 200);
  Checked(*history, "/m/B/4.wv", 200);
  Checked(*history, "/m/D/6.wv", 50);
  // C/5 and E/7 were never checked; E/8 was, long ago.
  Checked(*history, "/m/E/8.wv", 10);
  const std::vector<const char*> search = {"/m/A/1.wv", "/m/A/2.wv", "/m/B/3.wv", "/m/B/4.wv",
                                           "/m/C/5.wv", "/m/D/6.wv", "/m/E/7.wv", "/m/E/8.wv"};
  // A folder ranks by its most overdue file: C and E hold a never-checked one, then D (50), A
  // (100), B (200). So A/1, checked at 300, still precedes B's files of 200.
  const std::vector<std::string> expected = {"/m/C/5.wv", "/m/E/7.wv", "/m/E/8.wv", "/m/D/6.wv",
                                             "/m/A/2.wv", "/m/A/1.wv", "/m/B/3.wv", "/m/B/4.wv"};
  const std::vector<const char*> ordered = NightlyOrder(search, *history);
  // Copied into strings so that the text is compared, not the pointers.
  EXPECT_EQ(expected, std::vector<std::string>(ordered.begin(), ordered.end()));
}

}  // namespace
