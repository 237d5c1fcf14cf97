/*
 * Runs ConsoleStyle against a recording console and compares the complete output, so a changed
 * space or line break fails, and in the banner a changed colour too.
 */
#include "desktop/console_style.h"

#include <gtest/gtest.h>

#include "common/recording_console.h"

namespace {

TEST(ConsoleStyle, BannerInItsColoursEndingInGrey) {
  RecordingConsole console;
  ConsoleStyle style(console);
  style.PrintBanner("5.6.0");
  // No mark follows the last {7}, so grey stays set after the banner.
  EXPECT_EQ(console.Styled(),
            "{15}\n- Sonaudit v1.1 -  {7}by the {11}S{7}onaudit developers{15}     Win98\n"
            "{7}    WavPack format and tools: www.wavpack.com\n"
            "    built with Wavpack 5.6.0\n"
            " __\n\n");
}

TEST(ConsoleStyle, PromptEndsInOneSpaceWithoutLineBreak) {
  RecordingConsole console;
  ConsoleStyle style(console);
  style.WaitForKey();
  EXPECT_EQ(console.Text(), "\a\nPress any key to exit. ");
}

}  // namespace
