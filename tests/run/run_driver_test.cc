#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/fake_clock_source.h"
#include "common/fake_file_system.h"
#include "common/fake_menu_store.h"
#include "common/fake_scheduling.h"
#include "common/no_progress.h"
#include "common/scratch_folder.h"
#include "common/recording_console.h"
#include "common/recording_shell.h"
#include "common/scripted_decoder.h"
#include "check/check_pool.h"
#include "check/check_progress.h"
#include "common/scripted_decoders.h"
#include "desktop/explorer_menu_installer.h"
#include "log/console_style.h"

namespace {

class RunDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    ElapsedClock::ForgetCalibrationForTests();
    processors = 2;
    processorQueries = 0;
    disk.AddFolder("/music");
    disk.AddFile("/music/a.wv");
    decoder.format.lossless = true;  // no stored sum: judged by count and CRC
    decoder.format.bitsPerSample = 16;
    decoder.format.bytesPerSample = 2;
    decoder.format.channels = 2;
    decoder.format.version = 4;
    decoder.format.totalFrames = 1000;
    decoder.chunkFrames = {1000};
  }

  void TearDown() override { ElapsedClock::ForgetCalibrationForTests(); }


  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "sonaudit");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    std::function<std::unique_ptr<AudioDecoder>()> makeDecoder;
    if (sideBySide) makeDecoder = [this] { return decoders.Make(); };
    RunDriver driver(RunServices{disk, shell, style, oneJobDecoder != nullptr ? *oneJobDecoder : decoder, clock,
                                 scheduling, menu, makeDecoder,
                                 sideBySide ? &CountProcessors : nullptr, jobsSetting, openFileLimit});
    return driver.Run(static_cast<int>(argv.size()), argv.data());
  }

  // The machine of a run with files checked side by side: its processors,
  // and how often the run asked for them.
  static int processors;
  static int processorQueries;
  static int CountProcessors() {
    ++processorQueries;
    return processors;
  }
  bool sideBySide = false;
  const char* jobsSetting = nullptr;
  int (*openFileLimit)() = nullptr;  // none: as many open files as the run likes
  AudioDecoder* oneJobDecoder = nullptr;  // the run's own decoder, when not `decoder`
  ScriptedDecoders decoders;

  FakeFileSystem disk;
  // The run's log between the banner and the closing prompt.
  static std::string Between(const std::string& log) {
    const std::string bannerEnd = " __\n\n";
    const std::string prompt = "\a\nPress any key to exit. ";
    size_t start = log.find(bannerEnd);
    start = start == std::string::npos ? 0 : start + bannerEnd.size();
    size_t end = log.rfind(prompt);
    if (end == std::string::npos || end < start) end = log.size();
    return log.substr(start, end - start);
  }
  std::string Log() { return Between(console.StyledWithoutSpinner()); }
  std::string PlainLog() { return Between(console.TextWithoutSpinner()); }

  FakeClockSource clock;
  FakeScheduling scheduling;
  FakeMenuStore menu;
  RecordingShell shell;
  RecordingConsole console;
  ConsoleStyle style{console};
  ScriptedDecoder decoder;
};

int RunDriverTest::processors = 2;
int RunDriverTest::processorQueries = 0;

TEST_F(RunDriverTest, GoodSingleFile) {
  EXPECT_EQ(Run({"/music/a.wv"}), 0);
  EXPECT_EQ(Log(),
            " Checking file:\n"
            "{15}\n> /music:\n"
            "{15}   1{7}/1:  a.wv  {10}OK \n{7}"
            "{7}____________________________________________\n\n"
            "{10} File checks out.\n"
            "{7}");
  EXPECT_EQ(disk.LookupEntry("/tmp/TEMP_BadFiles.txt"), EntryKind::Missing);  // removed: all passed
}

