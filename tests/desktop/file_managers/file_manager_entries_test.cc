// The entries of the file managers, each run the way its file manager runs
// it (run_like_file_manager.py beside this file, with GLib's own readers and
// launcher), with a recording stand-in terminal on the PATH and no
// x-terminal-emulator: the program must receive exactly the folder clicked,
// whatever characters the program's path and the folder's name hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/scoped_variable.h"
#include "common/scratch_folder.h"
#include "common/tree_snapshot.h"
#include "common/wavpack_fixture.h"
#include "desktop/explorer_menu_installer.h"
#include "desktop/file_managers/dolphin_service_menu.h"
#include "desktop/file_managers/file_manager_action_entry.h"
#include "desktop/file_managers/nemo_action_entry.h"
#include "desktop/file_managers/script_menu_entry.h"
#include "desktop/file_managers/thunar_action_entry.h"
#include "platform/posix/xdg_folders.h"
#include "run/menu_selection.h"

namespace {

const char kPython[] = "/usr/bin/python3";

enum class Manager { Nautilus, Caja, Nemo, Thunar, PcmanfmQt, Dolphin };

struct ManagerCase {
  Manager manager;
  const char* name;  // as the runner knows it
};
const ManagerCase kManagers[] = {
    {Manager::Nautilus, "nautilus"}, {Manager::Caja, "caja"},         {Manager::Nemo, "nemo"},
    {Manager::Thunar, "thunar"},     {Manager::PcmanfmQt, "pcmanfm-qt"}, {Manager::Dolphin, "dolphin"},
};

std::unique_ptr<MenuEntry> EntryOf(Manager manager) {
  switch (manager) {
    case Manager::Nautilus:
      return std::make_unique<ScriptMenuEntry>(
          FileManagerEntry::Kind{"nautilus", "N", FileManagerEntry::Base::Data, "nautilus/scripts", nullptr, 0, "N",
                                 nullptr},
          "NAUTILUS");
    case Manager::Caja:
      return std::make_unique<ScriptMenuEntry>(
          FileManagerEntry::Kind{"caja", "C", FileManagerEntry::Base::Config, "caja/scripts", nullptr, 0, "C", nullptr},
          "CAJA");
    case Manager::Nemo:
      return std::make_unique<NemoActionEntry>("nemo", "M", "M");
    case Manager::Thunar:
      return std::make_unique<ThunarActionEntry>("thunar", "T", "T");
    case Manager::PcmanfmQt:
      return std::make_unique<FileManagerActionEntry>("pcmanfm-qt", "P", "P");
    case Manager::Dolphin:
      return std::make_unique<DolphinServiceMenu>();
  }
  return nullptr;
}

// Where each entry's file lies below the data and settings folders.
std::string EntryFile(Manager manager, const std::string& data, const std::string& config) {
  switch (manager) {
    case Manager::Nautilus: return data + "/nautilus/scripts/Sonaudit";
    case Manager::Caja: return config + "/caja/scripts/Sonaudit";
    case Manager::Nemo: return data + "/nemo/actions/sonaudit.nemo_action";
    case Manager::Thunar: return config + "/Thunar/uca.xml";
    case Manager::PcmanfmQt: return data + "/file-manager/actions/sonaudit.desktop";
    case Manager::Dolphin: return data + "/kio/servicemenus/sonaudit.desktop";
  }
  return "";
}

// A stand-in program that records its path and arguments.
const char kRecorder[] = "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$SONAUDIT_RECORD\"\n";

bool HasGLibForPython() {
  const std::string command = std::string(kPython) +
                              " -c 'import gi; gi.require_version(\"GLib\", \"2.0\"); gi.require_version(\"Gio\", \"2.0\")' "
                              "2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Program paths, after a folder of the test's choosing, that try to end the
// quoted argument, start a second one, expand something or run something.
const char* const kProgramTails[] = {
    "/sonaudit",
    "/My Programs/sonaudit",
    "/\"quoted\"/sonaudit",
    "/'single' quotes/it's",
    "/\" %f \"/sonaudit",
    "/$HOME/${PATH}/sonaudit",
    "/$(touch pwned)/sonaudit",
    "/`touch pwned`/sonaudit",
    "/back\\slash/sonaudit",
    "/\\s\\n\\t\\\\/sonaudit",
    "/\\\"/\\$/\\`/\\'/sonaudit",
    "/trailing backslash\\",
    "/100%/sonaudit",
    "/%f %F %u %%/sonaudit",
    "/end%",
    "/a;b&c|d>e<f/sonaudit",
    "/*?#~()[]{}!=/sonaudit",
    "/ -e rm -rf/sonaudit",
    "/<angle>/&amp;/sonaudit",
    "/M\xC3\xBCsik \xE2\x99\xAB \xF0\x9F\x8E\xB5/sonaudit",
    "/new\nline/sonaudit",
    "/latin1 M\xFCsik/sonaudit",
};
// Folder names the file manager puts in place of its field code.
const char* const kFolderNames[] = {
    "Album",
    "Two words",
    "It's \"Quoted\"",
    "$HOME ${PATH} $(id) `id`",
    "100% %f %F %u %% %",
    "back\\slash \\n \\",
    "new\nline",
    "-e",
    "M\xC3\xBCsik \xE2\x99\xAB",
    "a;b&c|d>e<f *?#~",
};

// Whether the entry's file can carry the path; a path it cannot carry
// registers nothing for that file manager. A script carries every byte; a
// key file or XML text no line break and no bytes that are not UTF-8; Nemo
// no '%', for want of an escape all its versions read alike.
bool Carries(Manager manager, const std::string& path) {
  if (manager == Manager::Nautilus || manager == Manager::Caja) return true;
  if (path.find('\n') != std::string::npos || path.find('\xFC') != std::string::npos) return false;
  return manager != Manager::Nemo || path.find('%') == std::string::npos;
}

// Nautilus and Caja put each name selected in single quotes on the command
// line that GLib expands: a '%' before a closing quote (a name that ends in
// '%', or holds "%'") takes the quote away, the line no longer parses, and
// the file manager starts no script at all, ours or any other.
bool ScriptNeverStarts(const std::string& manager, const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  return (manager == "nautilus" || manager == "caja") &&
         (name.back() == '%' || name.find("%'") != std::string::npos);
}

// Nemo and PCManFM-Qt pass the selection as URIs after --from-menu: in the
// trash a folder has no path.
bool PassesUris(const std::string& manager) { return manager == "nemo" || manager == "pcmanfm-qt"; }

// The arguments a run recorded, one after another.
std::vector<std::string> RecordedArguments(const std::string& record) {
  std::vector<std::string> arguments;
  const std::string text = ReadWholeFile(record);
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\0', start);
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// The program, --from-menu and one URI, as recorded when they are so.
std::string AsPassed(const std::string& record, const std::string& program) {
  const std::vector<std::string> arguments = RecordedArguments(record);
  if (arguments.size() != 3 || arguments[0] != program || arguments[1] != "--from-menu") return "not so";
  return program + '\0' + "--from-menu" + '\0' + arguments[2] + '\0';
}

// The path the program takes from the URI it was given.
std::string SelectedPath(const std::string& record) {
  const std::vector<std::string> arguments = RecordedArguments(record);
  const MenuSelection selection = ReadMenuSelection({arguments.back()});
  return selection.paths.size() == 1 ? selection.paths[0] : "refused: " + arguments.back();
}

class FileManagerEntriesTest : public testing::Test {
 protected:
  void SetUp() override {
    bin = scratch.MakeFolder("bin");
    // The stand-in terminal records how it was called, then runs the rest as
    // xterm does, keeping what it shows. It is the only program on the PATH.
    WriteWholeFile(bin + "/xterm",
                   "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$SONAUDIT_RECORD.terminal\"\n"
                   "[ \"$1\" = -e ] && shift\nexec \"$@\" > \"$SONAUDIT_RECORD.shown\" 2>&1\n");
    chmod((bin + "/xterm").c_str(), 0755);
  }

  // Writes the entry for program below a fresh data and settings folder in
  // home and returns its file; empty when the entry refused the path.
  static std::string WriteEntry(Manager manager, const std::string& program, const std::string& home) {
    ScopedVariable homeSetting("HOME", home.c_str());
    ScopedVariable data("XDG_DATA_HOME", (home + "/data").c_str());
    ScopedVariable config("XDG_CONFIG_HOME", (home + "/config").c_str());
    ScopedVariable systemConfig("XDG_CONFIG_DIRS", (home + "/etc").c_str());
    std::unique_ptr<MenuEntry> entry = EntryOf(manager);
    std::string command;
    if (!entry->Open()) return "";
    const bool carried = entry->CommandFor(program.c_str(), &command);
    const bool written = carried && entry->WriteCommand(command.c_str());
    entry->Close();
    return written ? EntryFile(manager, home + "/data", home + "/config") : "";
  }

  struct Job {
    std::string manager, entry, clicked, path, record;
  };
  // Runs the entries as their file managers do, from workingFolder, with the
  // stand-in terminal alone on the PATH.
  void RunJobs(const std::vector<Job>& jobs, const std::string& workingFolder) {
    std::string input;
    for (const Job& job : jobs) {
      for (const std::string* field : {&job.manager, &job.entry, &job.clicked, &job.path, &job.record})
        input += *field + '\0';
    }
    const std::string jobsFile = scratch.Path() + "/jobs.list";
    WriteWholeFile(jobsFile, input);
    const std::string run = "cd '" + workingFolder + "' && PATH='" + bin + "' " + kPython + " " +
                            SONAUDIT_TEST_SOURCES + "/desktop/file_managers/run_like_file_manager.py < '" + jobsFile + "' > /dev/null";
    ASSERT_EQ(0, std::system(run.c_str()));
  }

  ScratchFolder scratch;
  std::string bin;
};

TEST_F(FileManagerEntriesTest, EachEntryRunsTheProgramOnTheFolderClicked) {
  if (!HasGLibForPython()) GTEST_SKIP() << "python3-gi with GLib's introspection data is not installed";
  std::vector<Job> jobs;
  std::vector<std::string> jobPrograms;
  const size_t programs = sizeof kProgramTails / sizeof *kProgramTails;
  const size_t folders = sizeof kFolderNames / sizeof *kFolderNames;
  int number = 0;
  for (const ManagerCase& m : kManagers) {
    // Every program path with a folder name in turn, then every folder name
    // with the plain program.
    for (size_t i = 0; i < programs + folders; ++i) {
      const std::string job = scratch.MakeFolder("jobs/" + std::to_string(++number));
      const std::string program = i < programs ? job + "/p" + kProgramTails[i] : job + "/p/sonaudit";
      const std::string folderName = kFolderNames[i < programs ? i % folders : i - programs];
      scratch.MakeFolder(program.substr(scratch.Path().size() + 1, program.rfind('/') - scratch.Path().size() - 1));
      WriteWholeFile(program, kRecorder);
      chmod(program.c_str(), 0755);
      const std::string folder = scratch.MakeFolder("jobs/" + std::to_string(number) + "/music/" + folderName);

      const std::string entry = WriteEntry(m.manager, program, job);
      EXPECT_EQ(Carries(m.manager, program), !entry.empty()) << m.name << ": " << program;
      if (!entry.empty()) {
        jobs.push_back({m.name, entry, "selected", folder, job + "/record"});
        jobPrograms.push_back(program);
      }
    }
  }
  RunJobs(jobs, scratch.Path());

  for (size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    if (ScriptNeverStarts(job.manager, job.path)) {
      EXPECT_NE(0, access(job.record.c_str(), F_OK)) << job.manager << ": " << job.path;
      continue;
    }
    std::string expected = jobPrograms[i] + '\0' + job.path + '\0';
    if (PassesUris(job.manager)) expected = AsPassed(job.record, jobPrograms[i]);
    EXPECT_EQ(expected, ReadWholeFile(job.record)) << job.manager << ": " << jobPrograms[i] << " on " << job.path;
    if (PassesUris(job.manager)) {
      EXPECT_EQ(job.path, SelectedPath(job.record)) << job.manager << ": " << job.path;
    }
    EXPECT_EQ("-e" + std::string(1, '\0') + expected, ReadWholeFile(job.record + ".terminal")) << job.manager;
  }
  EXPECT_GT(jobs.size(), 150u);
}

// Several items selected go to one run, in the order selected: one log,
// one report, one terminal, never one run per item.
TEST_F(FileManagerEntriesTest, EveryItemSelectedGoesToOneRun) {
  if (!HasGLibForPython()) GTEST_SKIP() << "python3-gi with GLib's introspection data is not installed";
  std::vector<Job> jobs;
  std::vector<std::vector<std::string>> selections;
  int number = 0;
  for (const ManagerCase& m : kManagers) {
    const std::string job = scratch.MakeFolder("several/" + std::to_string(++number));
    const std::string program = job + "/sonaudit";
    WriteWholeFile(program, kRecorder);
    chmod(program.c_str(), 0755);
    const std::vector<std::string> selected = {scratch.MakeFolder("several/" + std::to_string(number) + "/music/CD 2"),
                                               scratch.MakeFolder("several/" + std::to_string(number) + "/music/CD 1")};
    const std::string entry = WriteEntry(m.manager, program, job);
    ASSERT_NE("", entry) << m.name;
    jobs.push_back({m.name, entry, "selected", selected[0] + '\x1f' + selected[1], job + "/record"});
    selections.push_back(selected);
  }
  RunJobs(jobs, scratch.Path());

  for (size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    const std::string program = job.record.substr(0, job.record.rfind('/')) + "/sonaudit";
    if (PassesUris(job.manager)) {
      // The program, --from-menu and the URIs, which it reads as the paths.
      std::vector<std::string> arguments = RecordedArguments(job.record);
      ASSERT_EQ(4u, arguments.size()) << job.manager;
      EXPECT_EQ(program, arguments[0]) << job.manager;
      EXPECT_EQ("--from-menu", arguments[1]) << job.manager;
      EXPECT_EQ(selections[i], ReadMenuSelection({arguments[2], arguments[3]}).paths) << job.manager;
      continue;
    }
    const std::string expected = program + '\0' + selections[i][0] + '\0' + selections[i][1] + '\0';
    EXPECT_EQ(expected, ReadWholeFile(job.record)) << job.manager;
    EXPECT_EQ("-e" + std::string(1, '\0') + expected, ReadWholeFile(job.record + ".terminal")) << job.manager;
  }
}

// Nautilus and Caja launch their scripts through GLib's command-line app
// info, which expands field codes in the names selected: the script must
// check what was clicked, and only what is on this computer.
TEST_F(FileManagerEntriesTest, ScriptsCheckWhatWasClickedWhateverFieldCodesItsNameHolds) {
  if (!HasGLibForPython()) GTEST_SKIP() << "python3-gi with GLib's introspection data is not installed";
  // The file managers' own working folder, with a Music folder that the
  // trash's "Music" must not be taken for.
  const std::string fileManagerHome = scratch.MakeFolder("fm-home");
  scratch.MakeFolder("fm-home/Music");
  struct Case {
    const char* what;
    const char* clicked;  // as the runner knows it
    std::string name;     // below the music folder; for the trash, the name in it
    bool checked;         // else the user is told it cannot be
  } cases[] = {
      {"a doubled percent", "selected", "50%% Off", true},
      {"a percent and a space", "selected", "100% Pure % Jazz", true},
      {"a field code", "selected", "100% Jazz %F", true},
      {"field codes of every kind", "selected", "%f %u %U %i %c %k %% %", true},
      {"a line break", "selected", "Line\nBreak %%", true},
      {"a file", "selected", "50%% Off/01 %f.wv", true},
      {"the background of a folder", "background", "Back %% Ground %F", true},
      {"a folder in the trash", "trash", "Music", false},
      {"the trash's background", "trash", "", false},
  };
  const ManagerCase scripts[] = {kManagers[0], kManagers[1]};
  std::vector<Job> jobs;
  std::vector<const Case*> jobCases;
  int number = 0;
  for (const ManagerCase& m : scripts) {
    for (const Case& c : cases) {
      const std::string job = scratch.MakeFolder("scripts/" + std::to_string(++number));
      const std::string program = job + "/sonaudit";
      WriteWholeFile(program, kRecorder);
      chmod(program.c_str(), 0755);
      const std::string entry = WriteEntry(m.manager, program, job);
      ASSERT_NE("", entry) << m.name;
      std::string path = job + "/music/" + c.name;
      if (std::string(c.clicked) == "trash") {
        path = "/" + c.name;
      } else if (c.name.find(".wv") != std::string::npos) {
        scratch.MakeFolder(path.substr(scratch.Path().size() + 1, path.rfind('/') - scratch.Path().size() - 1));
        WriteWholeFile(path, "wvpk");
      } else {
        scratch.MakeFolder(path.substr(scratch.Path().size() + 1));
      }
      jobs.push_back({m.name, entry, c.clicked, path, job + "/record"});
      jobCases.push_back(&c);
    }
  }
  RunJobs(jobs, fileManagerHome);

  for (size_t i = 0; i < jobs.size(); ++i) {
    const Job& job = jobs[i];
    const Case& c = *jobCases[i];
    const std::string program = job.record.substr(0, job.record.rfind('/')) + "/sonaudit";
    const std::string terminal = ReadWholeFile(job.record + ".terminal");
    if (c.checked) {
      EXPECT_EQ(program + '\0' + job.path + '\0', ReadWholeFile(job.record)) << job.manager << ": " << c.what;
    } else {
      EXPECT_NE(0, access(job.record.c_str(), F_OK)) << job.manager << ": " << c.what << " checked";
      // Told in a terminal, with the place named.
      EXPECT_NE(std::string::npos, terminal.find(ScriptMenuEntry::kElsewhereText)) << job.manager << ": " << c.what;
      EXPECT_NE(std::string::npos, terminal.find("trash:///" + c.name + "\n")) << job.manager << ": " << c.what;
    }
  }
}

// In the trash a folder has no path: Nemo would pass an empty one, and
// PCManFM-Qt its trash:/// URI, which the program took for a relative path
// (and checked a folder of that name in the working folder). Both pass URIs
// now; the program, run as each file manager runs its entry on a folder in
// the trash and on the trash's background, checks nothing and says why.
TEST_F(FileManagerEntriesTest, NemoAndPcmanfmQtEntriesRefuseWhatIsNotOnThisComputer) {
  if (!HasGLibForPython()) GTEST_SKIP() << "python3-gi with GLib's introspection data is not installed";
  // The file managers' working folder holds a folder named like the trash's
  // URI, with a file in it, that must not be checked.
  const std::string fileManagerHome = scratch.MakeFolder("fm-home");
  scratch.MakeFolder("fm-home/trash:/Music");
  WriteWholeFile(fileManagerHome + "/trash:/Music/a.wv", "wvpk");
  std::vector<Job> jobs;
  int number = 0;
  for (const ManagerCase& m : {kManagers[2], kManagers[4]}) {
    for (const char* clicked : {"/Music", "/"}) {
      const std::string job = scratch.MakeFolder("trash/" + std::to_string(++number));
      const std::string entry = WriteEntry(m.manager, SONAUDIT_PROGRAM, job);
      ASSERT_NE("", entry) << m.name;
      jobs.push_back({m.name, entry, "trash", clicked, job + "/record"});
    }
  }
  RunJobs(jobs, fileManagerHome);

  for (const Job& job : jobs) {
    const std::string shown = ReadWholeFile(job.record + ".shown");
    const std::string uri = "trash://" + job.path;
    EXPECT_NE(std::string::npos,
              shown.find(" Sonaudit can only check folders and files on this computer, not:\n   " + uri + "\n"))
        << job.manager << " on " << uri << ":\n" << shown;
    EXPECT_EQ(std::string::npos, shown.find("Locating")) << job.manager << " on " << uri << ":\n" << shown;
    EXPECT_EQ(std::string::npos, shown.find("Checking")) << job.manager << " on " << uri << ":\n" << shown;
  }
  EXPECT_EQ(std::vector<std::string>{"a.wv"}, ScratchFolder::NamesIn(fileManagerHome + "/trash:/Music"));
}

// Nautilus and Caja build the script's own path into the command line that
// GLib expands too: from a scripts folder whose path holds a '%' nothing
// would run, so no script is promised there.
TEST_F(FileManagerEntriesTest, NoScriptBelowAHomeWhosePathHoldsAPercent) {
  for (const char* home : {"home 100%", "home %f", "home %%"}) {
    const std::string folder = scratch.MakeFolder(home);
    for (const ManagerCase& m : kManagers) {
      const bool script = m.manager == Manager::Nautilus || m.manager == Manager::Caja;
      EXPECT_EQ(script, WriteEntry(m.manager, "/opt/sonaudit", folder).empty()) << m.name << " in " << home;
    }
  }
}

// Root run with a user's HOME (sudo -E): what it made there would be root's,
// which the user could not remove. No entry is written, none announced; asked
// for with --add-menu or --remove-menu, nothing is written either (no entry,
// no setting), and the answer says so.
TEST_F(FileManagerEntriesTest, RootWritesNothingIntoAHomeOwnedByAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the home to another user";
  const std::string home = scratch.MakeFolder("user-home");
  ASSERT_EQ(0, chown(home.c_str(), 65534, 65534));
  for (const char* program : {"dolphin", "nautilus", "caja", "nemo", "thunar", "pcmanfm-qt"}) {
    WriteWholeFile(bin + "/" + program, "#!/bin/sh\n");
    chmod((bin + "/" + program).c_str(), 0755);
  }
  ScopedVariable path("PATH", bin.c_str());
  ScopedVariable homeSetting("HOME", home.c_str());
  ScopedVariable data("XDG_DATA_HOME", nullptr);
  ScopedVariable config("XDG_CONFIG_HOME", nullptr);
  DolphinServiceMenu menu;
  testing::internal::CaptureStderr();
  ExplorerMenuInstaller::Install(menu);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_TRUE(ScratchFolder::NamesIn(home).empty());
  std::string text;
  EXPECT_FALSE(ExplorerMenuInstaller::Add(menu, &text));
  EXPECT_EQ(0u, text.find(std::string("Sonaudit: ") + ExplorerMenuInstaller::kNotOpenedMenusText + "  - Dolphin\n"))
      << text;
  EXPECT_FALSE(ExplorerMenuInstaller::Remove(menu, &text));
  EXPECT_NE(std::string::npos, text.find("I couldn't record your wish in " + home + "/.config/sonaudit/folder-menu"))
      << text;
  EXPECT_TRUE(ScratchFolder::NamesIn(home).empty());

  // Given back to root, the same home gets every entry.
  ASSERT_EQ(0, chown(home.c_str(), 0, 0));
  testing::internal::CaptureStderr();
  ExplorerMenuInstaller::Install(menu);
  const std::string told = testing::internal::GetCapturedStderr();
  for (const char* named : {"Dolphin", "Nautilus", "Caja", "Nemo", "Thunar", "PCManFM-Qt"})
    EXPECT_NE(std::string::npos, told.find(named)) << named;
}

TEST_F(FileManagerEntriesTest, TheFoldersFollowTheBaseDirectoryRules) {
  const std::string home = scratch.Path() + "/home";
  struct Case {
    const char* configHome;  // nullptr: unset
    const char* configDirs;
    std::string userFolder;
    std::vector<std::string> systemFolders;
  } cases[] = {
      {nullptr, nullptr, home + "/.config", {"/etc/xdg"}},
      {"", "", home + "/.config", {"/etc/xdg"}},
      {"relative/config", "relative:also/relative", home + "/.config", {"/etc/xdg"}},  // ignored, as the rules say
      {"/my/config", "/a::relative:/b", "/my/config", {"/a", "/b"}},
  };
  ScopedVariable homeSetting("HOME", home.c_str());
  for (const Case& c : cases) {
    ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    ScopedVariable configDirs("XDG_CONFIG_DIRS", c.configDirs);
    EXPECT_EQ(c.userFolder, UserConfigFolder()) << (c.configHome ? c.configHome : "(unset)");
    EXPECT_EQ(c.systemFolders, SystemConfigFolders()) << (c.configDirs ? c.configDirs : "(unset)");
  }
  ScopedVariable noHome("HOME", "relative-home");
  ScopedVariable noConfigHome("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ("", UserConfigFolder());
  EXPECT_FALSE(ThunarActionEntry("thunar", "T", "T").Open());
}

// An entry's folder whose path nears or passes PATH_MAX: the entry is written
// at its whole path or not at all, never at a path cut short.
TEST_F(FileManagerEntriesTest, ADataFolderAroundPathMaxIsUsedWholeOrNotAtAll) {
  const std::string top = scratch.MakeFolder("long");
  const std::string tail = "/nemo/actions/sonaudit.nemo_action";
  for (long length : {PATH_MAX - 200L, PATH_MAX - static_cast<long>(tail.size()) - 1, PATH_MAX - static_cast<long>(tail.size()),
                      PATH_MAX - 1L, PATH_MAX + 0L, PATH_MAX + 1L, PATH_MAX + 300L}) {
    // Folders of 200 characters and one to make up the length.
    std::string data = top + "/" + std::to_string(length);
    while (data.size() + 201 < static_cast<size_t>(length)) data += "/" + std::string(200, 'd');
    if (data.size() + 1 < static_cast<size_t>(length)) data += "/" + std::string(length - data.size() - 1, 'e');
    ASSERT_EQ(static_cast<size_t>(length), data.size());
    const std::map<std::string, std::string> before = SnapshotTree(top);
    ScopedVariable dataHome("XDG_DATA_HOME", data.c_str());

    NemoActionEntry entry("nemo", "M", "M");
    std::string command;
    ASSERT_TRUE(entry.CommandFor("/opt/sonaudit", &command));
    const bool written = entry.Open() && entry.WriteCommand(command.c_str());
    entry.Close();
    std::map<std::string, std::string> after = SnapshotTree(top);
    const std::string file = (data + tail).substr(top.size() + 1);
    // The folder is opened by its path, the file below it by name.
    const size_t folderLength = data.size() + tail.rfind('/');
    EXPECT_EQ(folderLength < static_cast<size_t>(PATH_MAX), written) << length;
    if (written) {
      EXPECT_EQ(command, after[file]) << length;
    }
    // Nothing else: only the folders down to the entry, and the entry.
    for (const auto& item : after) {
      if (before.count(item.first) != 0) continue;
      EXPECT_TRUE(item.first == file || (file.compare(0, item.first.size() + 1, item.first + "/") == 0 &&
                                         item.second == "<folder>"))
          << length << ": " << item.first.substr(0, 80) << "...";
    }
  }
}

// ---- Thunar's uca.xml ---------------------------------------------------------------

const char kUsersActions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- my own actions -->\n"
    "<actions>\n"
    "<action>\n"
    "\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal &amp; Here</name>\n"
    "\t<submenu></submenu>\n"
    "\t<unique-id>1468571234566-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Mine</description>\n"
    "\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n"
    "\t<directories/>\n"
    "</action>\n"
    "</actions>\n";

// The text of every <action> element of a uca.xml, in order, each empty
// element in its short form (<submenu></submenu> is <submenu/> to XML, and
// to Thunar).
std::vector<std::string> Actions(const std::string& file) {
  const std::regex emptyElement("<([A-Za-z][-A-Za-z]*)></\\1>");
  std::vector<std::string> actions;
  for (size_t at = file.find("<action>"); at != std::string::npos; at = file.find("<action>", at + 1)) {
    const std::string action = file.substr(at, file.find("</action>", at) + 9 - at);
    actions.push_back(std::regex_replace(action, emptyElement, "<$1/>"));
  }
  return actions;
}

class ThunarTest : public FileManagerEntriesTest {
 protected:
  void SetUp() override {
    FileManagerEntriesTest::SetUp();
    data.reset(new ScopedVariable("XDG_DATA_HOME", (scratch.Path() + "/data").c_str()));
    config.reset(new ScopedVariable("XDG_CONFIG_HOME", (scratch.Path() + "/config").c_str()));
    systemConfig.reset(new ScopedVariable("XDG_CONFIG_DIRS", (scratch.Path() + "/etc").c_str()));
    file = scratch.MakeFolder("config/Thunar") + "/uca.xml";
  }

  // One start's work for this entry; true when it wrote.
  static bool Refresh(const std::string& program) {
    ThunarActionEntry entry("thunar", "T", "T");
    std::string command;
    std::string stored;
    if (!entry.Open() || !entry.CommandFor(program.c_str(), &command)) return false;
    entry.ReadCommand(&stored);
    const bool written = stored != command && entry.WriteCommand(command.c_str());
    entry.Close();
    return written;
  }

  std::unique_ptr<ScopedVariable> data, config, systemConfig;
  std::string file;
};

TEST_F(ThunarTest, TheUsersActionsStayAsTheyAreAndOursIsAddedOnce) {
  WriteWholeFile(file, kUsersActions);
  ASSERT_TRUE(Refresh("/opt/sonaudit"));
  const std::string written = ReadWholeFile(file);
  const std::vector<std::string> actions = Actions(written);
  ASSERT_EQ(2u, actions.size()) << written;
  EXPECT_EQ(Actions(kUsersActions)[0], actions[0]);
  EXPECT_NE(std::string::npos, actions[1].find("<unique-id>sonaudit-folder-check</unique-id>"));
  EXPECT_EQ(0u, written.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- my own actions -->\n<actions>\n"));

  // The next start finds it current and writes nothing; a moved program
  // replaces our action in its place.
  EXPECT_FALSE(Refresh("/opt/sonaudit"));
  EXPECT_EQ(written, ReadWholeFile(file));
  ASSERT_TRUE(Refresh("/usr/local/bin/sonaudit"));
  const std::vector<std::string> moved = Actions(ReadWholeFile(file));
  ASSERT_EQ(2u, moved.size());
  EXPECT_EQ(actions[0], moved[0]);
  EXPECT_NE(std::string::npos, moved[1].find("'/usr/local/bin/sonaudit' %F</command>"));
}

// Taking the menu away removes our action alone: the user's actions, the
// comment and the declaration stay as they were.
TEST_F(ThunarTest, RemovingOursLeavesTheUsersActionsAsTheyWere) {
  WriteWholeFile(file, kUsersActions);
  ASSERT_TRUE(Refresh("/opt/sonaudit"));
  ThunarActionEntry entry("thunar", "T", "T");
  ASSERT_TRUE(entry.OpenExisting());
  std::string stored;
  ASSERT_TRUE(entry.ReadCommand(&stored));
  EXPECT_TRUE(entry.IsOwnCommand(stored));
  EXPECT_TRUE(entry.RemoveCommand());
  entry.Close();
  const std::string left = ReadWholeFile(file);
  EXPECT_EQ(Actions(kUsersActions), Actions(left)) << left;
  EXPECT_EQ(0u, left.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- my own actions -->\n<actions>\n<action>\n"));
  const std::string end = "</action>\n</actions>\n";  // no empty line where ours stood
  EXPECT_EQ(left.size() - end.size(), left.find(end)) << left;
}

TEST_F(ThunarTest, TheUsersFileKeepsItsPermissions) {
  WriteWholeFile(file, kUsersActions);
  chmod(file.c_str(), 0600);
  ASSERT_TRUE(Refresh("/opt/sonaudit"));
  struct stat status;
  ASSERT_EQ(0, stat(file.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 07777);
  // A new one is readable, as Thunar writes its own.
  unlink(file.c_str());
  ASSERT_TRUE(Refresh("/opt/sonaudit"));
  ASSERT_EQ(0, stat(file.c_str(), &status));
  EXPECT_EQ(0644u, status.st_mode & 07777);
}

TEST_F(ThunarTest, WithoutAFileOfTheUsersTheSystemsIsTheStart) {
  const std::string systemFile = scratch.MakeFolder("etc/Thunar") + "/uca.xml";
  WriteWholeFile(systemFile, kUsersActions);
  ASSERT_TRUE(Refresh("/opt/sonaudit"));
  const std::vector<std::string> actions = Actions(ReadWholeFile(file));
  ASSERT_EQ(2u, actions.size());
  EXPECT_EQ(Actions(kUsersActions)[0], actions[0]);
  EXPECT_EQ(kUsersActions, ReadWholeFile(systemFile));

  // No system file either (or one that does not parse): a list of ours alone.
  for (const char* system : {"", "<actions><action>"}) {
    unlink(file.c_str());
    WriteWholeFile(systemFile, system);
    ASSERT_TRUE(Refresh("/opt/sonaudit"));
    const std::string written = ReadWholeFile(file);
    EXPECT_EQ(1u, Actions(written).size()) << written;
  }
}

TEST_F(ThunarTest, AFileThatIsNotThunarsIsLeftByteForByte) {
  const std::string cases[] = {
      "<actions><action><name>cut short",
      "<?xml version=\"1.0\"?>\n<something-else/>\n",
      "not XML at all \x01\x02",
      std::string(ThunarActionEntry::kLongestFile + 1, ' '),
  };
  for (const std::string& text : cases) {
    WriteWholeFile(file, text);
    EXPECT_FALSE(Refresh("/opt/sonaudit"));
    EXPECT_EQ(text, ReadWholeFile(file));
  }
  // A link (a dotfiles folder, say) is not written through, nor replaced.
  const std::string elsewhere = scratch.Path() + "/dotfiles-uca.xml";
  WriteWholeFile(elsewhere, kUsersActions);
  unlink(file.c_str());
  ASSERT_EQ(0, symlink(elsewhere.c_str(), file.c_str()));
  EXPECT_FALSE(Refresh("/opt/sonaudit"));
  EXPECT_EQ(kUsersActions, ReadWholeFile(elsewhere));
  struct stat status;
  ASSERT_EQ(0, lstat(file.c_str(), &status));
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}  // namespace
