#include "desktop/file_managers/dolphin_service_menu.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_variable.h"
#include "desktop/explorer_menu_installer.h"
#include "desktop/file_managers/terminal_launcher.h"
#include "support/shared_string.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

// Reads an Exec line as the Desktop Entry Specification says a launcher
// does, independently of the code under test: first the escapes of a string
// value, then the quoting rules that split it into arguments, then the field
// codes (%F the folders selected, here one). False for anything the rules do
// not allow.
bool LaunchedArguments(const std::string& line, const std::string& folder, std::vector<std::string>& arguments) {
  std::string exec;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      exec += line[i];
      continue;
    }
    if (++i == line.size()) return false;
    switch (line[i]) {
      case 's': exec += ' '; break;
      case 'n': exec += '\n'; break;
      case 't': exec += '\t'; break;
      case 'r': exec += '\r'; break;
      case '\\': exec += '\\'; break;
      default: return false;
    }
  }

  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  arguments.clear();
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ') {
      ++i;
      continue;
    }
    std::string argument;
    if (exec[i] == '"') {
      ++i;
      while (true) {
        if (i >= exec.size()) return false;  // no closing quote
        const char c = exec[i++];
        if (c == '"') break;
        if (c == '`' || c == '$') return false;  // must be escaped inside quotes
        if (c == '\\') {
          if (i >= exec.size() || std::strchr("\"`$\\", exec[i]) == nullptr) return false;
          argument += exec[i++];
        } else if (c == '%') {
          // Field codes may not stand in quotes; only "%%" may.
          if (i >= exec.size() || exec[i] != '%') return false;
          ++i;
          argument += '%';
        } else {
          argument += c;
        }
      }
      if (i < exec.size() && exec[i] != ' ') return false;
    } else {
      const size_t end = std::min(exec.find(' ', i), exec.size());
      const std::string word = exec.substr(i, end - i);
      i = end;
      if (word == "%F") {
        argument = folder;
      } else {
        for (size_t k = 0; k < word.size(); ++k) {
          if (reserved.find(word[k]) != std::string::npos) return false;
          if (word[k] == '%') {
            if (k + 1 >= word.size() || word[k + 1] != '%') return false;
            ++k;
          }
          argument += word[k];
        }
      }
    }
    arguments.push_back(argument);
  }
  return true;
}

// Program paths, after a folder of the test's choosing, that try to end the
// quoted argument, start a second one, expand something or run something.
const char* const kHostileTails[] = {
    "/sonaudit",
    "/My Programs/sonaudit",
    "/\"quoted\"/sonaudit",
    "/\" %f \"/sonaudit",
    "/'single' quotes/sonaudit",
    "/$HOME/${PATH}/sonaudit",
    "/$(touch pwned)/sonaudit",
    "/`touch pwned`/sonaudit",
    "/back\\slash/sonaudit",
    "/\\s\\n\\t\\\\/sonaudit",
    "/\\\"/\\$/\\`/sonaudit",
    "/trailing backslash\\",
    "/100%/sonaudit",
    "/%f %u %%/sonaudit",
    "/end%",
    "/a;b&c|d>e<f/sonaudit",
    "/*?#~()[]{}!=/sonaudit",
    "/ -e rm -rf/sonaudit",
    "/M\xC3\xBCsik \xE2\x99\xAB/sonaudit",
};

class DolphinServiceMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/service-menu-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(nullptr, mkdtemp(buffer.data()));
    root = buffer.data();
    ASSERT_EQ(0, mkdir((root + "/home").c_str(), 0700));  // the user's own
    dataHome.reset(new ScopedVariable("XDG_DATA_HOME", (root + "/data").c_str()));
    home.reset(new ScopedVariable("HOME", (root + "/home").c_str()));
  }
  void TearDown() override {
    dataHome.reset();
    home.reset();
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(0, std::system(command.c_str()));
  }

  std::string MenuFolder() const { return root + "/data/kio/servicemenus"; }

  // A folder for the PATH holding a stand-in for Dolphin alone, whatever
  // the machine has installed.
  std::string DolphinAlone() const {
    const std::string bin = root + "/bin";
    mkdir(bin.c_str(), 0755);
    Put(bin + "/dolphin", "#!/bin/sh\n", 0755);
    return bin;
  }
  std::string ServiceMenuFile() const { return MenuFolder() + "/sonaudit.desktop"; }

  static mode_t ModeOf(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
  }

  // The names in a folder, dot files included.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::string command = "ls -A '" + folder + "'";
    FILE* listing = popen(command.c_str(), "r");
    char line[4096];
    while (listing != nullptr && fgets(line, sizeof line, listing) != nullptr) {
      names.push_back(line);
      names.back().pop_back();
    }
    if (listing != nullptr) pclose(listing);
    return names;
  }

  // Runs the installer against the real store and returns what it wrote to
  // standard error.
  static std::string Install() {
    DolphinServiceMenu menu;
    testing::internal::CaptureStderr();
    ExplorerMenuInstaller::Install(menu);
    return testing::internal::GetCapturedStderr();
  }

  std::string root;
  std::unique_ptr<ScopedVariable> dataHome;
  std::unique_ptr<ScopedVariable> home;
};

// ---- The file ----------------------------------------------------------------------

TEST_F(DolphinServiceMenuTest, WritesAServiceMenuWithItsRunBitAndReadsItsCommandBack) {
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.Open());
  EXPECT_EQ(MenuFolder(), menu.FolderPath());
  std::string stored = "untouched";
  EXPECT_FALSE(menu.ReadCommand(&stored));  // nothing there yet
  EXPECT_EQ("untouched", stored);

  EXPECT_TRUE(menu.WriteCommand("\"/opt/sonaudit\" %f"));
  EXPECT_EQ(
      "[Desktop Entry]\n"
      "Type=Service\n"
      "Name=Sonaudit\n"
      "ServiceTypes=KonqPopupMenu/Plugin\n"
      "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
      "MimeType=inode/directory;\n"
      "Actions=sonaudit;\n"
      "X-KDE-Priority=TopLevel\n"
      "\n"
      "[Desktop Action sonaudit]\n"
      "Name=Sonaudit\n"
      "Icon=audio-x-generic\n"
      "Exec=\"/opt/sonaudit\" %f\n",
      Read(ServiceMenuFile()));
  EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0755), ModeOf(ServiceMenuFile()));
  ASSERT_TRUE(menu.ReadCommand(&stored));
  EXPECT_EQ("\"/opt/sonaudit\" %f", stored);

  // Rewritten whole, the run bit kept, no temporary file left behind.
  menu.WriteCommand("\"/usr/local/bin/sonaudit\" %f");
  ASSERT_TRUE(menu.ReadCommand(&stored));
  EXPECT_EQ("\"/usr/local/bin/sonaudit\" %f", stored);
  EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0755), ModeOf(ServiceMenuFile()));
  EXPECT_EQ(std::vector<std::string>{"sonaudit.desktop"}, Names(MenuFolder()));
  menu.Close();
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_FALSE(menu.ReadCommand(&stored));
}

TEST_F(DolphinServiceMenuTest, TheRunBitIsSetWhateverTheUmask) {
  const mode_t old = umask(077);
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.Open());
  menu.WriteCommand("\"/opt/sonaudit\" %f");
  umask(old);
  EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0755), ModeOf(ServiceMenuFile()));
}

TEST_F(DolphinServiceMenuTest, ALineBreakIsNeverWrittenIntoTheFile) {
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.Open());
  EXPECT_FALSE(menu.WriteCommand("\"/opt/sonaudit\" %f\nExec=/bin/sh"));
  EXPECT_FALSE(menu.WriteCommand("\"/opt/sonaudit\" %f\rExec=/bin/sh"));
  EXPECT_EQ(0u, ModeOf(ServiceMenuFile()));
}