// At a console a person watches the title follows the run, no more than
// once a second, and ends at the whole; a log to a file or a pipe, and
// --json, leave the title alone.
TEST_F(RunDriverTest, TheTitleFollowsTheRunAtAConsole) {
  disk.AddFile("/music/b.wv");
  decoder.onUnpack = [this] { clock.Advance(700); };
  const struct {
    bool interactive;
    std::vector<std::string> arguments;
    std::vector<std::string> titles;
  } cases[] = {
      // The files hold no bytes: shares by files, the time left not known.
      {true, {"/music"}, {"Sonaudit - 0%", "Sonaudit - 50%", "Sonaudit - 100%"}},
      {false, {"/music"}, {}},
      {true, {"--json", "/music"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + (c.interactive ? " at a console" : " to a file"));
    console.titles.clear();
    console.outputInteractive = c.interactive;
    Run(c.arguments);
    EXPECT_EQ(console.titles, c.titles);
  }
}

TEST_F(RunDriverTest, StartsWithTheBannerAndEndsWithScanTimeAndPrompt) {
  // Two decode calls of 1,862,500 ms each: the run takes 1 h 2 min 5 s.
  decoder.onUnpack = [this] { clock.Advance(1862500); };
  EXPECT_EQ(Run({"/music/a.wv"}), 0);
  const std::string text = console.TextWithoutSpinner();
  EXPECT_EQ(text.substr(0, 20), "\n- Sonaudit v1.1 -  ");
  const std::string end = "\n Scan time:  1 hour, 2 mins, 5 secs.\n\a\nPress any key to exit. \n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_EQ(scheduling.priorityLowered, 1);
}

TEST_F(RunDriverTest, RegistersTheFolderCommandOnceAtStart) {
  Run({"/music/a.wv"});
  EXPECT_EQ(menu.writes, std::vector<std::string>{"\"C:\\Program Files\\Sonaudit\\sonaudit.exe\" \"%1\""});
  EXPECT_EQ(menu.notices.size(), 1u);
  EXPECT_FALSE(menu.open);  // closed again at the end of the step
  Run({"/music/a.wv"});  // the second start finds it current
  EXPECT_EQ(menu.writes.size(), 1u);
  EXPECT_EQ(menu.notices.size(), 1u);
}

// The menu is written only in a run a person started at the console or
// terminal: a script, cron or a run over SSH (either stream elsewhere)
// touches nothing of it, and neither does any start once the user has taken
// the menu away.
TEST_F(RunDriverTest, RegistersTheFolderCommandOnlyForAPersonWhoWantsIt) {
  struct Case {
    const char* what;
    bool output;
    bool input;
    bool refused;
    bool written;
  } cases[] = {
      {"at the console", true, true, false, true},
      {"output to a file or pipe", false, true, false, false},
      {"input from elsewhere (cron, ssh host sonaudit)", true, false, false, false},
      {"the menu taken away", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu = FakeMenuStore();
    menu.refused = c.refused;
    console = RecordingConsole();
    console.outputInteractive = c.output;
    console.inputInteractive = c.input;
    EXPECT_EQ(Run({"/music/a.wv"}), 0);
    EXPECT_EQ(c.written ? 1 : 0, menu.opens);
    EXPECT_EQ(c.written ? 1u : 0u, menu.notices.size());
    EXPECT_NE(PlainLog().find("File checks out."), std::string::npos) << "the check runs all the same";
  }
}

// --remove-menu and --add-menu answer on standard output and check nothing:
// no banner, no window title, nothing waits. A request that could not be
// done ends with the abort status.
TEST_F(RunDriverTest, MenuRequestsAnswerAndCheckNothing) {
  console.inputInteractive = false;  // from a script too
  EXPECT_EQ(Run({"--add-menu", "/music"}), 0);
  EXPECT_EQ(menu.writes.size(), 1u);
  EXPECT_EQ(console.Text(), std::string("Sonaudit: ") + ExplorerMenuInstaller::kCreatedText);
  console = RecordingConsole();
  EXPECT_EQ(Run({"--remove-menu"}), 0);
  EXPECT_TRUE(menu.refused);
  EXPECT_EQ(menu.kind, FakeMenuStore::Kind::Missing);
  EXPECT_EQ(console.Text(), std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuTakenAwayText +
                                "  - Explorer\n" + ExplorerMenuInstaller::kRefusalRecordedText);
  EXPECT_EQ(console.windowsPrepared, 0);
  EXPECT_EQ(console.keyWaits, 0);
  EXPECT_EQ(disk.OpenCount(), 0);

  // Of the two given together the removal holds, whatever the order; help
  // holds over both. A request that could not be done aborts.
  menu.recordingFails = true;
  menu.refused = false;
  EXPECT_EQ(Run({"--add-menu", "--remove-menu"}), RunDriver::kExitAborted);
  EXPECT_NE(console.Text().find("I couldn't record your wish"), std::string::npos) << console.Text();
  console = RecordingConsole();
  EXPECT_EQ(Run({"--remove-menu", "--add-menu"}), RunDriver::kExitAborted);
  EXPECT_NE(console.Text().find("I couldn't record your wish"), std::string::npos) << console.Text();
  console = RecordingConsole();
  EXPECT_EQ(Run({"--remove-menu", "--help"}), 0);
  EXPECT_EQ(console.Text().find("Usage: sonaudit"), 0u);
}

// --from-menu: the folder menu's selection as URIs. What is on this computer
// is checked; anything else (the trash, a network place) and an empty
// selection are refused, and nothing is checked.
TEST_F(RunDriverTest, TheMenusSelectionIsCheckedOnlyWhenItIsOnThisComputer) {
  disk.AddFile("/music/Album 1/a.wv");
  disk.AddFile("/trash:/Music/b.wv");  // what a trash URI taken as a path would name
  disk.SetCurrentFolder("/");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  } cases[] = {
      {{"--from-menu", "file:///music/Album%201"}, 0, " Locating all .wv files below '/music/Album 1': "},
      {{"--from-menu", "trash:///Music"},
       2,
       " Sonaudit can only check folders and files on this computer, not:\n   trash:///Music\n"},
      {{"--from-menu", "sftp://host/music"},
       2,
       " Sonaudit can only check folders and files on this computer, not:\n   sftp://host/music\n"},
      {{"--from-menu", ""}, 2, " Sonaudit got no folder or file on this computer to check.\n"},
      {{"--from-menu"}, 2, " Sonaudit got no folder or file on this computer to check.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    console = RecordingConsole();
    EXPECT_EQ(Run(c.arguments), c.status);
    EXPECT_NE(PlainLog().find(c.says), std::string::npos) << PlainLog();
    if (c.status == 2) {
      EXPECT_EQ(PlainLog().find("Locating"), std::string::npos) << PlainLog();
    }
    EXPECT_EQ(console.keyWaits, 1) << "the terminal stays open to be read";
  }
}

TEST_F(RunDriverTest, ShortRunHasNoScanTime) {
  decoder.onUnpack = [this] { clock.Advance(499); };
  Run({"/music/a.wv"});
  EXPECT_EQ(console.Text().find("Scan time"), std::string::npos);
  EXPECT_NE(console.Text().find("\a\nPress any key to exit. "), std::string::npos);
}

TEST_F(RunDriverTest, BadSingleFileIsReportedAndExitsOne) {
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({"/music/a.wv"}), 1);
  EXPECT_EQ(PlainLog(),
            " Checking file:\n"
            "\n> /music:\n"
            "   1/1:  a.wv     \n"
            "\t\tfile has 1 bad block.\n"
            "____________________________________________\n\n"
            "* 1 file is bad.\n"
            " Report: /tmp/TEMP_BadFiles.txt\n");
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"), "/music/a.wv\n# file has 1 bad block.\n");
}

TEST_F(RunDriverTest, ReportIsOpenedOnADesktopAndNamed) {
  decoder.crcErrors = 1;
  shell.hasDesktop = true;
  EXPECT_EQ(Run({"/music/a.wv"}), 1);
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/tmp/TEMP_BadFiles.txt"});
  EXPECT_NE(PlainLog().find("* 1 file is bad.\n Report: /tmp/TEMP_BadFiles.txt\n"), std::string::npos) << PlainLog();
}

// Every path given is checked in one run, in the order given: one
// numbering, one summary, one status, one report, which goes to the
// temporary folder (no one folder holds the run) and is named.
TEST_F(RunDriverTest, SeveralPathsAreCheckedInOneRun) {
  disk.AddFile("/cd1/x.wv");
  disk.AddFile("/cd2/y.wv");
  decoder.onOpen = [this](const char* path) { decoder.crcErrors = std::string(path) == "/cd2/y.wv" ? 1 : 0; };
  EXPECT_EQ(Run({"/cd2", "/music/a.wv", "/cd1"}), 1);
  EXPECT_EQ(Log(),
            " Locating all .wv files below '/cd2': \n .. 1 found.\n"
            " Locating all .wv files below '/cd1': \n .. 1 found.\n"
            " Checking 3 files:\n"
            "{15}\n> /cd2:\n"
            "{15}   1{7}/3:  y.wv     \n\t\t{12}file has 1 bad block.\n{7}"
            "{15}\n> /music:\n"
            "{15}   2{7}/3:  a.wv  {10}OK \n{7}"
            "{15}\n> /cd1:\n"
            "{15}   3{7}/3:  x.wv  {10}OK \n{7}"
            "{7}____________________________________________\n\n"
            "{12}* 1 file is bad.\n"
            "{7} Report: /tmp/TEMP_BadFiles.txt\n{7}");
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"), "/cd2/y.wv\n# file has 1 bad block.\n");
  EXPECT_EQ(disk.LookupEntry("/cd1/BadFiles.txt"), EntryKind::Missing);
}

// A file reached by two paths is checked once, where it is first reached:
// a folder given twice or inside another, a file in a folder given too, a
// second name of a file given.
TEST_F(RunDriverTest, AFileReachedTwiceIsCheckedOnce) {
  disk.AddFile("/music/sub/b.wv");
  disk.AddFileLink("/elsewhere/same.wv", "/music/a.wv");
  struct Case {
    std::vector<std::string> args;
    const char* files;  // the listing lines, in order
  } cases[] = {
      {{"/music", "/music"}, "b.wv a.wv"},
      {{"/music/sub", "/music"}, "b.wv a.wv"},
      {{"/music/a.wv", "/music"}, "a.wv b.wv"},
      {{"/music", "/music/a.wv"}, "b.wv a.wv"},
      {{"/elsewhere/same.wv", "/music/sub", "/music/a.wv"}, "same.wv b.wv"},
      {{"/music/sub", "/elsewhere"}, "b.wv same.wv"},  // found by two searches: never judged by identity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    console = RecordingConsole();
    decoder.openCalls = 0;
    EXPECT_EQ(Run(c.args), 0);
    std::string files;
    const std::string log = PlainLog();
    for (size_t line = log.find("/2:  "); line != std::string::npos; line = log.find("/2:  ", line + 1))
      files += (files.empty() ? "" : " ") + log.substr(line + 5, log.find("  ", line + 5) - line - 5);
    EXPECT_EQ(files, c.files) << log;
    EXPECT_EQ(decoder.openCalls, 2);
  }
}

// A path that names nothing is named where it stands, as typed, and
// counted like a folder that could not be read: a report entry, a summary
// line, status 1. Only when no path given names anything does the run abort.
TEST_F(RunDriverTest, PathsThatNameNothingAreNamedAndCounted) {
  EXPECT_EQ(Run({"/music/./a.wv", "/nowhere//x", ""}), 1);
  EXPECT_EQ(Log(),
            "{12}Invalid path '/nowhere//x'\n"
            "{12}Invalid path ''\n"
            "{7} Checking 1 file:\n"
            "{15}\n> /music:\n"
            "{15}   1{7}/1:  a.wv  {10}OK \n{7}"
            "{7}____________________________________________\n\n"
            " The file found checks out.\n"
            "{12}* 2 paths are invalid.\n"
            "{7} Report: /tmp/TEMP_BadFiles.txt\n{7}");
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"),
            "/nowhere//x\n# invalid path: nothing by that name.\n"
            "\n# invalid path: nothing by that name.\n");

  console = RecordingConsole();
  EXPECT_EQ(Run({"/nowhere", "/gone.wv"}), RunDriver::kExitAborted);
  EXPECT_EQ(PlainLog(), "Invalid path '/nowhere'\nInvalid path '/gone.wv'\n");
  EXPECT_EQ(decoder.openCalls, 1);  // the first run's only
}

// A name that holds line breaks and terminal sequences is shown and reported
// escaped: it cannot forge a line of the report or command the terminal.
TEST_F(RunDriverTest, ForgedNamesAreEscapedInTheLogAndTheReport) {
  const std::string name = "/music/x\n# file checks out OK\n\x1b[2Jgood\xE9.wv";
  disk.AddFile(name.c_str());
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({name}), 1);
  const std::string shown = "x\\n# file checks out OK\\n\\x1b[2Jgood\\xE9.wv";
  EXPECT_NE(PlainLog().find("   1/1:  " + shown + "     \n"), std::string::npos) << PlainLog();
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"), "/music/" + shown + "\n# file has 1 bad block.\n");
}

