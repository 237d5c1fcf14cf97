// The summary an interruption writes: the prepared line with the status and
// the seconds filled in, whatever a path in it holds.
#include "log/interrupted_summary.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "common/fake_clock_source.h"
#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "gtest/gtest.h"
#include "support/elapsed_clock.h"
#include "support/json_object.h"

namespace {

// What the step writes on standard output, caught in a file.
std::string WrittenByStep(InterruptedSummary& summary) {
  ScratchFolder scratch;
  const std::string path = scratch.Path() + "/out";
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, STDOUT_FILENO);
  close(file);
  summary.UndoOnInterruption();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return ReadWholeFile(path);
}

std::string Summary(const std::string& report, int status, double seconds) {
  JsonObject line;
  line.Text("type", "summary").Number("bad", 2).Number("exit_status", status);
  line.PathOrNull("report", report);
  return line.Decimal("seconds", seconds).Line();
}

}  // namespace

// A report path that holds the very keys the placeholders are found by is
// left as it is; the seconds are those of the run's clock at the end.
TEST(InterruptedSummary, FillsInTheStatusAndSeconds) {
  FakeClockSource source;
  ElapsedClock clock(source);
  clock.Restart();
  source.Advance(12345);
  InterruptedSummary summary(clock);
  for (const std::string& report : {std::string(), std::string("/r/\"exit_status\":7,\"seconds\":1}.txt")}) {
    SCOPED_TRACE(report);
    summary.Prepare(Summary(report, 0, 0));
    // Outside a handler no signal has come: the status is 128 plus none.
    EXPECT_EQ(WrittenByStep(summary), Summary(report, 128, 12.345));
  }
}

// Before a line is prepared there is nothing to write.
TEST(InterruptedSummary, WritesNothingUnprepared) {
  FakeClockSource source;
  ElapsedClock clock(source);
  InterruptedSummary summary(clock);
  EXPECT_EQ(WrittenByStep(summary), "");
}