TEST_F(DolphinServiceMenuTest, TheFolderFollowsTheBaseDirectoryRules) {
  const std::string homeMenus = root + "/home/.local/share/kio/servicemenus";
  struct Case {
    const char* dataHome;  // nullptr: unset
    const char* home;
    std::string folder;  // empty: no store
  } cases[] = {
      {nullptr, "/home", homeMenus},
      {"", "/home", homeMenus},
      {"relative/data", "/home", homeMenus},  // a relative one is ignored, as the rules say
      {"/elsewhere", "/home", root + "/elsewhere/kio/servicemenus"},
      {nullptr, nullptr, ""},
      {nullptr, "relative-home", ""},
  };
  // Absolute settings are taken below the test's own folder.
  auto InRoot = [this](const char* value) { return value[0] == '/' ? root + value : std::string(value); };
  for (const Case& c : cases) {
    const std::string dataHomeValue = c.dataHome != nullptr ? InRoot(c.dataHome) : "";
    const std::string homeValue = c.home != nullptr ? InRoot(c.home) : "";
    ScopedVariable dataHomeSetting("XDG_DATA_HOME", c.dataHome != nullptr ? dataHomeValue.c_str() : nullptr);
    ScopedVariable homeSetting("HOME", c.home != nullptr ? homeValue.c_str() : nullptr);

    DolphinServiceMenu menu;
    EXPECT_EQ(!c.folder.empty(), menu.Open()) << c.folder;
    EXPECT_EQ(c.folder, menu.FolderPath());
    if (!c.folder.empty()) {
      EXPECT_TRUE(S_ISDIR(ModeOf(c.folder))) << c.folder;
    }
  }
}

TEST_F(DolphinServiceMenuTest, WhatIsNotAUsableMenuOfOursReadsAsNoCommand) {
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.Open());
  const std::string good = DolphinServiceMenu::FileText("\"/opt/sonaudit\" %f");
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
  } cases[] = {
      {"without its run bit", good, 0644},
      {"no Exec in the action", "[Desktop Action sonaudit]\nName=Sonaudit\n", 0755},
      {"an Exec of another group only", "[Desktop Entry]\nExec=\"/opt/sonaudit\" %f\n", 0755},
      {"an Exec of another action", "[Desktop Action other]\nExec=\"/opt/sonaudit\" %f\n", 0755},
      {"a zero byte", good.substr(0, good.size() - 1) + std::string(1, '\0') + "\n", 0755},
      {"too large", good + std::string(DolphinServiceMenu::kLongestFile, '#'), 0755},
  };
  for (const Case& c : cases) {
    unlink(ServiceMenuFile().c_str());
    Put(ServiceMenuFile(), c.text, c.mode);
    std::string stored;
    EXPECT_FALSE(menu.ReadCommand(&stored)) << c.what;
  }

  // The Exec of the action is found after other groups, and the first one
  // counts.
  unlink(ServiceMenuFile().c_str());
  Put(ServiceMenuFile(), "[Desktop Entry]\nExec=a\n[Desktop Action sonaudit]\nName=S\nExec=b\nExec=c\n[Other]\nExec=d\n",
      0755);
  std::string stored;
  ASSERT_TRUE(menu.ReadCommand(&stored));
  EXPECT_EQ("b", stored);

  // Neither a folder nor a FIFO at the name holds the start up or reads as a command.
  unlink(ServiceMenuFile().c_str());
  ASSERT_EQ(0, mkdir(ServiceMenuFile().c_str(), 0755));
  EXPECT_FALSE(menu.ReadCommand(&stored));
  rmdir(ServiceMenuFile().c_str());
  ASSERT_EQ(0, mkfifo(ServiceMenuFile().c_str(), 0755));
  EXPECT_FALSE(menu.ReadCommand(&stored));
}

TEST_F(DolphinServiceMenuTest, ALinkPlantedAtTheNameIsReplacedNotFollowed) {
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.Open());
  const std::string victim = root + "/victim.desktop";
  Put(victim, DolphinServiceMenu::FileText("\"/opt/sonaudit\" %f"), 0755);
  ASSERT_EQ(0, symlink(victim.c_str(), ServiceMenuFile().c_str()));
  const std::string missing = root + "/would-be-created";
  ASSERT_EQ(0, symlink(missing.c_str(), (MenuFolder() + "/.sonaudit.desktop." + std::to_string(getpid()) + ".0").c_str()));

  // Even a link to exactly our file is not taken as the stored command.
  std::string stored;
  EXPECT_FALSE(menu.ReadCommand(&stored));

  menu.WriteCommand("\"/usr/bin/sonaudit\" %f");
  EXPECT_TRUE(S_ISREG(ModeOf(ServiceMenuFile())));
  ASSERT_TRUE(menu.ReadCommand(&stored));
  EXPECT_EQ("\"/usr/bin/sonaudit\" %f", stored);
  EXPECT_EQ(DolphinServiceMenu::FileText("\"/opt/sonaudit\" %f"), Read(victim));
  EXPECT_EQ(0u, ModeOf(missing));  // the link at the temporary name was not followed either
}