// Hybrid files checked without the correction file their encoder wrote pass,
// each with a notice in dark yellow, and are counted apart in the summary,
// also beside a bad file; no report entry is theirs.
TEST_F(RunDriverTest, HybridFilesWithoutTheirCorrectionFilesAreNotedAndCounted) {
  disk.AddFile("/music/b.wv");
  decoder.format.lossless = false;
  decoder.format.withoutItsCorrectionFile = true;
  EXPECT_EQ(Run({"/music"}), 0);
  const std::string note =
      "{10}OK \n{6}\t\tcorrection file missing: checked as lossy, the lossless audio is not proven.\n";
  EXPECT_NE(Log().find("a.wv  " + note), std::string::npos) << Log();
  EXPECT_NE(Log().find("b.wv  " + note), std::string::npos) << Log();
  EXPECT_NE(Log().find("{10} All files check out.\n{6}* 2 hybrid files checked without their correction file.\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(disk.LookupEntry("/music/BadFiles.txt"), EntryKind::Missing);
}

TEST_F(RunDriverTest, OldFormatNamesShowInDarkYellow) {
  decoder.format.version = 3;
  Run({"/music/a.wv"});
  EXPECT_NE(Log().find("{7}/1:  {6}a.wv  "), std::string::npos) << Log();
}

TEST_F(RunDriverTest, UnopenableFileCountsAsBad) {
  decoder.opens = false;
  decoder.openError = "can't read all of WavPack file!";
  EXPECT_EQ(Run({"/music/a.wv"}), 1);
  EXPECT_NE(PlainLog().find("a.wv   couldn't open! (\"can't read all of WavPack file!\")\n"),
            std::string::npos);
  EXPECT_NE(PlainLog().find("* 1 file is bad.\n"), std::string::npos);
}

TEST_F(RunDriverTest, EndsWithoutCheckingAnything) {
  disk.AddFolder("/media/win/RECYCLED/S-1-5");
  disk.AddMount("/media/win", "vfat");
  disk.AddFolder("/empty");
  disk.AddFile("/proc/1/a.wv");
  disk.AddMount("/proc", "proc");
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    const char* log;
  } cases[] = {
      {{"/nowhere/x.wv"}, RunDriver::kExitAborted, "{12}Invalid path '/nowhere/x.wv'\n{7}"},
      // An unset shell variable: nothing is named, so nothing is searched
      // (taken as the root it would search the whole machine).
      {{""}, RunDriver::kExitAborted, "{12}Invalid path ''\n{7}"},
      {{"/empty/"}, 2,
       " Locating all .wv files below '/empty': \n{6} .. none found, aborting.\n{7}"},
      {{"/media/win/RECYCLED/S-1-5"}, 2,
       " Locating all .wv files below '/media/win/RECYCLED/S-1-5': {6}\n .. system path, skipping.\n{7}"},
      // A pseudo file system named as the target is refused like one met in a search.
      {{"/proc"}, 2, " Locating all .wv files on drive /proc {6}\n .. system path, skipping.\n{7}"},
      {{"/proc/1"}, 2, " Locating all .wv files below '/proc/1': {6}\n .. system path, skipping.\n{7}"},
      {{"/media/win"}, 2, " Locating all .wv files on drive /media/win \n{6} .. none found, aborting.\n{7}"},
      // Nothing found in any folder given, each read: the last says the run ends.
      {{"/empty", "/media/win/RECYCLED/S-1-5", "/empty"}, 2,
       " Locating all .wv files below '/empty': \n{6} .. none found.\n"
       "{7} Locating all .wv files below '/media/win/RECYCLED/S-1-5': {6}\n .. system path, skipping.\n"
       "{7} Locating all .wv files below '/empty': \n{6} .. none found, aborting.\n"
       "{6} .. folder '/empty' already searched, skipped.\n{7}"},  // given twice: searched once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0].substr(0, 40));
    console.Clear();
    EXPECT_EQ(Run(c.args), c.exitStatus);
    if (c.log != nullptr) {
      EXPECT_EQ(Log(), c.log);
    }
    EXPECT_EQ(decoder.openCalls, 0);
    EXPECT_EQ(disk.OpenCount(), 0);  // no report was created
  }
}

TEST_F(RunDriverTest, NoArgumentChecksTheCurrentFolder) {
  disk.AddFolder("/empty");
  disk.SetCurrentFolder("/empty");
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(PlainLog(), " Locating all .wv files below '/empty': \n .. none found, aborting.\n");
}

// A relative target is named absolute in the log and in the report, so
// that the report is right wherever it is read from; "." and doubled
// separators go, a ".." after a link stays.
TEST_F(RunDriverTest, ARelativeTargetIsNamedAbsolute) {
  disk.AddFile("/music/sub/b.wv");
  disk.AddFolderLink("/music/link", "/elsewhere/far");
  disk.AddFile("/elsewhere/c.wv");
  disk.SetCurrentFolder("/music");
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({"./sub//"}), 1);
  EXPECT_EQ(PlainLog().find(" Locating all .wv files below '/music/sub': \n"), 0u) << PlainLog();
  EXPECT_EQ(disk.Contents("/music/sub/BadFiles.txt"), "/music/sub/b.wv\n# file has 1 bad block.\n");
  console = RecordingConsole();
  Run({"link/.."});
  EXPECT_EQ(PlainLog().find(" Locating all .wv files below '/music/link/..': \n"), 0u) << PlainLog();
}

TEST_F(RunDriverTest, RootIsADriveShownAsTheSeparator) {
  EXPECT_EQ(Run({"/"}), 0);
  const std::string start = " Locating all .wv files on drive / \n .. 1 found.\n";
  EXPECT_EQ(PlainLog().substr(0, start.size()), start);
}

TEST_F(RunDriverTest, UnreadableCurrentFolderIsAnInvalidPath) {
  disk.SetCurrentFolder(nullptr);
  EXPECT_EQ(Run({}), RunDriver::kExitAborted);
  EXPECT_EQ(PlainLog(), "Invalid path ''\n");
}

// A target longer than any path buffer is taken whole, and so is the report
// beside it: no shorter form of either is ever used.
TEST_F(RunDriverTest, LongTargetIsTakenWholeAndSoIsItsReport) {
  const std::string target = "/music/" + std::string(3000, 'd') + "/" + std::string(3000, 'e');
  disk.AddFile((target + "/bad.wv").c_str());
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({target}), 1);
  EXPECT_NE(PlainLog().find(" Locating all .wv files below '" + target + "': \n"), std::string::npos);
  EXPECT_EQ(disk.Contents((target + "/BadFiles.txt").c_str()), target + "/bad.wv\n# file has 1 bad block.\n");
}

TEST_F(RunDriverTest, FolderRunWithHeadersWhereTheFolderChanges) {
  disk.AddFile("/music/Disc/b.wv");
  disk.AddFile("/music/Disc/c.wv");
  disk.AddFile("/music/disc/e.wv");  // another folder on Linux: a header of its own
  disk.AddFile("/music/sub/d.wv");
  disk.AddFile("/music/CD:/f.wv");  // no drive on Linux: a folder with its colon
  decoder.chunkFrames = {1000};
  EXPECT_EQ(Run({"/music"}), 0);
  EXPECT_EQ(PlainLog(),
            " Locating all .wv files below '/music': \n"
            " .. 6 found.\n"
            "\n> /music/Disc:\n"
            "   1/6:  b.wv  OK \n"
            "   2/6:  c.wv  OK \n"
            "\n> /music/disc:\n"
            "   3/6:  e.wv  OK \n"
            "\n> /music/sub:\n"
            "   4/6:  d.wv  OK \n"
            "\n> /music/CD::\n"
            "   5/6:  f.wv  OK \n"
            "\n> /music:\n"
            "   6/6:  a.wv  OK \n"
            "____________________________________________\n\n"
            " All files check out.\n");
  EXPECT_EQ(disk.LookupEntry("/music/BadFiles.txt"), EntryKind::Missing);
}

// The file's reasons, then the report's real path with the system's reason;
// no summary. A report that holds no entry is removed; one with entries
// stays as written. Where a person sits at the run, the abort waits for the
// closing key as every other abort does.
TEST_F(RunDriverTest, FailedReportWriteAbortsAtOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> targets;
    size_t fits;
    bool inputInteractive;
    const char* reportPath;
    const char* log;
    const char* kept;  // nullptr: the report is removed
  } cases[] = {
      {"first write of a single file's", {"/music/a.wv"}, 0, true, "/tmp/TEMP_BadFiles.txt",
       " Checking file:\n"
       "\n> /music:\n"
       "   1/1:  a.wv     \n\t\tfile has 1 bad block.\n"
       "\nError writing to '/tmp/TEMP_BadFiles.txt' (\"No space left on device\")\n... aborting.\n",
       nullptr},
      {"second entry, unattended", {"/music"}, 40, false, "/music/BadFiles.txt",
       " Locating all .wv files below '/music': \n .. 2 found.\n"
       "\n> /music:\n"
       "   1/2:  a.wv     \n\t\tfile has 1 bad block.\n"
       "   2/2:  b.wv     \n\t\tfile has 1 bad block.\n"
       "\nError writing to '/music/BadFiles.txt' (\"No space left on device\")\n... aborting.\n",
       "/music/a.wv\n# file has 1 bad block.\n/mus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fresh;
    fresh.AddFile("/music/a.wv");
    fresh.AddFile("/music/b.wv");
    disk.~FakeFileSystem();
    new (&disk) FakeFileSystem(std::move(fresh));
    console.Clear();
    console.keyWaits = 0;
    console.inputInteractive = c.inputInteractive;
    decoder.crcErrors = 1;
    decoder.closeCalls = 0;
    disk.FailWritesAfter(c.fits);
    std::vector<std::string> arguments = c.targets;
    EXPECT_EQ(Run(arguments), RunDriver::kExitAborted);
    EXPECT_EQ(PlainLog(), c.log);
    EXPECT_EQ(decoder.closeCalls, static_cast<int>(c.targets[0] == "/music" ? 2 : 1));  // the last left open by the check too
    EXPECT_EQ(console.keyWaits, c.inputInteractive ? 1 : 0);
    EXPECT_EQ(console.Text().find("Press any key") != std::string::npos, c.inputInteractive);
    if (c.kept != nullptr)
      EXPECT_EQ(disk.Contents(c.reportPath), c.kept);
    else
      EXPECT_EQ(disk.LookupEntry(c.reportPath), EntryKind::Missing);
  }
}

