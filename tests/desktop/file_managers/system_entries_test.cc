// The folder-menu entries the package installs for every user, as
// sonaudit-system-menus writes them, below system data folders of the test's
// own (XDG_DATA_DIRS), and what a start at a terminal then writes into the
// user's home: a user's entry only where no entry for every user serves the
// file manager, so that no menu offers Sonaudit twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/scoped_variable.h"
#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "desktop/explorer_menu_installer.h"
#include "desktop/file_managers/dolphin_service_menu.h"
#include "platform/posix/xdg_folders.h"

namespace {

// The real store, run as the program at a path of the test's choosing, its
// notices recorded.
class StoreOfProgram : public DolphinServiceMenu {
 public:
  explicit StoreOfProgram(std::string program) : program(std::move(program)) {}
  bool ProgramPath(std::string* path) override {
    *path = program;
    return true;
  }
  void ShowNotice(const char*, const char* text) override { notices.push_back(text); }

  std::string program;
  std::vector<std::string> notices;
};

bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

class SystemEntriesTest : public testing::Test {
 protected:
  void SetUp() override {
    home = scratch.MakeFolder("home");
    systemData = scratch.Path() + "/usr/share";
    bin = scratch.MakeFolder("bin");
    for (const char* manager : {"dolphin", "nautilus", "caja", "nemo", "thunar", "pcmanfm-qt"}) AddProgram(manager);
    variables.emplace_back(new ScopedVariable("HOME", home.c_str()));
    variables.emplace_back(new ScopedVariable("XDG_DATA_HOME", (home + "/.local/share").c_str()));
    variables.emplace_back(new ScopedVariable("XDG_CONFIG_HOME", (home + "/.config").c_str()));
    variables.emplace_back(new ScopedVariable("XDG_CONFIG_DIRS", (scratch.Path() + "/etc/xdg").c_str()));
    variables.emplace_back(
        new ScopedVariable("XDG_DATA_DIRS", (scratch.Path() + "/usr/local/share:" + systemData).c_str()));
    variables.emplace_back(new ScopedVariable("PATH", bin.c_str()));
  }

  void AddProgram(const std::string& name) {
    WriteWholeFile(bin + "/" + name, "#!/bin/sh\n");
    ::chmod((bin + "/" + name).c_str(), 0755);
  }