// ---- Commands ----------------------------------------------------------------------

TEST(DolphinServiceMenuCommand, NoProgramPathCanChangeWhatTheMenuRuns) {
  const std::string folder = "/music/A \"B\" $C %f";
  for (const char* tail : kHostileTails) {
    const std::string path = std::string("/opt") + tail;
    std::string command;
    ASSERT_TRUE(DolphinServiceMenu::ExecLineFor(path.c_str(), &command)) << path;
    const std::vector<std::string> expected = {"/bin/sh", "-c", kTerminalLauncher, kTerminalLauncherName, path, folder};
    std::vector<std::string> launched;
    ASSERT_TRUE(LaunchedArguments(command, folder, launched)) << command;
    EXPECT_EQ(expected, launched) << command;
  }
  std::string command;
  ASSERT_TRUE(DolphinServiceMenu::ExecLineFor("/a b/\"c\"/$d/\\e/%f", &command));
  const std::string tail = " \"/a b/\\\\\"c\\\\\"/\\\\$d/\\\\\\\\e/%%f\" %F";
  EXPECT_EQ(tail, command.substr(command.size() - tail.size()));
}

TEST(DolphinServiceMenuCommand, PathsAnExecLineCannotCarryAreNotRegistered) {
  const char* const refused[] = {
      "",
      "relative/sonaudit",
      "-e/sonaudit",
      "/opt/new\nline/sonaudit",
      "/opt/carriage\rreturn/sonaudit",
      "/opt/tab\there/sonaudit",
      "/opt/\x01/sonaudit",
      "/opt/\x7F/sonaudit",
      "/opt/latin1 M\xFCsik/sonaudit",
      "/opt/overlong \xC0\xAF/sonaudit",
      "/opt/surrogate \xED\xA0\x80/sonaudit",
      "/opt/beyond \xF4\x90\x80\x80/sonaudit",
      "/opt/cut short \xE2\x99",
  };
  for (const char* path : refused) {
    std::string command = "before";
    EXPECT_FALSE(DolphinServiceMenu::ExecLineFor(path, &command)) << path;
  }
  std::string command;
  EXPECT_FALSE(DolphinServiceMenu::ExecLineFor(nullptr, &command));
}

// The entry chooses its terminal when it runs: nothing written depends on
// the caller's PATH or on the terminals installed, so a run from cron or
// another shell writes the same line and never announces an update back and
// forth.
TEST_F(DolphinServiceMenuTest, TheCommandDoesNotDependOnTheCallersPath) {
  const std::string bin = root + "/bin";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  Put(bin + "/x-terminal-emulator", "#!/bin/sh\n", 0755);
  std::string expected;
  ASSERT_TRUE(DolphinServiceMenu::ExecLineFor("/opt/sonaudit", &expected));

  DolphinServiceMenu menu;
  for (const char* path : {"", "/nonexistent", "/usr/bin:/bin"}) {
    const std::string value = path[0] == '\0' ? bin : std::string(path);
    ScopedVariable pathSetting("PATH", value.c_str());
    std::string command;
    ASSERT_TRUE(menu.CommandFor("/opt/sonaudit", &command));
    EXPECT_EQ(expected, command) << value;
  }
}