// Every place the report was tried is named with the system's reason: a
// folder's report beside it, then in the temporary folder; a single file's
// only there.
TEST_F(RunDriverTest, ReportThatCannotBeCreatedAborts) {
  struct Case {
    const char* target;
    bool noTemporaryFolder;
    const char* log;
  } cases[] = {
      {"/music/a.wv", true,
       " Checking file:\n{12}Couldn't open a report in the temporary folder (\"no temporary folder\") - aborting\n{7}"},
      {"/music/a.wv", false,
       " Checking file:\n{12}Couldn't open '/tmp/TEMP_BadFiles.txt' (\"Permission denied\") - aborting\n{7}"},
      {"/music", false,
       " Locating all .wv files below '/music': \n .. 1 found.\n"
       "{12}Couldn't open '/music/BadFiles.txt' (\"Permission denied\")\n"
       " nor '/tmp/TEMP_BadFiles.txt' (\"Permission denied\") - aborting\n{7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    FakeFileSystem fresh;
    fresh.AddFile("/music/a.wv");
    fresh.MakeReadOnly("/music");
    fresh.MakeReadOnly("/tmp");
    if (c.noTemporaryFolder) fresh.SetTempFolder(nullptr);
    disk.~FakeFileSystem();
    new (&disk) FakeFileSystem(std::move(fresh));
    console.Clear();
    EXPECT_EQ(Run({c.target}), RunDriver::kExitAborted);
    EXPECT_EQ(Log(), c.log);
  }
}


// ---- Folders the search could not read ---------------------------------------

// Each folder the search could not read is named after the count line, in
// red with the system's message, gets a report entry before the files', and
// a summary line of its own; the report is kept, and the run ends with 1.
TEST_F(RunDriverTest, UnreadableFoldersAreNamedReportedAndSummedUp) {
  disk.AddFile("/music/locked/hidden.wv");
  disk.MakeUnlistable("/music/locked");
  disk.AddFile("/music/dying/sub/kept.wv");
  disk.AddFile("/music/dying/lost.wv");
  disk.BreakListingAfter("/music/dying", 1);  // gives "sub", then fails
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({"/music"}), 1);
  EXPECT_EQ(Log(),
            " Locating all .wv files below '/music': \n"
            " .. 2 found.\n"
            "{12} .. couldn't read folder '/music/locked' (\"Permission denied\").\n"
            "{12} .. couldn't read folder '/music/dying' (\"Input/output error\").\n"
            "{15}\n> /music/dying/sub:\n"
            "{15}   1{7}/2:  kept.wv     \n"
            "\t\t{12}file has 1 bad block.\n{7}"
            "{15}\n> /music:\n"
            "{15}   2{7}/2:  a.wv     \n"
            "\t\t{12}file has 1 bad block.\n{7}"
            "{7}____________________________________________\n\n"
            "{12}* 2 files are bad.\n"
            "{12}* 2 folders couldn't be read.\n"
            "{7} Report: /music/BadFiles.txt\n{7}");
  EXPECT_EQ(disk.Contents("/music/BadFiles.txt"),
            "/music/locked\n# couldn't read folder (\"Permission denied\").\n"
            "/music/dying\n# couldn't read folder (\"Input/output error\").\n"
            "/music/dying/sub/kept.wv\n# file has 1 bad block.\n"
            "/music/a.wv\n# file has 1 bad block.\n");
}

// A folder passed over as already searched, and a link that leads above
// the search (to the root), are named once each, in dark yellow, after the
// count; they take nothing from the verdict.
TEST_F(RunDriverTest, AFolderPassedOverAsARepeatIsNamed) {
  FakeFileSystem fresh;
  disk = fresh;
  disk.AddFile("/music/a/x.wv");
  disk.AddFile("/elsewhere/y.wv");
  disk.AddFolderLink("/music/b", "/music/a");
  disk.AddFolderLink("/music/a/up", "/music");
  disk.AddFolderLink("/music/a/whole", "/");
  EXPECT_EQ(Run({"/music"}), 0);
  EXPECT_EQ(Log(),
            " Locating all .wv files below '/music': \n"
            " .. 1 found.\n"
            "{6} .. folder '/music/a/up' already searched, skipped.\n"
            "{6} .. folder '/music/b' already searched, skipped.\n"
            "{6} .. link '/music/a/whole' leads to a folder above the search, skipped.\n"
            "{15}\n> /music/a:\n"
            "{15}   1{7}/1:  x.wv  {10}OK \n{7}"
            "{7}____________________________________________\n\n"
            "{10} File checks out.\n"
            "{7}");
}

// No file is bad, but a folder went unread: no green verdict, which would
// speak for the unread folder too; the report is kept and shown. With
// nothing found at all, the run still reports the folder. Messages come as
// each system gives them; a Windows one without its closing period.
TEST_F(RunDriverTest, UnreadFolderWithoutBadFilesIsNoCleanRun) {
  struct Case {
    const char* name;
    const char* target;
    const char* message;
    const char* log;
  } cases[] = {
      {"one good file", "/music", "Permission denied",
       " Locating all .wv files below '/music': \n .. 1 found.\n"
       " .. couldn't read folder '/music/locked' (\"Permission denied\").\n"
       "\n> /music:\n   1/1:  a.wv  OK \n"
       "____________________________________________\n\n"
       " The file found checks out.\n* 1 folder couldn't be read.\n Report: /music/BadFiles.txt\n"},
      {"nothing found", "/music/empty", "Access is denied",
       " Locating all .wv files below '/music/empty': \n .. none found.\n"
       " .. couldn't read folder '/music/empty/locked' (\"Access is denied\").\n"
       "____________________________________________\n\n"
       "* 1 folder couldn't be read.\n Report: /music/empty/BadFiles.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem fresh;
    disk = fresh;
    disk.AddFile("/music/a.wv");
    disk.AddFolder("/music/empty");
    disk.MakeUnlistable((std::string(c.target) + "/locked").c_str(), c.message);
    console = RecordingConsole();
    EXPECT_EQ(Run({c.target}), 1);
    EXPECT_EQ(PlainLog(), c.log);
    EXPECT_EQ(disk.Contents((std::string(c.target) + "/BadFiles.txt").c_str()),
              std::string(c.target) + "/locked\n# couldn't read folder (\"" + c.message + "\").\n");
  }
}

// A target that cannot be listed at all is itself the unread folder.
TEST_F(RunDriverTest, UnreadableTargetIsReported) {
  disk.MakeUnlistable("/music");
  EXPECT_EQ(Run({"/music"}), 1);
  EXPECT_EQ(PlainLog(),
            " Locating all .wv files below '/music': \n .. none found.\n"
            " .. couldn't read folder '/music' (\"Permission denied\").\n"
            "____________________________________________\n\n"
            "* 1 folder couldn't be read.\n Report: /music/BadFiles.txt\n");
}

// The folders' entries are committed like the files': a full disk, the
// temporary folder's too, stops the run at the first entry that does not
// fit, once the report has moved there.
TEST_F(RunDriverTest, FailedFolderEntryWriteAbortsAtOnce) {
  disk.MakeUnlistable("/music/locked");
  disk.FailWritesAfter(0);
  EXPECT_EQ(Run({"/music"}), RunDriver::kExitAborted);
  EXPECT_EQ(PlainLog(),
            " Locating all .wv files below '/music': \n .. 1 found.\n"
            " .. couldn't read folder '/music/locked' (\"Permission denied\").\n"
            " .. couldn't write '/music/BadFiles.txt' (\"No space left on device\"); the report goes to "
            "'/tmp/TEMP_BadFiles.txt'.\n"
            "\nError writing to '/tmp/TEMP_BadFiles.txt' (\"No space left on device\")\n... aborting.\n");
  EXPECT_EQ(decoder.openCalls, 0);
  EXPECT_EQ(disk.LookupEntry("/music/BadFiles.txt"), EntryKind::Missing);
  EXPECT_EQ(disk.LookupEntry("/tmp/TEMP_BadFiles.txt"), EntryKind::Missing);
}

// A full archive drive lets the report be created and fails its first
// write: with nothing in it yet, the report moves to the temporary folder,
// the console says so, and the run goes on to its end. Once an entry is on
// the drive, a failed write ends the run there (FailedReportWriteAbortsAtOnce).
TEST_F(RunDriverTest, AReportWhoseFirstWriteFailsMovesToTheTemporaryFolder) {
  disk.AddFile("/music/b.wv");
  disk.MakeUnlistable("/music/locked");
  disk.FailWritesAfter(0, "/music");
  decoder.crcErrors = 1;
  EXPECT_EQ(Run({"/music"}), RunDriver::kExitProblemsFound);
  EXPECT_EQ(PlainLog(),
            " Locating all .wv files below '/music': \n .. 2 found.\n"
            " .. couldn't read folder '/music/locked' (\"Permission denied\").\n"
            " .. couldn't write '/music/BadFiles.txt' (\"No space left on device\"); the report goes to "
            "'/tmp/TEMP_BadFiles.txt'.\n"
            "\n> /music:\n"
            "   1/2:  a.wv     \n\t\tfile has 1 bad block.\n"
            "   2/2:  b.wv     \n\t\tfile has 1 bad block.\n"
            "____________________________________________\n\n"
            "* 2 files are bad.\n* 1 folder couldn't be read.\n Report: /tmp/TEMP_BadFiles.txt\n");
  EXPECT_EQ(disk.LookupEntry("/music/BadFiles.txt"), EntryKind::Missing);
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"),
            "/music/locked\n# couldn't read folder (\"Permission denied\").\n"
            "/music/a.wv\n# file has 1 bad block.\n/music/b.wv\n# file has 1 bad block.\n");
}


