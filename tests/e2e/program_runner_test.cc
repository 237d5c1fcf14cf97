// The log comparison drops what varies from run to run and nothing else.
#include "e2e/program_runner.h"

#include "gtest/gtest.h"

namespace {

// Covers the three things ComparableLog removes, in a log that also holds lookalikes.
TEST(ComparableLog, DropsBannerSpinnerAndScanTime) {
  // The hyphens in "a-b" and "x-y.wv" are spinner characters too, but no backspace follows them,
  // so they must stay; "3 \" with three backspaces goes as one step.
  std::string out =
      "\n- Sonaudit v1.1 -  by someone     Win98\n site\n    built with Wavpack 5.6.0\n __\n\n"
      " Checking file:\n\n> /music/a-b:\n   1/1:  x-y.wv  "
      "*\b\\\b|\b/\b-\b*\b3 \\\b\b\b4 |\b\b\b \bOK \n"
      "____________________________________________\n\n File checks out.\n"
      "\n Scan time:  2 secs.\n";
  EXPECT_EQ(
      " Checking file:\n\n> /music/a-b:\n   1/1:  x-y.wv  OK \n"
      "____________________________________________\n\n File checks out.\n",
      ComparableLog(out));
}

TEST(ComparableLog, KeepsALogWithoutDecoration) {
  // Holds all five spinner characters but no backspace.
  std::string log = "Invalid path '/a b/- * | \\ /'\n";
  EXPECT_EQ(log, ComparableLog(log));
}

}  // namespace