// GLib's launcher (gio launch) is another reader of Exec lines: it runs the
// program at each hostile path with exactly the folder as its argument, in
// the terminal the entry finds (here a recording stand-in named
// x-terminal-emulator).
TEST_F(DolphinServiceMenuTest, GLibsLauncherRunsTheProgramAtEachHostilePath) {
  if (access("/usr/bin/gio", X_OK) != 0) GTEST_SKIP() << "gio (GLib) is not installed";
  const std::string record = root + "/launched";
  const std::string recorder =
      "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$SONAUDIT_RECORD.part\" && mv \"$SONAUDIT_RECORD.part\" "
      "\"$SONAUDIT_RECORD\"\n";
  const std::string bin = root + "/bin";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  Put(bin + "/x-terminal-emulator", "#!/bin/sh\nshift\nexec \"$@\"\n", 0755);
  ScopedVariable recordSetting("SONAUDIT_RECORD", record.c_str());
  ScopedVariable path("PATH", (bin + ":/usr/bin:/bin").c_str());
  const std::string folder = root + "/The Folder";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));

  int checked = 0;
  for (const char* tail : kHostileTails) {
    const std::string program = root + "/p" + tail;
    std::string quoted;  // for the shell, in single quotes
    for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = "mkdir -p -- \"$(dirname -- '" + quoted + "')\"";
    ASSERT_EQ(0, std::system(command.c_str())) << program;
    Put(program, recorder, 0755);

    std::string execLine;
    ASSERT_TRUE(DolphinServiceMenu::ExecLineFor(program.c_str(), &execLine));
    const std::string entry = root + "/launch.desktop";
    Put(entry, std::string("[Desktop Entry]\nType=Application\nName=Launch\nExec=") + execLine + "\n", 0644);
    unlink(record.c_str());
    const std::string launch = "gio launch '" + entry + "' '" + folder + "' >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(launch.c_str())) << execLine;
    for (int wait = 0; wait < 100 && access(record.c_str(), F_OK) != 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(program + "\n" + folder + "\n", Read(record)) << execLine;
    ++checked;
  }
  EXPECT_EQ(sizeof kHostileTails / sizeof *kHostileTails, static_cast<size_t>(checked));
}

TEST(DolphinServiceMenuProgramPath, IsTheRunningProgramWhole) {
  DolphinServiceMenu menu;
  std::string path;
  ASSERT_TRUE(menu.ProgramPath(&path));
  char expected[4096];
  const ssize_t length = readlink("/proc/self/exe", expected, sizeof expected - 1);
  ASSERT_GT(length, 0);
  expected[length] = '\0';
  EXPECT_EQ(expected, path);
}

// ---- The whole step against the real store -----------------------------------------

TEST_F(DolphinServiceMenuTest, FirstStartTellsOnStandardErrorAndTheSecondSaysNothing) {
  ScopedVariable path("PATH", DolphinAlone().c_str());  // no other file manager
  const std::string created = std::string("Sonaudit: ") + ExplorerMenuInstaller::kAddedMenusText +
                              "  - Dolphin: right-click a folder -> Sonaudit\n" +
                              ExplorerMenuInstaller::kMenusClosingText;
  const std::string updated = std::string("Sonaudit: ") + ExplorerMenuInstaller::kUpdatedMenusText +
                              "  - Dolphin: right-click a folder -> Sonaudit\n" +
                              ExplorerMenuInstaller::kMenusClosingText;
  EXPECT_EQ(created, Install());
  std::string program;
  DolphinServiceMenu menu;
  ASSERT_TRUE(menu.ProgramPath(&program));
  std::string expected;
  ASSERT_TRUE(DolphinServiceMenu::ExecLineFor(program.c_str(), &expected));
  EXPECT_EQ(DolphinServiceMenu::FileText(expected.c_str()), Read(ServiceMenuFile()));

  EXPECT_EQ("", Install());

  // Another command stored (the program moved): updated and told so.
  Put(ServiceMenuFile(), DolphinServiceMenu::FileText("\"/old/place/sonaudit\" %f"), 0755);
  EXPECT_EQ(updated, Install());
  EXPECT_EQ(DolphinServiceMenu::FileText(expected.c_str()), Read(ServiceMenuFile()));

  // The run bit lost: the menu is gone for Dolphin, so it is made again.
  chmod(ServiceMenuFile().c_str(), 0644);
  EXPECT_EQ(created, Install());
  EXPECT_EQ(static_cast<mode_t>(S_IFREG | 0755), ModeOf(ServiceMenuFile()));
}