  // The package's entries for the program at its installed path.
  void InstallPackageEntries(const std::string& program) {
    const std::string command = std::string(SONAUDIT_SYSTEM_MENUS) + " '" + program + "' '" + systemData + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  std::string UserFile(const char* relative) const { return home + "/" + relative; }

  ScratchFolder scratch;
  std::string home, systemData, bin;
  std::vector<std::unique_ptr<ScopedVariable>> variables;
};

const char kDolphin[] = ".local/share/kio/servicemenus/sonaudit.desktop";
const char kNemo[] = ".local/share/nemo/actions/sonaudit.nemo_action";
const char kAction[] = ".local/share/file-manager/actions/sonaudit.desktop";
const char kNautilus[] = ".local/share/nautilus/scripts/Sonaudit";
const char kCajaScript[] = ".config/caja/scripts/Sonaudit";
const char kThunar[] = ".config/Thunar/uca.xml";

// A start of the packaged program writes nothing where the package's entry
// serves (Dolphin, Nemo, PCManFM-Qt, and Caja with caja-actions), and the
// user's own entry everywhere else.
TEST_F(SystemEntriesTest, ThePackagedProgramWritesOnlyWhereNoEntryForEveryUserServes) {
  const std::string program = "/usr/bin/sonaudit";
  InstallPackageEntries(program);
  for (const bool cajaActions : {false, true}) {
    SCOPED_TRACE(cajaActions ? "with caja-actions" : "without caja-actions");
    if (cajaActions) AddProgram("caja-actions-run");
    StoreOfProgram store(program);
    ExplorerMenuInstaller::Install(store);
    for (const char* served : {kDolphin, kNemo, kAction}) EXPECT_FALSE(Exists(UserFile(served))) << served;
    for (const char* own : {kNautilus, kThunar}) EXPECT_TRUE(Exists(UserFile(own))) << own;
    EXPECT_EQ(!cajaActions, Exists(UserFile(kCajaScript)));
    ::unlink(UserFile(kCajaScript).c_str());
  }
}

// A copy elsewhere (a build of one's own beside the package) gets Dolphin's
// entry in the home, which hides the package's; Nemo would show a second
// item and PCManFM-Qt would hide the user's, so neither is written.
TEST_F(SystemEntriesTest, AnotherCopyGetsOnlyTheEntryThatTakesThePackagesPlace) {
  InstallPackageEntries("/usr/bin/sonaudit");
  StoreOfProgram store("/home/ann/build/sonaudit");
  ExplorerMenuInstaller::Install(store);
  ASSERT_TRUE(Exists(UserFile(kDolphin)));
  EXPECT_NE(std::string::npos, ReadWholeFile(UserFile(kDolphin)).find(" \"/home/ann/build/sonaudit\" %F"));
  EXPECT_FALSE(Exists(UserFile(kNemo)));
  EXPECT_FALSE(Exists(UserFile(kAction)));
}

// Entries a start wrote before the package was installed go at the next
// start, which says so: beside the package's they would show twice (Nemo)
// or hide it (Dolphin). A file of the user's own at Dolphin's name, which
// hides the package's menu on purpose, stays.
TEST_F(SystemEntriesTest, OurEntriesFromBeforeThePackageGoAndTheUsersOwnStays) {
  const std::string program = "/usr/bin/sonaudit";
  {
    StoreOfProgram before(program);
    ExplorerMenuInstaller::Install(before);
  }
  for (const char* written : {kDolphin, kNemo, kAction}) ASSERT_TRUE(Exists(UserFile(written))) << written;
  InstallPackageEntries(program);

  StoreOfProgram store(program);
  ExplorerMenuInstaller::Install(store);
  for (const char* gone : {kDolphin, kNemo, kAction}) EXPECT_FALSE(Exists(UserFile(gone))) << gone;
  ASSERT_EQ(1u, store.notices.size());
  EXPECT_EQ(0u, store.notices[0].find(ExplorerMenuInstaller::kSupersededMenusText)) << store.notices[0];
  EXPECT_NE(std::string::npos, store.notices[0].find("  - Dolphin\n  - Nemo\n  - PCManFM-Qt\n")) << store.notices[0];

  WriteWholeFile(UserFile(kDolphin), "");
  ExplorerMenuInstaller::Install(store);
  EXPECT_TRUE(Exists(UserFile(kDolphin)));
  EXPECT_EQ(1u, store.notices.size());
}

// --remove-menu removes the user's entries only and names each entry for
// every user with the way to hide it.
TEST_F(SystemEntriesTest, RemoveMenuNamesThePackagesEntriesAndLeavesThem) {
  const std::string program = "/usr/bin/sonaudit";
  InstallPackageEntries(program);
  StoreOfProgram store(program);
  ExplorerMenuInstaller::Install(store);
  std::string text;
  EXPECT_TRUE(ExplorerMenuInstaller::Remove(store, &text));
  EXPECT_FALSE(Exists(UserFile(kNautilus)));
  for (const char* installed : {"kio/servicemenus/sonaudit.desktop", "nemo/actions/sonaudit.nemo_action",
                                "file-manager/actions/sonaudit.desktop"})
    EXPECT_TRUE(Exists(systemData + "/" + installed)) << installed;
  const std::string expected =
      std::string(ExplorerMenuInstaller::kSystemMenusText) + "  - Dolphin: " + systemData +
      "/kio/servicemenus/sonaudit.desktop\n      (to hide it: an empty file of that name in " + home +
      "/.local/share/kio/servicemenus)\n"
      "  - Nemo: " +
      systemData +
      "/nemo/actions/sonaudit.nemo_action\n"
      "      (to hide it: Nemo's Edit -> Plugins, untick 'Sonaudit' under Actions)\n"
      "  - PCManFM-Qt: " +
      systemData + "/file-manager/actions/sonaudit.desktop\n      (" +
      "it can't be hidden for one user: the package's action hides a user's own)\n";
  EXPECT_NE(std::string::npos, text.find(expected)) << text;
}

// The package's files are the very text a start writes for the same path,
// so that a home holding one of ours from before is told apart byte for byte.
TEST_F(SystemEntriesTest, ThePackagesEntriesAreWhatAStartWritesForTheSamePath) {
  const std::string program = "/usr/bin/sonaudit";
  ScopedVariable noPackage("XDG_DATA_DIRS", (scratch.Path() + "/nothing").c_str());
  StoreOfProgram store(program);
  ExplorerMenuInstaller::Install(store);
  InstallPackageEntries(program);
  for (const char* name : {"kio/servicemenus/sonaudit.desktop", "nemo/actions/sonaudit.nemo_action",
                           "file-manager/actions/sonaudit.desktop"})
    EXPECT_EQ(ReadWholeFile(home + "/.local/share/" + name), ReadWholeFile(systemData + "/" + name)) << name;
}

TEST(SystemDataFolders, FollowTheBaseDirectoryRules) {
  struct Case {
    const char* dataDirs;  // nullptr: unset
    std::vector<std::string> folders;
  } cases[] = {
      {nullptr, {"/usr/local/share", "/usr/share"}},
      {"", {"/usr/local/share", "/usr/share"}},
      {"relative:also/relative", {"/usr/local/share", "/usr/share"}},  // ignored, as the rules say
      {"/a::relative:/b", {"/a", "/b"}},
  };
  for (const Case& c : cases) {
    ScopedVariable dataDirs("XDG_DATA_DIRS", c.dataDirs);
    EXPECT_EQ(c.folders, SystemDataFolders()) << (c.dataDirs ? c.dataDirs : "(unset)");
  }
}

}  // namespace
