/*
 * Feeds argument lists to ParseCommandLine and compares the CommandLine it returns with tables of
 * expected results. Parse turns each list into the count and pointer array that main would
 * receive. One table holds lists that end in a Check request with their settings and paths, the
 * other holds lists that are refused with an exact message.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the list by value, so the strings are writable and live until the return. The array has no
// closing null pointer, unlike main's argv: only the count marks its end.
CommandLine Parse(std::vector<std::string> arguments) {
  // Must come before the pointers are collected, as an insertion moves the strings.
  arguments.insert(arguments.begin(), "sonaudit");
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(&argument[0]);
  return ParseCommandLine(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace

TEST(CommandLineOptions, SettingsAreTakenAnywhereBeforeTheEndOfOptions) {
  struct Case {
    std::vector<std::string> arguments;
    bool json;
    bool quiet;
    // 0 when no count was given; it cannot be asked for, since "--jobs 0" is refused.
    int jobs;
    std::vector<std::string> paths;
  } cases[] = {
      {{"/music"}, false, false, 0, {"/music"}},
      {{"--json", "/music"}, true, false, 0, {"/music"}},
      {{"/music", "-q"}, false, true, 0, {"/music"}},
      {{"--quiet", "--jobs", "4", "/a", "/b"}, false, true, 4, {"/a", "/b"}},
      {{"-j", "2", "/music"}, false, false, 2, {"/music"}},
      {{"--jobs=16", "/music"}, false, false, 16, {"/music"}},
      {{"-j", "1", "-j", "3"}, false, false, 3, {}},  // the last one given holds
      {{"--jobs", "99999"}, false, false, 1024, {}},  // beyond any machine's: the most
      // The value after -j is the option's, even one that looks like a path.
      {{"-j", "8", "8"}, false, false, 8, {"8"}},
      {{"--", "--json", "-q", "-j", "2"}, false, false, 0, {"--json", "-q", "-j", "2"}},
  };
  for (const Case& c : cases) {
    // front() needs at least one argument in each case.
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.request, CommandLine::Request::Check) << line.refusal;
    EXPECT_EQ(line.json, c.json);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.jobs, c.jobs);
    EXPECT_EQ(line.paths, c.paths);
  }
}

// A value that is no positive number is refused naming the option, and so
// is the option without one; the first refusal is the one said.
TEST(CommandLineOptions, JobsThatAreNoCountAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    // The whole message, line break included. An escape byte in the value is expected as the four
    // visible characters \x1b.
    const char* refusal;
  } cases[] = {
      {{"--jobs", "0"}, "sonaudit: --jobs takes a positive whole number, not '0'\n"},
      {{"-j", "x", "/music"}, "sonaudit: --jobs takes a positive whole number, not 'x'\n"},
      {{"--jobs=-2"}, "sonaudit: --jobs takes a positive whole number, not '-2'\n"},
      {{"--jobs="}, "sonaudit: --jobs takes a positive whole number, not ''\n"},
      {{"--jobs", "4 "}, "sonaudit: --jobs takes a positive whole number, not '4 '\n"},
      {{"--jobs", "\x1b[2J"}, "sonaudit: --jobs takes a positive whole number, not '\\x1b[2J'\n"},
      {{"/music", "-j"}, "sonaudit: --jobs needs a number (sonaudit --help)\n"},
      {{"-j", "0", "--bogus"}, "sonaudit: --jobs takes a positive whole number, not '0'\n"},
      {{"--bogus", "-j", "0"}, "sonaudit: unknown option '--bogus' (sonaudit --help lists them)\n"},
      {{"--json=yes"}, "sonaudit: unknown option '--json=yes' (sonaudit --help lists them)\n"},
      {{"--help", "--jobs", "0"}, "sonaudit: --jobs takes a positive whole number, not '0'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    const CommandLine line = Parse(c.arguments);
    // Holds even after --help: "--help --jobs 0" ends as Refused.
    EXPECT_EQ(line.request, CommandLine::Request::Refused);
    EXPECT_EQ(line.refusal, c.refusal);
  }
}