TEST_F(DolphinServiceMenuTest, AHomeWhereNothingCanBeWrittenCostsNothing) {
  ScopedVariable path("PATH", DolphinAlone().c_str());  // no other file manager, whatever the machine has
  // Tests often run as root, whom no permission stops; a file where a folder
  // should be stops everyone.
  Put(root + "/file", "", 0644);
  {
    ScopedVariable dataHomeSetting("XDG_DATA_HOME", (root + "/file/share").c_str());
    DolphinServiceMenu menu;
    EXPECT_FALSE(menu.Open());
    EXPECT_EQ("", Install());
  }
  {
    ScopedVariable dataHomeSetting("XDG_DATA_HOME", (root + "/data").c_str());
    ASSERT_EQ(0, mkdir((root + "/data").c_str(), 0755));
    Put(root + "/data/kio", "", 0644);
    EXPECT_EQ("", Install());
  }
  if (geteuid() != 0) {
    ScopedVariable dataHomeSetting("XDG_DATA_HOME", (root + "/locked").c_str());
    ASSERT_EQ(0, mkdir((root + "/locked").c_str(), 0500));
    EXPECT_EQ("", Install());
    ASSERT_EQ(0, mkdir((root + "/locked2").c_str(), 0755));
    ASSERT_EQ(0, mkdir((root + "/locked2/kio").c_str(), 0755));
    ASSERT_EQ(0, mkdir((root + "/locked2/kio/servicemenus").c_str(), 0555));
    ScopedVariable lockedMenus("XDG_DATA_HOME", (root + "/locked2").c_str());
    EXPECT_EQ("", Install());
    chmod((root + "/locked").c_str(), 0755);
    chmod((root + "/locked2/kio/servicemenus").c_str(), 0755);
  }
}

// Without Dolphin on the PATH its service menu is neither written nor
// spoken of; one written before (Dolphin since removed) is still this
// program's to take away, and --remove-menu does, creating no folder where
// there was none. The wish is kept in the user's settings: a file that says
// "off", gone again after --add-menu.
TEST_F(DolphinServiceMenuTest, OnlyAnInstalledDolphinGetsItsMenuAndRemovalReachesItAnyway) {
  ScopedVariable config("XDG_CONFIG_HOME", (root + "/config").c_str());
  {
    ScopedVariable path("PATH", "/nonexistent");
    EXPECT_EQ("", Install());
    EXPECT_NE(0, access(MenuFolder().c_str(), F_OK)) << "nothing made for a Dolphin that is not there";

    DolphinServiceMenu menu;
    std::string text;
    EXPECT_TRUE(ExplorerMenuInstaller::Remove(menu, &text));
    EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNoMenuFoundText +
                  ExplorerMenuInstaller::kRefusalRecordedText,
              text);
    EXPECT_NE(0, access((root + "/data").c_str(), F_OK)) << "a removal creates nothing";
    EXPECT_EQ("off\n", Read(root + "/config/sonaudit/folder-menu"));
    EXPECT_TRUE(menu.MenuRefused());
  }
  ScopedVariable path("PATH", DolphinAlone().c_str());
  DolphinServiceMenu menu;
  std::string text;
  EXPECT_TRUE(ExplorerMenuInstaller::Add(menu, &text));
  EXPECT_FALSE(menu.MenuRefused());
  EXPECT_NE(0, access((root + "/config/sonaudit/folder-menu").c_str(), F_OK));
  ASSERT_EQ(static_cast<mode_t>(S_IFREG | 0755), ModeOf(ServiceMenuFile()));

  // Dolphin removed since: the menu it left is ours all the same; someone
  // else's file at our name, without our action, stays.
  ScopedVariable noDolphin("PATH", "/nonexistent");
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(menu, &text));
  EXPECT_EQ(std::string("Sonaudit: ") + ExplorerMenuInstaller::kMenuTakenAwayText + "  - Dolphin\n" +
                ExplorerMenuInstaller::kRefusalRecordedText,
            text);
  EXPECT_NE(0, access(ServiceMenuFile().c_str(), F_OK));
  const std::string theirs = "[Desktop Entry]\nType=Service\nActions=theirs;\n\n[Desktop Action theirs]\nExec=theirs %f\n";
  Put(ServiceMenuFile(), theirs, 0755);
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(menu, &text));
  EXPECT_EQ(theirs, Read(ServiceMenuFile()));
}

}  // namespace