// ---- Files checked side by side ----------------------------------------------

// A console that says when the spinner has turned on the file shown, so that
// a check can be held until its line is seen turning.
class SpinnerWatchingConsole : public RecordingConsole {
 public:
  explicit SpinnerWatchingConsole(ScriptedDecoders& decoders) : decoders_(decoders) {}
  void Write(const char* text, size_t length) override {
    RecordingConsole::Write(text, length);
    if (length == 2 && text[1] == '\b') {
      turned = true;
      decoders_.Nudge();
    }
  }
  std::atomic<bool> turned{false};

 private:
  ScriptedDecoders& decoders_;
};

// One folder of ten files on the fake disk, each scripted to fail in its
// own way or to pass.
class SideBySideTest : public RunDriverTest {
 protected:
  void SetUp() override {
    RunDriverTest::SetUp();
    sideBySide = true;
    decoders.script = decoder;
    for (int i = 1; i <= 10; ++i) disk.AddFile(File(i).c_str());
  }
  static std::string File(int i) { return "/album/" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wv"; }
  ScriptedDecoder& Script(int i) {
    decoders.scripts[File(i)] = decoder;
    return decoders.scripts[File(i)];
  }
  // A file's check holds until the others' have ended.
  void Hold(int file, std::vector<int> until) {
    for (int other : until) decoders.heldUntilClosed[File(file)].insert(File(other));
  }
  std::string Report() { return disk.Contents("/album/BadFiles.txt"); }
  // The threads an aborted run left behind use the test's decoders: they
  // must have ended before the test does.
  static bool AwaitPoolThreadsEnded() {
    const auto deadline = std::chrono::steady_clock::now() + ScriptedDecoders::kLongestHold * 2;
    while (CheckPool::ThreadsRunning() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

// Checks that end in another order than the files', among them files that
// fail in every way a check can, a folder that cannot be listed and one the
// listing fails part-way: the log (less the spinner's drawing, colours and
// all) and the report are those of a run with one job, whatever the jobs.
TEST_F(SideBySideTest, ChecksEndingOutOfOrderGiveTheOneJobLogAndReport) {
  Script(1).format.withoutItsCorrectionFile = true;  // passes, noted and counted apart
  Script(2).crcErrors = 2;
  Script(3).opens = false;
  ScriptedDecoder& wrongSum = Script(4);
  wrongSum.format.storesSum = true;
  wrongSum.storedMd5[0] = 1;
  ScriptedDecoder& readError = Script(5);
  readError.chunkFrames = {400, 400, 200};
  readError.fault = {DiskFault::Kind::ReadFailed, false, 123456, "Input/output error"};
  readError.faultAtChunk = 2;
  Script(6).fault = {DiskFault::Kind::ReadFailed, false, 0, "Input/output error"};  // at the open
  Script(7).format.version = 3;
  Script(8).format.totalFrames = -1;
  Script(9).format.totalFrames = 2000;
  Script(10).format.channels = 0;
  disk.AddFile("/album/locked/x.wv");
  disk.MakeUnlistable("/album/locked");
  disk.AddFile("/album/Bonus/b1.wv");
  disk.AddFile("/album/Bonus/b2/b3.wv");
  disk.BreakListingAfter("/album/Bonus", 1);

  std::unique_ptr<AudioDecoder> oneJob = decoders.Make();
  oneJobDecoder = oneJob.get();
  jobsSetting = "1";
  EXPECT_EQ(Run({"/album"}), RunDriver::kExitProblemsFound);
  const std::string oneJobLog = Log();
  const std::string oneJobReport = Report();
  ASSERT_NE(oneJobLog.find("{7}/11:  {6}07.wv  "), std::string::npos) << oneJobLog;
  ASSERT_NE(oneJobLog.find("{6}* 1 hybrid file checked without its correction file.\n"), std::string::npos) << oneJobLog;
  ASSERT_NE(oneJobReport.find("# disk read error at byte 123,456 (\"Input/output error\").\n"), std::string::npos);
  EXPECT_EQ(decoders.Made(), 1);  // the run's own: no other was made

  // Files end after those that follow them: the first of the folder shown
  // before the others after 01, 02 after 03, 04 after 05 and 06, ...
  decoders.heldUntilClosed["/album/Bonus/b1.wv"] = {File(1)};
  Hold(2, {3});
  Hold(4, {5, 6});
  Hold(7, {8});
  Hold(9, {10});
  for (const char* jobs : {"2", "4", "11"}) {
    SCOPED_TRACE(jobs);
    jobsSetting = jobs;
    console.Clear();
    EXPECT_EQ(Run({"/album"}), RunDriver::kExitProblemsFound);
    EXPECT_EQ(Log(), oneJobLog);
    EXPECT_EQ(Report(), oneJobReport);
  }
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
  EXPECT_EQ(scheduling.workerPriorityLowered, 2 + 4 + 11);  // every thread lowers its priority
}

// A full disk at the first entry while the other files are being checked:
// the run ends at once with nothing written after the message, every check
// stopped before the end of its file and no thread left.
TEST_F(SideBySideTest, FailedReportWriteEndsEveryCheck) {
  decoders.script.chunkFrames.assign(2000, 1);
  decoders.script.format.totalFrames = 2000;
  decoders.script.onUnpack = [] { std::this_thread::sleep_for(std::chrono::microseconds(500)); };
  ScriptedDecoder& bad = Script(1);
  bad.crcErrors = 1;
  disk.FailWritesAfter(0);
  jobsSetting = "4";
  EXPECT_EQ(Run({"/album"}), RunDriver::kExitAborted);
  EXPECT_EQ(PlainLog(),
            " Locating all .wv files below '/album': \n .. 10 found.\n"
            "\n> /album:\n"
            "   1/10:  01.wv     \n\t\tfile has 1 bad block.\n"
            " .. couldn't write '/album/BadFiles.txt' (\"No space left on device\"); the report goes to "
            "'/tmp/TEMP_BadFiles.txt'.\n"
            "\nError writing to '/tmp/TEMP_BadFiles.txt' (\"No space left on device\")\n... aborting.\n");
  ASSERT_TRUE(AwaitPoolThreadsEnded());
  EXPECT_LT(decoders.Unpacks(), 9 * 2000);
  EXPECT_LE(decoders.Opened(), 4 + 2);  // never more begun than the jobs and the results that may wait
}

// A check blocked in a read that never returns (a hung disk) does not hold
// up the abort of a failed report write: the run ends without it, and the
// check, once its read returns, stops before its next decode call.
TEST_F(SideBySideTest, FailedReportWriteDoesNotWaitForAHungCheck) {
  Script(1).crcErrors = 1;
  std::atomic<bool> readReturns{false};
  decoders.heldUntil[File(2)] = [&readReturns] { return readReturns.load(); };
  decoders.heldUntilOpened[File(1)] = {File(2)};  // 02's check has begun when 01 is shown
  disk.FailWritesAfter(0);
  jobsSetting = "4";
  EXPECT_EQ(Run({"/album"}), RunDriver::kExitAborted);
  EXPECT_NE(PlainLog().find("\nError writing to '/tmp/TEMP_BadFiles.txt'"), std::string::npos) << PlainLog();
  EXPECT_FALSE(readReturns.load());
  readReturns = true;
  decoders.Nudge();
  ASSERT_TRUE(AwaitPoolThreadsEnded());
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
}

// A check that hangs (a dead share) holds up only itself: the other job
// checks the files after it, as far as the window reaches, and the log
// waits for the hung file's turn.
TEST_F(SideBySideTest, HungCheckHoldsUpOnlyItself) {
  Script(3).crcErrors = 1;
  Hold(1, {2, 3, 4});
  jobsSetting = "2";
  EXPECT_EQ(Run({"/album"}), RunDriver::kExitProblemsFound);
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
  EXPECT_EQ(decoders.OpenedAtRelease(File(1)), 4);  // 2 jobs + 2 waiting results: 05 not yet begun
  const std::string log = PlainLog();
  EXPECT_NE(log.find("   1/10:  01.wv  OK \n   2/10:  02.wv  OK \n   3/10:  03.wv     \n\t\tfile has 1 bad block.\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(Report(), "/album/03.wv\n# file has 1 bad block.\n");
}

// The spinner turns on the file shown while it is checked; a file whose
// check ended before its turn gets its verdict at once.
TEST_F(SideBySideTest, SpinnerTurnsOnlyOnTheFileStillChecked) {
  SpinnerWatchingConsole watching(decoders);
  style.~ConsoleStyle();
  new (&style) ConsoleStyle(watching);
  // 01 goes on once 02's findings are handed over: the other thread has
  // opened 03 then. (Waiting for 02's closing alone left a slow machine a
  // moment in which 02 was closed but its verdict not yet there.)
  decoders.heldUntilOpened[File(1)] = {File(3)};
  decoders.heldUntil[File(1)] = [&watching] { return watching.turned.load(); };
  jobsSetting = "2";
  EXPECT_EQ(Run({"/album"}), 0);
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
  const std::string styled = watching.Styled();
  const size_t first = styled.find("01.wv  ");
  const size_t second = styled.find("02.wv  ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(styled.substr(first, second - first).find("{11}*\b"), std::string::npos) << styled;
  EXPECT_EQ(styled.substr(second, 15), "02.wv  {10}OK \n");
}

// SONAUDIT_JOBS: 1 is the run on one thread, asking nothing of the machine
// and starting no thread; a number sets the threads (no more than the
// files); unset or empty (as an empty NO_COLOR is unset), the processors do;
// anything else is named in dark yellow after the banner and ignored.
TEST_F(SideBySideTest, JobsSetting) {
  struct Case {
    const char* setting;
    int threads;
    int processorQueries;
    const char* notice;
  } cases[] = {
      {"1", 0, 0, ""},
      {"3", 3, 0, ""},
      {"64", 10, 0, ""},
      {"99999999999999999999999", 10, 0, ""},
      {nullptr, 2, 1, ""},
      {"0", 2, 1, "{6} .. SONAUDIT_JOBS='0' is not a positive number; ignored.\n{7}"},
      {"-2", 2, 1, "{6} .. SONAUDIT_JOBS='-2' is not a positive number; ignored.\n{7}"},
      {"", 2, 1, ""},
      {" 4", 2, 1, "{6} .. SONAUDIT_JOBS=' 4' is not a positive number; ignored.\n{7}"},
      {"1.5", 2, 1, "{6} .. SONAUDIT_JOBS='1.5' is not a positive number; ignored.\n{7}"},
      {"all\x1b[2J", 2, 1, "{6} .. SONAUDIT_JOBS='all\\x1b[2J' is not a positive number; ignored.\n{7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    jobsSetting = c.setting;
    processorQueries = 0;
    scheduling.workerPriorityLowered = 0;
    const int made = decoders.Made();
    console.Clear();
    EXPECT_EQ(Run({"/album"}), 0);
    EXPECT_EQ(decoders.Made() - made, c.threads);
    EXPECT_EQ(scheduling.workerPriorityLowered, c.threads);
    EXPECT_EQ(processorQueries, c.processorQueries);
    const std::string expected = std::string(c.notice) + " Locating all .wv files below '/album': ";
    EXPECT_EQ(Log().substr(0, expected.size()), expected);
  }
}

// Jobs beyond what the open-file limit holds would only fail their opens:
// each job gets the descriptors a check needs, and a limit too small for
// two is the run of one job, on this thread.
TEST_F(SideBySideTest, JobsAreCappedByTheOpenFileLimit) {
  struct Case {
    int (*limit)();
    int threads;
  } cases[] = {
      {[] { return 1 << 20; }, 10},
      {[] { return 40; }, 6},  // 16 for the run, 4 for each check
      {[] { return 28; }, 3},
      {[] { return 8; }, 0},
  };
  jobsSetting = "1024";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    openFileLimit = c.limit;
    const int made = decoders.Made();
    console.Clear();
    EXPECT_EQ(Run({"/album"}), 0);
    EXPECT_EQ(decoders.Made() - made, c.threads);
  }
}

// A file refused for want of a descriptor says nothing of the file: while
// another check holds its files, it waits for them to close and opens again,
// and passes. The other check is held until the refusal has happened.
TEST_F(SideBySideTest, OutOfDescriptorsIsNoVerdict) {
  const auto shortages = std::make_shared<std::atomic<int>>(1);
  Script(2).descriptorShortages = shortages;
  decoders.heldUntil[File(1)] = [shortages] { return shortages->load() == 0; };
  jobsSetting = "2";
  EXPECT_EQ(Run({"/album"}), 0);
  EXPECT_EQ(shortages->load(), 0);
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
  EXPECT_NE(PlainLog().find("   2/10:  02.wv  OK \n"), std::string::npos) << PlainLog();
  EXPECT_NE(PlainLog().find(" All files check out.\n"), std::string::npos) << PlainLog();
}

}  // namespace

// ---- The command line and the end of a run -----------------------------------

// Help and the version answer at once on standard output: no banner, no
// folder-menu entry written, no window title, nothing waits.
TEST_F(RunDriverTest, HelpAndVersionAnswerAtOnce) {
  struct Case {
    std::vector<std::string> args;
    const char* start;
  } cases[] = {
      {{"--help"}, "Usage: sonaudit [--json] [--quiet] [--jobs N] [--history[=FILE]]\n"},
      {{"-h"}, "Usage: sonaudit [--json] [--quiet] [--jobs N] [--history[=FILE]]\n"},
      {{"/music", "--version"}, "sonaudit 1.1.0\nWavPack library 5.6.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    console = RecordingConsole();
    EXPECT_EQ(Run(c.args), 0);
    EXPECT_EQ(console.Text().find(c.start), 0u) << console.Text();
    EXPECT_EQ(console.Text().find("Sonaudit v1.1"), std::string::npos);
    EXPECT_EQ(console.windowsPrepared, 0);
    EXPECT_EQ(console.keyWaits, 0);
  }
  EXPECT_TRUE(menu.writes.empty());
  EXPECT_EQ(scheduling.priorityLowered, 0);
  EXPECT_EQ(disk.OpenCount(), 0);
  // The usage text names every exit status, and the setting every platform
  // reads.
  Run({"--help"});
  for (const char* named : {"  0 ", "  1 ", "  2 ", "  3 ", "  SONAUDIT_JOBS "})
    EXPECT_NE(console.Text().find(named), std::string::npos) << named;
}

// After `--` every argument is a path, however it is spelled.
TEST_F(RunDriverTest, DoubleDashEndsTheOptions) {
  disk.AddFile("/--help/a.wv");
  EXPECT_EQ(Run({"--", "--help"}), 0);
  EXPECT_NE(PlainLog().find(" Locating all .wv files below '/--help': \n .. 1 found.\n"), std::string::npos)
      << PlainLog();
  console = RecordingConsole();
  EXPECT_EQ(Run({"--", "-h", "--version", "-"}), RunDriver::kExitAborted);
  EXPECT_EQ(PlainLog(), "Invalid path '-h'\nInvalid path '--version'\nInvalid path '-'\n");
}

// Before `--`, an argument that begins with '-' and is no option is refused
// on standard error with status 2, whatever else the line holds: nothing is
// printed, checked or written (no report, no menu entry).
TEST_F(RunDriverTest, UnknownOptionsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* refused;
  } cases[] = {
      {{"-v"}, "-v"},
      {{"/music", "--verbose", "-q"}, "--verbose"},
      {{"--help", "-x"}, "-x"},
      {{"-"}, "-"},
      {{"-\x1b[2J"}, "-\\x1b[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    console = RecordingConsole();
    EXPECT_EQ(Run(c.args), RunDriver::kExitNothingChecked);
    EXPECT_EQ(console.Errors(), std::string("sonaudit: unknown option '") + c.refused + "' (sonaudit --help lists them)\n");
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(console.windowsPrepared, 0);
  }
  EXPECT_TRUE(menu.writes.empty());
  EXPECT_EQ(disk.OpenCount(), 0);
  EXPECT_EQ(decoder.openCalls, 0);
}

// Whether a person sits at the run decides the closing prompt, the alarm and
// the report's window; the status and the named report stay the same. Where
// nothing waits the log still ends with a line break, and the terminal's
// title is given back at every end.
TEST_F(RunDriverTest, PromptAlarmAndReportWindowOnlyForAPersonAtTheConsole) {
  struct Case {
    const char* name;
    bool output;
    bool input;
    bool prompt;
    bool alarm;
  } cases[] = {
      {"at the console", true, true, true, true},
      {"input from a file", true, false, false, true},
      {"output to a file", false, true, false, false},
      {"a scheduled task", false, false, false, false},
  };
  decoder.crcErrors = 1;
  shell.hasDesktop = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console = RecordingConsole();
    console.outputInteractive = c.output;
    console.inputInteractive = c.input;
    shell.opened.clear();
    EXPECT_EQ(Run({"/music/a.wv"}), 1);
    const std::string& text = console.Text();
    EXPECT_EQ(text.find("Press any key to exit."), c.prompt ? text.size() - 24 : std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(console.keyWaits, c.prompt ? 1 : 0);
    EXPECT_EQ(console.alarms, c.alarm ? 1 : 0);
    EXPECT_EQ(shell.opened.size(), c.prompt ? 1u : 0u);
    EXPECT_NE(text.find(" Report: /tmp/TEMP_BadFiles"), std::string::npos);
    EXPECT_EQ(console.windowsRestored, 1);
  }
}

TEST_F(RunDriverTest, EveryEndGivesTheWindowBack) {
  decoder.crcErrors = 1;
  disk.FailWritesAfter(0);
  struct Case {
    const char* target;
    int status;
  } cases[] = {{"/music/a.wv", RunDriver::kExitAborted}, {"/nowhere", RunDriver::kExitAborted}, {"/tmp", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    console = RecordingConsole();
    EXPECT_EQ(Run({c.target}), c.status);
    EXPECT_EQ(console.windowsRestored, 1);
  }
}

// An emptied folder, or a drive no longer mounted at its mount point, finds
// nothing: the report of an earlier run there goes, as after a clean run.
// Only the folder's own report, and only a file: a folder at the name stays.
TEST_F(RunDriverTest, NothingFoundRemovesTheFoldersEarlierReport) {
  disk.AddFile("/empty/BadFiles.txt", "/empty/a.wv\n# file has 1 bad block.\n");
  disk.AddFile("/empty/sub/BadFiles.txt");
  disk.AddFolder("/other/BadFiles.txt");
  EXPECT_EQ(Run({"/empty"}), 2);
  EXPECT_EQ(disk.LookupEntry("/empty/BadFiles.txt"), EntryKind::Missing);
  EXPECT_EQ(disk.LookupEntry("/empty/sub/BadFiles.txt"), EntryKind::File);
  EXPECT_EQ(Run({"/other"}), 2);
  EXPECT_EQ(disk.LookupEntry("/other/BadFiles.txt"), EntryKind::Folder);
}

// ---- A time budget ----------------------------------------------------------

// Anything but whole numbers with their units in falling order is refused
// before anything is written, as a mistyped option is.
TEST_F(RunDriverTest, AMaxDurationThatIsNoDurationIsRefused) {
  for (const char* value : {"", "90", "1.5h", "h", "0s", "0h0m", "30m1h", "1h1h", "2 h", "-5m", "5w"}) {
    SCOPED_TRACE(value);
    console = RecordingConsole();
    EXPECT_EQ(Run({std::string("--max-duration=") + value, "/music"}), 2);
    EXPECT_EQ(console.Errors(), std::string("sonaudit: --max-duration takes a duration such as 90s, 45m, 2h or "
                                            "1h30m, not '") + value + "'\n");
    EXPECT_EQ(console.Text(), "");
  }
  console = RecordingConsole();
  EXPECT_EQ(Run({"/music", "--max-duration"}), 2);
  EXPECT_EQ(console.Errors(), "sonaudit: --max-duration takes a duration such as 90s, 45m, 2h or 1h30m "
                              "(sonaudit --help)\n");
}

class BudgetTest : public RunDriverTest {
 protected:
  void SetUp() override {
    RunDriverTest::SetUp();
    for (const char* path : {"/music/A/1.wv", "/music/A/2.wv", "/music/A/3.wv", "/music/B/4.wv", "/music/B/5.wv"})
      disk.AddFile(path);
    disk.RemoveFile("/music/a.wv");
    // Each file's check (two decode calls) takes 40 s of the run.
    decoder.onUnpack = [this] { clock.Advance(20000); };
  }
};

// When the time is up no file is begun; the run ends as usual, its summary
// and status those of the files checked.
TEST_F(BudgetTest, NoFileIsBegunAfterTheTimeIsUp) {
  EXPECT_EQ(Run({"--max-duration=1m30s", "/music"}), 0);
  const std::string log = PlainLog();
  EXPECT_NE(log.find("   3/5:  3.wv  OK \n Stopped at the time limit: 3 files checked, 2 left for the next run.\n"
                     "____________________________________________\n\n All files check out.\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("4.wv"), std::string::npos) << log;

  decoder.crcErrors = 1;
  console = RecordingConsole();
  EXPECT_EQ(Run({"--max-duration=30s", "/music"}), 1);
  EXPECT_NE(PlainLog().find(" Stopped at the time limit: 1 files checked, 4 left for the next run.\n"),
            std::string::npos)
      << PlainLog();
  EXPECT_NE(PlainLog().find("* 1 file is bad.\n"), std::string::npos) << PlainLog();
}

// With a history the files never checked come first, a folder's files
// together: the second run starts where the first stopped.
TEST_F(BudgetTest, WithAHistoryTheFilesNeverCheckedComeFirst) {
  ScratchFolder scratch;
  const std::string history = "--history=" + scratch.Path() + "/history.sqlite";
  EXPECT_EQ(Run({history, "--max-duration=90s", "/music"}), 0);
  EXPECT_NE(PlainLog().find("> /music/A:\n   1/5:  1.wv  OK \n   2/5:  2.wv  OK \n   3/5:  3.wv  OK \n Stopped"),
            std::string::npos)
      << PlainLog();
  console = RecordingConsole();
  EXPECT_EQ(Run({history, "--max-duration=90s", "/music"}), 0);
  EXPECT_NE(PlainLog().find("> /music/B:\n   1/5:  4.wv  OK \n   2/5:  5.wv  OK \n\n"
                            "> /music/A:\n   3/5:  1.wv  OK \n Stopped at the time limit: 3 files checked, 2 left"),
            std::string::npos)
      << PlainLog();
  // Without a budget every file is checked, in the search's order.
  console = RecordingConsole();
  EXPECT_EQ(Run({history, "/music"}), 0);
  EXPECT_NE(PlainLog().find("> /music/A:\n   1/5:  1.wv  OK \n"), std::string::npos) << PlainLog();
}

namespace {

// A folder of one good and one bad file, and a path that names nothing.
class ResultFormsTest : public RunDriverTest {
 protected:
  void SetUp() override {
    RunDriverTest::SetUp();
    disk.AddFile("/music/b.wv");
    decoders.script = decoder;
  }
  int RunWithBadB(std::vector<std::string> args) {
    sideBySide = true;
    decoders.script = decoder;
    decoders.scripts["/music/b.wv"] = decoder;
    decoders.scripts["/music/b.wv"].crcErrors = 2;
    jobsSetting = "2";
    return Run(args);
  }
};

}  // namespace

// Quiet: what went wrong and the end, the failing file named by its path;
// no banner, listing, line of a good file or spinner, and the same status
// and report as a full run.
TEST_F(ResultFormsTest, QuietShowsOnlyWhatWentWrongAndTheEnd) {
  jobsSetting = "2";
  sideBySide = true;
  decoders.scripts["/music/b.wv"] = decoder;
  decoders.scripts["/music/b.wv"].crcErrors = 2;
  EXPECT_EQ(Run({"-q", "/music", "/gone"}), RunDriver::kExitProblemsFound);
  EXPECT_EQ(console.TextWithoutSpinner(),
            "Invalid path '/gone'\n"
            "/music/b.wv\n"
            "\t\tfile has 2 bad blocks.\n"
            "____________________________________________\n\n"
            "* 1 file is bad.\n"
            "* 1 path is invalid.\n"
            " Report: /tmp/TEMP_BadFiles.txt\n"
            "\a\nPress any key to exit. \n");
  EXPECT_EQ(console.Styled(), console.StyledWithoutSpinner());  // no spinner drawn
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"),
            "/gone\n# invalid path: nothing by that name.\n/music/b.wv\n# file has 2 bad blocks.\n");
}

// JSON: standard output carries the JSON lines alone, no window, colour,
// alarm, prompt, menu entry or report window, even with a person at the
// console; the report is still written and named.
TEST_F(ResultFormsTest, JsonRunWritesJsonLinesAlone) {
  shell.hasDesktop = true;
  EXPECT_EQ(RunWithBadB({"--json", "/music", "/gone"}), RunDriver::kExitProblemsFound);
  const std::string out = console.Text();
  EXPECT_EQ(out.find("{\"type\":\"start\",\"version\":1,\"program\":\""), 0u) << out;
  EXPECT_NE(out.find("\"jobs\":2,\"paths\":[\"/music\",\"/gone\"]}\n"
                     "{\"type\":\"path\",\"path\":\"/gone\",\"reasons\":[\"invalid path: nothing by that name.\"],"
                     "\"reason_kinds\":[\"invalid_path\"]}\n"
                     "{\"type\":\"file\",\"path\":\"/music/a.wv\",\"result\":\"ok\",\"reasons\":[],\"reason_kinds\":[],"
                     "\"format_version\":4,\"frames_decoded\":1000,\"frames_declared\":1000,\"bad_blocks\":0,"
                     "\"md5_stored\":null,\"md5_computed\":null,\"correction_file\":null,\"correction_file_missing\":false,\"check\":\"full\"}\n"
                     "{\"type\":\"file\",\"path\":\"/music/b.wv\",\"result\":\"bad\",\"reasons\":[\"file has 2 bad blocks.\"],"
                     "\"reason_kinds\":[\"bad_blocks\"],"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"type\":\"summary\",\"files\":2,\"bad\":1,\"folders_unread\":0,\"invalid_paths\":1,"
                     "\"without_correction_file\":0,\"quick\":0,\"decoded_without_block_checksums\":0,\"exit_status\":1,\"report\":\"/tmp/TEMP_BadFiles.txt\",\"seconds\":"),
            std::string::npos)
      << out;
  EXPECT_EQ(console.Styled(), out);  // no colour set
  EXPECT_EQ(console.windowsPrepared, 0);
  EXPECT_EQ(console.alarms, 0);
  EXPECT_EQ(console.keyWaits, 0);
  EXPECT_TRUE(menu.writes.empty());
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_EQ(disk.Contents("/tmp/TEMP_BadFiles.txt"),
            "/gone\n# invalid path: nothing by that name.\n/music/b.wv\n# file has 2 bad blocks.\n");
  // Quiet changes nothing of it.
  const std::string json = out.substr(0, out.find(",\"report\":"));
  console.Clear();
  EXPECT_EQ(RunWithBadB({"--json", "-q", "/music", "/gone"}), RunDriver::kExitProblemsFound);
  EXPECT_EQ(console.Text().substr(0, console.Text().find(",\"report\":")), json);
}

// Every end of a JSON run is a summary line with its status: an abort too,
// and a run that found nothing to check.
TEST_F(ResultFormsTest, EveryJsonRunEndsWithItsSummary) {
  disk.AddFolder("/empty");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* end;
  } cases[] = {
      {{"--json", "/gone"}, RunDriver::kExitAborted, ",\"report\":null,\"seconds\":"},
      {{"--json", "/empty"}, RunDriver::kExitNothingChecked, ",\"report\":null,\"seconds\":"},
      {{"--json", "/music/a.wv"}, RunDriver::kExitOk, ",\"exit_status\":0,\"report\":null,\"seconds\":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    console.Clear();
    EXPECT_EQ(Run(c.args), c.status);
    const std::string out = console.Text();
    const std::string last = out.substr(out.rfind("{\"type\":"));
    EXPECT_EQ(last.find("{\"type\":\"summary\""), 0u) << out;
    EXPECT_NE(last.find("\"exit_status\":" + std::to_string(c.status)), std::string::npos) << out;
    EXPECT_NE(last.find(c.end), std::string::npos) << out;
  }
}

// --jobs outranks SONAUDIT_JOBS, which is then not read: no notice of a
// setting that is none, no processors counted.
TEST_F(SideBySideTest, TheJobsOptionOutranksTheSetting) {
  struct Case {
    std::vector<std::string> args;
    int threads;
  } cases[] = {
      {{"--jobs", "3", "/album"}, 3},
      {{"-j", "1", "/album"}, 0},
      {{"--jobs=4", "/album"}, 4},
  };
  jobsSetting = "none";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    processorQueries = 0;
    const int made = decoders.Made();
    console.Clear();
    EXPECT_EQ(Run(c.args), 0);
    EXPECT_EQ(decoders.Made() - made, c.threads);
    EXPECT_EQ(processorQueries, 0);
    EXPECT_EQ(Log().find("SONAUDIT_JOBS"), std::string::npos) << Log();
  }
}

// A quiet run that ends with nothing checked still says why, naming the
// path, since no line began its search.
TEST_F(RunDriverTest, QuietRunSaysWhyNothingWasChecked) {
  disk.AddFolder("/empty");
  disk.AddFile("/proc/1/a.wv");
  disk.AddMount("/proc", "proc");
  struct Case {
    std::vector<std::string> args;
    int exitStatus;
    const char* log;
  } cases[] = {
      {{"-q", "/empty"}, 2, "{6} .. no .wv file found below '/empty', aborting.\n{7}"},
      {{"-q", "/proc"}, 2, "{6} .. '/proc' is a system path, skipping.\n{7}"},
      {{"-q", "/empty", "/empty"}, 2, "{6} .. no .wv file found below '/empty', aborting.\n{7}"},
      {{"-q", "/nowhere"}, RunDriver::kExitAborted, "{12}Invalid path '/nowhere'\n{7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    console.Clear();
    EXPECT_EQ(Run(c.args), c.exitStatus);
    EXPECT_EQ(console.StyledWithoutSpinner(), std::string(c.log) + "\a\nPress any key to exit. \n");
  }
}

namespace {

// A sound 16-bit stereo file of that many frames, decoded in one call.
void ScriptSoundFile(ScriptedDecoder& script, uint32_t frames) {
  script.format.lossless = true;
  script.format.bitsPerSample = 16;
  script.format.bytesPerSample = 2;
  script.format.channels = 2;
  script.format.version = 4;
  script.format.totalFrames = frames;
  script.chunkFrames = {frames};
}

// At a time limit the pool begins no file: those it began are checked to
// their ends and shown, and no other is ever opened.
TEST(CheckPoolTimeLimit, BeginsNoFileOnceToldAndEndsThoseBegun) {
  ScriptedDecoders decoders;
  ScriptSoundFile(decoders.script, 1000);
  const std::vector<std::string> names = {"/m/0.wv", "/m/1.wv", "/m/2.wv", "/m/3.wv", "/m/4.wv",
                                          "/m/5.wv", "/m/6.wv", "/m/7.wv", "/m/8.wv", "/m/9.wv"};
  std::vector<const char*> paths;
  for (const std::string& name : names) paths.push_back(name.c_str());
  FakeScheduling scheduling;
  NoProgress progress;
  CheckPool pool(paths, 3, /*cores=*/1, [&decoders] { return decoders.Make(); }, scheduling);
  ASSERT_EQ(3, pool.Threads());
  ASSERT_TRUE(pool.Opened(0).opened);
  EXPECT_FALSE(pool.Checked(0, progress).Bad());
  pool.Release(0);
  const int begun = pool.StopStarting();
  EXPECT_GE(begun, 1);
  EXPECT_LE(begun, 1 + 3 + CheckPool::kWaitingResults);
  for (int i = 1; i < begun; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(pool.Opened(i).opened);
    const FileFindings findings = pool.Checked(i, progress);
    EXPECT_EQ(1000u, findings.decodedFrames);
    EXPECT_FALSE(findings.Bad());
    pool.Release(i);
  }
  pool.Stop();
  EXPECT_EQ(begun, decoders.Opened());
}

// Many more files than threads are taken in batches: each file is still
// opened once and handed over with its own findings in the search's order,
// a refused file among them too, and a time limit ends the run at the
// first file no thread has begun.
TEST(CheckPoolBatches, EachFileOnceWithItsOwnFindingsInOrder) {
  struct Case {
    int files;
    int jobs;
    int stopAfter;  // files shown before the time limit; -1: none
  } cases[] = {{10, 2, -1}, {200, 3, -1}, {500, 16, -1}, {300, 4, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, " + std::to_string(c.jobs) + " jobs");
    ScriptedDecoders decoders;
    std::vector<std::string> names;
    for (int i = 0; i < c.files; ++i) {
      names.push_back("/m/" + std::to_string(i) + ".wv");
      ScriptedDecoder& script = decoders.scripts[names.back()];
      ScriptSoundFile(script, static_cast<uint32_t>(100 + i));
      script.opens = i % 13 != 5;
    }
    std::vector<const char*> paths;
    for (const std::string& name : names) paths.push_back(name.c_str());
    FakeScheduling scheduling;
    NoProgress progress;
    CheckPool pool(paths, c.jobs, /*cores=*/1, [&decoders] { return decoders.Make(); }, scheduling);
    int shown = c.files;
    int openedAtTheLimit = 0;
    for (int i = 0; i < shown; ++i) {
      SCOPED_TRACE(i);
      if (i == c.stopAfter) {
        shown = pool.StopStarting();
        openedAtTheLimit = decoders.Opened();
        EXPECT_LE(shown, c.stopAfter + c.jobs * CheckPool::kBatchFiles + CheckPool::kWaitingResults);
      }
      const FileFindings opened = pool.Opened(i);
      ASSERT_EQ(i % 13 != 5, opened.opened);
      if (opened.opened) {
        EXPECT_EQ(static_cast<uint64_t>(100 + i), pool.Checked(i, progress).decodedFrames);
      }
      pool.Release(i);
    }
    pool.Stop();
    // Once the limit is told, a thread opens at most the file it had just
    // claimed, and none after it.
    EXPECT_GE(decoders.Opened(), shown);
    if (c.stopAfter >= 0) {
      EXPECT_LE(decoders.Opened() - openedAtTheLimit, c.jobs);
    }
  }
}

// A time limit reached while a thread is inside a batch: the file under
// way is shown, the rest of its batch is never begun (a batch of hour-long
// files would otherwise overrun the budget by hours).
TEST(CheckPoolBatches, TimeLimitBeginsNoFurtherFileOfABatch) {
  ScriptedDecoders decoders;
  ScriptSoundFile(decoders.script, 1000);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("/m/" + std::to_string(i) + ".wv");
  std::atomic<bool> limitReached{false};
  decoders.heldUntil[names[3]] = [&limitReached] { return limitReached.load(); };
  std::vector<const char*> paths;
  for (const std::string& name : names) paths.push_back(name.c_str());
  FakeScheduling scheduling;
  NoProgress progress;
  CheckPool pool(paths, 1, /*cores=*/1, [&decoders] { return decoders.Make(); }, scheduling);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.Opened(i).opened);
    EXPECT_FALSE(pool.Checked(i, progress).Bad());
    pool.Release(i);
  }
  ASSERT_TRUE(pool.Opened(3).opened);  // its check now waits for the limit
  EXPECT_EQ(4, pool.StopStarting());
  limitReached = true;
  decoders.Nudge();
  EXPECT_EQ(1000u, pool.Checked(3, progress).decodedFrames);
  pool.Release(3);
  pool.Stop();
  EXPECT_EQ(decoders.HoldsRunOut(), 0);
  EXPECT_EQ(4, decoders.Opened());
}

}  // namespace
