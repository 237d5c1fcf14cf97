/*
 * Checks the text, colours and key waits that ConsoleStyle sends to a console, read back from a
 * recording one.
 */
#include "log/console_style.h"

#include <gtest/gtest.h>

#include "common/recording_console.h"

namespace {

TEST(ConsoleStyle, BannerInItsColoursEndingInGrey) {
  RecordingConsole console;
  ConsoleStyle style(console);
  style.PrintBanner("5.6.0");
  // The numbers in braces are the colour changes, recorded in place among the text.
  EXPECT_EQ(console.Styled(),
            "{15}\n- Sonaudit v1.1 -  {7}by the {11}S{7}onaudit developers{15}     Linux\n"
            "{7}    WavPack format and tools: www.wavpack.com\n"
            "    built with Wavpack 5.6.0\n"
            " __\n\n");
}

// The prompt only where a key can answer it; the key ends its line.
TEST(ConsoleStyle, ClosingPromptOnlyWhereAKeyCanCome) {
  RecordingConsole console;
  ConsoleStyle style(console);
  style.CloseLog();
  EXPECT_EQ(console.Text(), "\a\nPress any key to exit. \n");
  EXPECT_EQ(console.keyWaits, 1);

  // Without a key to wait for, even the bell is left out, but the window is still restored.
  RecordingConsole redirected;
  redirected.inputInteractive = false;
  ConsoleStyle unattended(redirected);
  unattended.CloseLog();
  EXPECT_EQ(redirected.Text(), "");
  EXPECT_EQ(redirected.keyWaits, 0);
  EXPECT_EQ(redirected.windowsRestored, 1);
}

}  // namespace
