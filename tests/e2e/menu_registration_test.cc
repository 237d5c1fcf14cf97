// The folder menu command: registered by a run a person starts (the terminal
// tests cover that start) and by --add-menu, in the registry of the Wine
// prefix for the Windows build, in the sandbox's home for the Linux build;
// never by a run nobody sat at. Never the real user's registry or home.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "common/tree_snapshot.h"
#include "common/wavpack_fixture.h"
#include "e2e/loopback_ssh_server.h"
#include "e2e/own_mount_namespace.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "e2e/wine_prefix_copy.h"
#include "gtest/gtest.h"

namespace {

// On Linux the notice speaks of the file manager's folder menu.
const char kCreated[] = "I've added 'Sonaudit' to your file manager's folder menu:";
const char kUpdated[] = "I've updated 'Sonaudit' in your file manager's folder menu:";
// Per user: a program without administrator rights may write there, and the
// shell merges it into HKEY_CLASSES_ROOT.
const char kKey[] = "HKCU\\Software\\Classes\\Folder\\shell\\Sonaudit\\command";

std::string TrimmedLine(const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The default value of the command key as `reg query` prints it, e.g.
// "REG_SZ    \"Z:\\...\\sonaudit.exe\" \"%1\"", or "" when there is none.
std::string StoredCommand() {
  const ProgramResult query = RunInWinePrefix({"wine", "reg", "query", kKey});
  const std::string& out = query.out;
  const size_t type = out.find("REG_");
  if (query.exitStatus != 0 || type == std::string::npos) return "";
  return TrimmedLine(out.substr(type, out.find('\n', type) - type));
}

// UTF-16 little-endian text (what `reg export` writes) as UTF-8.
std::string Utf8FromUtf16(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (unit == 0xFEFF) continue;  // the byte-order mark
    if (unit < 0x80) {
      text += static_cast<char>(unit);
    } else if (unit < 0x800) {
      text += static_cast<char>(0xC0 | unit >> 6);
      text += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0x10000) {
      text += static_cast<char>(0xE0 | unit >> 12);
      text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | unit >> 18);
      text += static_cast<char>(0x80 | (unit >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return text;
}

// `reg query` prints through the console's code page, which turns every
// other character into '?'; `reg export` writes the value whole.
std::string ExportedCommandKey(const std::string& exportFile) {
  RunInWinePrefix({"wine", "reg", "export", kKey, PathForProgram(exportFile), "/y"});
  return Utf8FromUtf16(ReadWholeFile(exportFile));
}

// Escaped as a .reg file writes a string: each '\' and '"' after a '\'.
std::string RegFileString(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A copy of the program under test in a new folder (a path of the host),
// as a user would keep it there.
std::string CopyOfProgramIn(const std::string& folder) {
  EXPECT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
  const std::string copy = folder + "/sonaudit.exe";
  WriteWholeFile(copy, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(copy.c_str(), 0755);
  return copy;
}

// Every run of the program under test registers the same command, so the
// cases that change the value run in this one test, one after the other, in
// a registry of its own that the tests running beside it do not write. A run
// that nobody sat at (here: input from /dev/null) writes nothing; --add-menu
// writes, and --remove-menu takes the command away, for good, until
// --add-menu.
TEST(MenuRegistration, WindowsWritesTheRegistryOnlyWhenTheCommandChanged) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const PrivateWinePrefix prefix(sandbox.Root() + "/wineprefix");
  const std::string expected =
      "REG_SZ    \"" + PathForProgram(ProgramUnderTest().command.back()) + "\" \"%1\"";

  RunInWinePrefix({"wine", "reg", "delete", "HKCU\\Software\\Classes\\Folder\\shell\\Sonaudit", "/f"});
  const ProgramResult unattended = sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(unattended.exitStatus, kNothingCheckedStatus);
  EXPECT_EQ("", unattended.err);
  EXPECT_EQ(StoredCommand(), "");
  const ProgramResult added = sandbox.Run({"--add-menu"});
  EXPECT_EQ(0, added.exitStatus) << added.out << added.err;
  EXPECT_EQ(0u, added.out.find("Sonaudit: I've created an Explorer shell extension for you.")) << added.out;
  EXPECT_EQ(StoredCommand(), expected);

  // Another place, or a value of another type holding the same text: rewritten as REG_SZ.
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\old\\sonaudit.exe\" \"%1\"", "/f"});
  sandbox.Run({"--add-menu"});
  EXPECT_EQ(StoredCommand(), expected);
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_EXPAND_SZ", "/d", expected.substr(10), "/f"});
  sandbox.Run({"--add-menu"});
  EXPECT_EQ(StoredCommand(), expected);

  // Taken away: the command and its menu item go, the wish is kept.
  const ProgramResult removed = sandbox.Run({"--remove-menu"});
  EXPECT_EQ(0, removed.exitStatus) << removed.out << removed.err;
  EXPECT_EQ("Sonaudit: I've removed 'Sonaudit' from the folder menu of:\n  - Explorer\n"
            "No start of the program adds it again until you run 'sonaudit --add-menu'.\n",
            removed.out);
  EXPECT_EQ(StoredCommand(), "");
  EXPECT_NE(RunInWinePrefix({"wine", "reg", "query", "HKCU\\Software\\Sonaudit\\FolderMenu"}).out.find("off"),
            std::string::npos);
  sandbox.Run({"--add-menu"});
  EXPECT_EQ(StoredCommand(), expected);
  EXPECT_NE(0, RunInWinePrefix({"wine", "reg", "query", "HKCU\\Software\\Sonaudit"}).exitStatus);

  // A copy in a folder named in other scripts registers a command that names
  // it whole: the ANSI code page would have turned those letters into '?',
  // and the menu would start nothing.
  const std::string copy = CopyOfProgramIn(sandbox.Root() + "/Programme — プログラム 🎵");
  const std::string wanted = "@=\"" + RegFileString("\"" + PathForProgram(copy) + "\" \"%1\"") + "\"";
  const ProgramResult result = RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({"--add-menu"})));
  EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
  const std::string exported = ExportedCommandKey(sandbox.Root() + "/command.reg");
  EXPECT_NE(exported.find(wanted), std::string::npos) << exported;
}

// Whether `reg query` finds a key, or a value of it.
bool RegistryHolds(const std::vector<std::string>& query) {
  std::vector<std::string> command = {"wine", "reg", "query"};
  command.insert(command.end(), query.begin(), query.end());
  return RunInWinePrefix(command).exitStatus == 0;
}

// --add-menu clears the wish by taking its value "off" away, not the keys
// that hold it: a key below FolderMenu made it fail for ever (the key could
// not be deleted), and any other value beside it went with the program's
// key. Those stay; the keys go only once they are empty. In a registry of
// its own, as the other cases that change the menu.
TEST(MenuRegistration, WindowsAddMenuTakesTheWishAwayAndLeavesTheRest) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const PrivateWinePrefix prefix(sandbox.Root() + "/wineprefix");
  const std::string settings = "HKCU\\Software\\Sonaudit";
  const std::string setting = settings + "\\FolderMenu";
  ASSERT_EQ(0, RunInWinePrefix({"wine", "reg", "add", setting, "/ve", "/t", "REG_SZ", "/d", "off", "/f"}).exitStatus);
  ASSERT_EQ(0, RunInWinePrefix({"wine", "reg", "add", setting + "\\Someone", "/f"}).exitStatus);
  ASSERT_EQ(0, RunInWinePrefix({"wine", "reg", "add", settings, "/v", "Kept", "/t", "REG_SZ", "/d", "kept", "/f"}).exitStatus);

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const ProgramResult added = sandbox.Run({"--add-menu"});
    EXPECT_EQ(0, added.exitStatus) << added.out << added.err;
    EXPECT_EQ("REG_SZ    \"" + PathForProgram(ProgramUnderTest().command.back()) + "\" \"%1\"", StoredCommand());
    EXPECT_EQ(std::string::npos, RunInWinePrefix({"wine", "reg", "query", setting, "/ve"}).out.find("off"));
    EXPECT_TRUE(RegistryHolds({setting + "\\Someone"}));
    EXPECT_TRUE(RegistryHolds({settings, "/v", "Kept"}));
  }

  // Emptied of everything else, the keys go with the wish.
  RunInWinePrefix({"wine", "reg", "delete", setting + "\\Someone", "/f"});
  RunInWinePrefix({"wine", "reg", "delete", settings, "/v", "Kept", "/f"});
  EXPECT_EQ(0, sandbox.Run({"--remove-menu"}).exitStatus);
  EXPECT_TRUE(RegistryHolds({setting}));
  const ProgramResult added = sandbox.Run({"--add-menu"});
  EXPECT_EQ(0, added.exitStatus) << added.out << added.err;
  EXPECT_FALSE(RegistryHolds({settings}));
}

// Windows names one file by paths that differ in letter case alone (a start
// typed as "C:\TOOLS\SONAUDIT.EXE"): a command that names the program so is
// up to date, not rewritten with the "updated" box at every such start. In
// every script: é and É are one letter to the file system.
TEST(MenuRegistration, WindowsTakesAPathInOtherLettersForTheSameProgram) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const PrivateWinePrefix prefix(sandbox.Root() + "/wineprefix");
  const std::string copy = CopyOfProgramIn(sandbox.Root() + "/Programme é");
  std::string otherLetters = PathForProgram(copy);
  for (char& c : otherLetters)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string e = "é";
  otherLetters.replace(otherLetters.find(e), e.size(), "É");
  const std::string stored = "\"" + otherLetters + "\" \"%1\"";
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", stored, "/f"});
  const std::string before = ExportedCommandKey(sandbox.Root() + "/before.reg");
  ASSERT_NE(std::string::npos, before.find(RegFileString(stored))) << before;

  const ProgramResult result = RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({"--add-menu"})));
  EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
  EXPECT_EQ("Sonaudit: 'Sonaudit' is in the folder menu already, up to date.", TrimmedLine(result.out));
  EXPECT_EQ(before, ExportedCommandKey(sandbox.Root() + "/after.reg"));

  // Another folder is another program: rewritten.
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\PROGRAMME\\SONAUDIT.EXE\" \"%1\"", "/f"});
  const ProgramResult moved = RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({"--add-menu"})));
  EXPECT_EQ(0u, moved.out.find("Sonaudit: I've updated the Explorer shell extension.")) << moved.out;
}

// A copy in a folder whose path holds a '%' cannot be registered (Explorer
// would expand "%2" and the like in it, and the short name keeps the '%'):
// the command of an older copy is removed rather than left running it, and
// the user told once; someone else's command stays as it is. In a registry
// of its own: the tests running beside it register their own program.
TEST(MenuRegistration, WindowsRemovesAnOlderCopysCommandItCannotReplace) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const PrivateWinePrefix prefix(sandbox.Root() + "/wineprefix");
  const std::string copy = CopyOfProgramIn(sandbox.Root() + "/50%");
  auto RunCopy = [&] { return RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({"--add-menu"}))); };

  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\old\\sonaudit.exe\" \"%1\"", "/f"});
  const ProgramResult removing = RunCopy();
  EXPECT_EQ(0, removing.exitStatus) << removing.err;
  EXPECT_NE(std::string::npos, removing.out.find("I've removed the Explorer shell extension.")) << removing.out;
  EXPECT_EQ(removing.out.find("I've removed"), removing.out.rfind("I've removed")) << "told once: " << removing.out;
  EXPECT_EQ(std::string::npos, removing.out.find("I've created")) << removing.out;
  EXPECT_EQ(std::string::npos, StoredCommand().find("old")) << "the older copy's command is gone";

  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "notepad.exe \"%1\"", "/f"});
  const ProgramResult keeping = RunCopy();
  EXPECT_EQ(std::string::npos, keeping.out.find("I've removed")) << keeping.out;
  EXPECT_EQ("REG_SZ    notepad.exe \"%1\"", StoredCommand());
}

// A folder for the PATH with stand-ins for the named file managers, which
// makes them "installed" for the program.
std::string FileManagersFolder(const RunSandbox& sandbox, const std::vector<const char*>& programs) {
  const std::string bin = sandbox.Root() + "/file-managers";
  mkdir(bin.c_str(), 0755);
  for (const char* program : programs) {
    WriteWholeFile(bin + "/" + program, "#!/bin/sh\n");
    chmod((bin + "/" + program).c_str(), 0755);
  }
  return bin;
}

TEST(MenuRegistration, LinuxWritesTheServiceMenuAndTellsOnlyOnAChange) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the service menu belongs to the Linux build";
  RunSandbox sandbox;
  ProgramRun settings = sandbox.RunSettings({"--add-menu"});
  settings.environment.push_back("PATH=" + FileManagersFolder(sandbox, {"dolphin"}));
  const ProgramResult first = RunProgram(settings);
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_NE(first.out.find(kCreated), std::string::npos) << first.out;

  const std::string menu = sandbox.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";
  struct stat status;
  ASSERT_EQ(stat(menu.c_str(), &status), 0) << menu;
  EXPECT_EQ(status.st_mode & 0777, 0755u);  // file managers run only service menus with the run bit
  const std::string file = ReadWholeFile(menu);
  EXPECT_NE(file.find("\"" + ProgramUnderTest().command.back() + "\" %F"), std::string::npos) << file;

  const ProgramResult second = RunProgram(settings);
  EXPECT_EQ("Sonaudit: 'Sonaudit' is in the folder menu already, up to date.\n", second.out);
  EXPECT_EQ(ReadWholeFile(menu), file);
}

// The entry file of each file manager below the sandbox's home, with the
// program a stand-in of that name on the PATH makes "installed".
struct FileManagerFile {
  const char* program;
  const char* file;
  const char* named;  // in the notice
};
const FileManagerFile kFileManagers[] = {
    {"nautilus", "/.local/share/nautilus/scripts/Sonaudit", "Files (Nautilus): right-click a folder -> Scripts"},
    {"caja", "/.config/caja/scripts/Sonaudit", "Caja: right-click a folder -> Scripts"},
    {"nemo", "/.local/share/nemo/actions/sonaudit.nemo_action", "Nemo: right-click a folder"},
    {"thunar", "/.config/Thunar/uca.xml", "Thunar: right-click a folder"},
    {"pcmanfm-qt", "/.local/share/file-manager/actions/sonaudit.desktop", "PCManFM-Qt: right-click a folder"},
};

// The inode and modification time of a file: a rewrite renames a new file
// over it, which changes the inode.
std::string Identity(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return "missing";
  return std::to_string(status.st_ino) + "." + std::to_string(status.st_mtim.tv_nsec);
}

TEST(MenuRegistration, LinuxRegistersWithEachInstalledFileManagerAndTellsWhatChanged) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the file managers' entries belong to the Linux build";
  RunSandbox sandbox;
  const std::string bin = sandbox.Root() + "/bin";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  auto Install = [&bin](const char* program) {
    WriteWholeFile(bin + "/" + program, "#!/bin/sh\n");
    chmod((bin + "/" + program).c_str(), 0755);
  };
  ProgramRun settings = sandbox.RunSettings({"--add-menu"});
  // The stand-ins alone: the machine's own file managers play no part.
  settings.environment.push_back("PATH=" + bin);
  auto Entry = [&sandbox](const FileManagerFile& manager) { return sandbox.Home() + manager.file; };
  const std::string dolphin = sandbox.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";

  // Two installed: their entries alone, named in one answer; not Dolphin's.
  Install("nautilus");
  Install("thunar");
  const ProgramResult first = RunProgram(settings);
  EXPECT_EQ(0, first.exitStatus);
  EXPECT_EQ(0u, first.out.find(std::string("Sonaudit: ") + kCreated)) << first.out;
  EXPECT_EQ(std::string::npos, first.out.find("Dolphin")) << first.out;
  EXPECT_EQ("missing", Identity(dolphin));
  EXPECT_EQ(std::string::npos, first.out.find(kUpdated)) << first.out;
  for (const FileManagerFile& manager : kFileManagers) {
    const bool installed = std::string(manager.program) == "nautilus" || std::string(manager.program) == "thunar";
    EXPECT_EQ(installed, first.out.find(manager.named) != std::string::npos) << manager.program << first.out;
    EXPECT_EQ(installed, Identity(Entry(manager)) != "missing") << manager.program;
  }
  EXPECT_NE(std::string::npos, ReadWholeFile(Entry(kFileManagers[0])).find("'" + ProgramUnderTest().command.back() + "'"));
  // An open Thunar reads its actions only when it starts again.
  EXPECT_NE(std::string::npos, first.out.find("'thunar -q'")) << first.out;

  // Asked again, nothing is written.
  std::vector<std::string> before;
  for (const FileManagerFile& manager : kFileManagers) before.push_back(Identity(Entry(manager)));
  const ProgramResult second = RunProgram(settings);
  EXPECT_EQ("Sonaudit: 'Sonaudit' is in the folder menu already, up to date.\n", second.out);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], Identity(Entry(kFileManagers[i])));

  // The others installed later: added, and only they.
  for (const char* program : {"dolphin", "caja", "nemo", "pcmanfm-qt"}) Install(program);
  const ProgramResult third = RunProgram(settings);
  EXPECT_EQ(std::string::npos, third.out.find(kUpdated)) << third.out;
  EXPECT_NE(std::string::npos, third.out.find("Dolphin")) << third.out;
  for (const FileManagerFile& manager : kFileManagers) {
    const bool added = std::string(manager.program) != "nautilus" && std::string(manager.program) != "thunar";
    EXPECT_EQ(added, third.out.find(manager.named) != std::string::npos) << manager.program << third.out;
  }

  // The program moved: every entry is updated to the new place.
  const std::string moved = sandbox.Root() + "/moved place/sonaudit";
  ASSERT_EQ(0, mkdir((sandbox.Root() + "/moved place").c_str(), 0755));
  WriteWholeFile(moved, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(moved.c_str(), 0755);
  const ProgramResult fourth = RunCommand({moved, "--add-menu"}, settings);
  EXPECT_EQ(0u, fourth.out.find(std::string("Sonaudit: ") + kUpdated)) << fourth.out;
  EXPECT_NE(std::string::npos, fourth.out.find("Dolphin")) << fourth.out;
  for (const FileManagerFile& manager : kFileManagers) {
    EXPECT_NE(std::string::npos, fourth.out.find(manager.named)) << manager.program << fourth.out;
    EXPECT_NE(std::string::npos, ReadWholeFile(Entry(manager)).find(moved)) << manager.program;
  }

  // Instances started together, finding every entry missing: each file is
  // left whole, and no temporary file beside it.
  for (int round = 0; round < 3; ++round) {
    for (const FileManagerFile& manager : kFileManagers) unlink(Entry(manager).c_str());
    std::vector<std::thread> instances;
    for (int i = 0; i < 4; ++i)
      instances.emplace_back([&moved, &settings] { RunCommand({moved, "--add-menu"}, settings); });
    for (std::thread& instance : instances) instance.join();
    for (const FileManagerFile& manager : kFileManagers) {
      const std::string file = ReadWholeFile(Entry(manager));
      EXPECT_NE(std::string::npos, file.find(moved)) << manager.program;
      EXPECT_EQ(file.find(moved), file.rfind(moved)) << "our entry twice: " << manager.program;
      const std::string folder = Entry(manager).substr(0, Entry(manager).rfind('/'));
      EXPECT_EQ(1u, ScratchFolder::NamesIn(folder).size()) << "a temporary file left in " << folder;
    }
  }
}

// Dolphin's entry opens its terminal itself, the way the other entries do:
// written alike whether Debian's terminal alternative is installed (here a
// stand-in below /usr/local/bin) or not (hidden wherever the machine has
// it), each in a mount namespace of its own; and run as Dolphin runs a
// service menu, it opens the terminal on the PATH with the program and the
// folder clicked.
TEST(MenuRegistration, LinuxDolphinsEntryOpensATerminalWithOrWithoutDebiansTerminal) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the service menu belongs to the Linux build";
  const std::string noNamespace = WhyNoOwnMountNamespace();
  if (!noNamespace.empty()) GTEST_SKIP() << noNamespace;
  RunSandbox sandbox;
  const std::string menu = sandbox.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";
  const std::string hidden =
      "for folder in /usr/local/bin /usr/bin /bin; do\n"
      "  [ ! -e \"$folder/x-terminal-emulator\" ] || mount --bind /dev/null \"$folder/x-terminal-emulator\"\n"
      "done";
  const std::string installed = hidden +
                                "\nmount -t tmpfs -o size=1m tmpfs /usr/local/bin\n"
                                "printf '#!/bin/sh\\n' > /usr/local/bin/x-terminal-emulator\n"
                                "chmod 755 /usr/local/bin/x-terminal-emulator";
  ProgramRun adding = sandbox.RunSettings({"--add-menu"});
  const char* path = getenv("PATH");
  adding.environment.push_back("PATH=" + FileManagersFolder(sandbox, {"dolphin"}) + ":" + (path != nullptr ? path : ""));
  std::vector<std::string> written;
  for (const std::string* setting : {&hidden, &installed}) {
    unlink(menu.c_str());
    const ProgramResult result = RunInOwnMountNamespace(*setting, "", adding);
    EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
    written.push_back(ReadWholeFile(menu));
  }
  EXPECT_EQ(written[0], written[1]);

  // Run the way Dolphin runs it, with a stand-in terminal that records.
  const std::string bin = sandbox.Root() + "/bin";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  WriteWholeFile(bin + "/xterm", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$SONAUDIT_RECORD.terminal\"\n");
  chmod((bin + "/xterm").c_str(), 0755);
  const std::string record = sandbox.Root() + "/record";
  const std::string jobs = sandbox.Root() + "/jobs.list";
  WriteWholeFile(jobs, std::string("dolphin") + '\0' + menu + '\0' + "selected" + '\0' + sandbox.Files() + '\0' +
                           record + '\0');
  const std::string run = "PATH='" + bin + "' /usr/bin/python3 " + SONAUDIT_TEST_SOURCES +
                          "/desktop/file_managers/run_like_file_manager.py < '" + jobs + "'";
  if (std::system("/usr/bin/python3 -c 'import gi' 2>/dev/null") != 0) GTEST_SKIP() << "python3-gi is not installed";
  ASSERT_EQ(0, std::system(run.c_str()));
  const std::string expected = std::string("-e") + '\0' + ProgramUnderTest().command.back() + '\0' + sandbox.Files() + '\0';
  EXPECT_EQ(expected, ReadWholeFile(record + ".terminal"));
}

// The package's entries for every user (as sonaudit-system-menus writes
// them below the system's data folder), in a home where the program never
// ran: Dolphin, Nemo, PCManFM-Qt and Caja's actions each offer Sonaudit
// once, and each runs the installed program. After a start at a terminal
// (--add-menu writes as it does) each still offers it once.
TEST(MenuRegistration, LinuxThePackagesEntriesAreOfferedOnceEachInAFreshHome) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the file managers' entries belong to the Linux build";
  if (std::system("/usr/bin/python3 -c 'import gi' 2>/dev/null") != 0) GTEST_SKIP() << "python3-gi is not installed";
  RunSandbox sandbox;
  const std::string program = ProgramUnderTest().command.back();
  const std::string systemData = sandbox.Home() + "/system-data";  // the sandbox's XDG_DATA_DIRS
  ASSERT_EQ(0, std::system((std::string(SONAUDIT_SYSTEM_MENUS) + " '" + program + "' '" + systemData + "'").c_str()));
  const std::string bin = FileManagersFolder(
      sandbox, {"dolphin", "nautilus", "caja", "caja-actions-run", "nemo", "thunar", "pcmanfm-qt"});
  WriteWholeFile(bin + "/xterm", "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$SONAUDIT_RECORD.terminal\"\n");
  chmod((bin + "/xterm").c_str(), 0755);
  ProgramRun settings = sandbox.RunSettings({});
  settings.environment.push_back("PATH=" + bin);
  const std::string tools = std::string(SONAUDIT_TEST_SOURCES) + "/desktop/file_managers/";
  const struct {
    const char* manager;
    std::string entry;
  } managers[] = {
      {"dolphin", systemData + "/kio/servicemenus/sonaudit.desktop"},
      {"nemo", systemData + "/nemo/actions/sonaudit.nemo_action"},
      {"pcmanfm-qt", systemData + "/file-manager/actions/sonaudit.desktop"},
      {"caja", systemData + "/file-manager/actions/sonaudit.desktop"},
  };
  auto ExpectEachOfferedOnce = [&](const char* when) {
    for (const auto& m : managers) {
      const ProgramResult offered = RunCommand({"/usr/bin/python3", tools + "offered_entries.py", m.manager}, settings);
      EXPECT_EQ(m.entry + "\n", offered.out) << m.manager << ", " << when << offered.err;
    }
  };
  ExpectEachOfferedOnce("before any start");
  const ProgramResult added = RunCommand({program, "--add-menu"}, settings);
  EXPECT_EQ(0, added.exitStatus) << added.out << added.err;
  ExpectEachOfferedOnce("after --add-menu");
  EXPECT_EQ("missing", Identity(sandbox.Home() + "/.config/caja/scripts/Sonaudit")) << "caja-actions serves Caja";
  EXPECT_NE("missing", Identity(sandbox.Home() + "/.local/share/nautilus/scripts/Sonaudit")) << "none serves Nautilus";

  // Each run the way its file manager runs it: the terminal gets the
  // installed program.
  for (const auto& m : managers) {
    if (std::string(m.manager) == "caja") continue;  // caja-actions runs the action as PCManFM-Qt does
    const std::string record = sandbox.Root() + "/record-" + m.manager;
    const std::string jobs = sandbox.Root() + "/jobs-" + m.manager;
    WriteWholeFile(jobs, std::string(m.manager) + '\0' + m.entry + '\0' + "selected" + '\0' + sandbox.Files() +
                             '\0' + record + '\0');
    const std::string run = "PATH='" + bin + "' /usr/bin/python3 " + tools + "run_like_file_manager.py < '" + jobs + "'";
    ASSERT_EQ(0, std::system(run.c_str())) << m.manager;
    const std::string recorded = ReadWholeFile(record + ".terminal");
    EXPECT_EQ(0u, recorded.find(std::string("-e") + '\0' + program + '\0')) << m.manager;
  }
}

// Root run with a user's HOME (sudo -E), even asked with --add-menu: nothing
// is written there, and the answer names what could not be written.
TEST(MenuRegistration, LinuxRootWritesNothingIntoAnotherUsersHome) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the file managers' entries belong to the Linux build";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the home to another user";
  RunSandbox sandbox;
  ASSERT_EQ(0, chown(sandbox.Home().c_str(), 65534, 65534));
  const std::string bin = sandbox.Root() + "/bin";
  ASSERT_EQ(0, mkdir(bin.c_str(), 0755));
  for (const FileManagerFile& manager : kFileManagers) {
    WriteWholeFile(bin + "/" + manager.program, "#!/bin/sh\n");
    chmod((bin + "/" + manager.program).c_str(), 0755);
  }
  ProgramRun settings = sandbox.RunSettings({"--add-menu"});
  settings.environment.push_back("PATH=" + bin);
  const ProgramResult result = RunProgram(settings);
  EXPECT_EQ(kAbortStatus, result.exitStatus) << result.out << result.err;
  EXPECT_EQ(0u, result.out.find("Sonaudit: I couldn't write to the place of the folder menu")) << result.out;
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Home()));
}

// No person started these runs: from cron (no terminal; output to a file or
// a mail) and over SSH (`ssh host sonaudit ...`, as GNU parallel runs its
// jobs), with every file manager installed. They leave the home exactly as
// it was: no entry, no folder, no notice. The SSH server is the test's own,
// on the loopback interface, and lets in only the user running the test,
// which sshd allows for root.
TEST(MenuRegistration, LinuxRunsNobodyStartedLeaveTheHomeAsItWas) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the file managers' entries belong to the Linux build";
  RunSandbox sandbox;
  const std::string bin =
      FileManagersFolder(sandbox, {"dolphin", "nautilus", "caja", "nemo", "thunar", "pcmanfm-qt"});
  ASSERT_EQ(0, symlink(ProgramUnderTest().command.back().c_str(), (bin + "/sonaudit").c_str()));
  WriteWavpackFixture(sandbox.FilePath("a.wv"), FixtureShape());
  const std::map<std::string, std::string> before = SnapshotTree(sandbox.Home());

  ProgramRun cron = sandbox.RunSettings({sandbox.Files()});
  cron.environment.push_back("PATH=" + bin);
  const ProgramResult fromCron = RunProgram(cron);
  EXPECT_EQ(0, fromCron.exitStatus) << fromCron.out << fromCron.err;
  EXPECT_EQ("", fromCron.err);
  EXPECT_NE(std::string::npos, fromCron.out.find("File checks out.")) << fromCron.out;
  EXPECT_EQ(before, SnapshotTree(sandbox.Home())) << "a run from cron wrote into the home";

  if (geteuid() != 0) GTEST_SKIP() << "sshd lets the test's user in only when it runs as root";
  const std::string serverFolder = sandbox.Root() + "/sshd";
  ASSERT_EQ(0, mkdir(serverFolder.c_str(), 0700));
  const std::vector<std::string> session = {"PATH=" + bin + ":/usr/bin:/bin", "HOME=" + sandbox.Home(),
                                            "TMPDIR=" + sandbox.Temp()};
  LoopbackSshServer server(serverFolder, {"127.0.0.1"}, session);
  const std::string clientConfig = sandbox.Root() + "/ssh_config";  // outside the home
  server.WriteClientConfig(clientConfig, {{"host2", "127.0.0.1"}});
  ProgramRun ssh = sandbox.RunSettings({});
  ssh.unset.push_back("SSH_AUTH_SOCK");
  const ProgramResult overSsh = RunCommand({"ssh", "-F", clientConfig, "host2", "sonaudit", sandbox.Files()}, ssh);
  EXPECT_EQ(0, overSsh.exitStatus) << overSsh.out << overSsh.err;
  EXPECT_EQ(std::string::npos, overSsh.err.find("Sonaudit:")) << overSsh.err;
  EXPECT_NE(std::string::npos, overSsh.out.find("File checks out.")) << overSsh.out;
  EXPECT_EQ(before, SnapshotTree(sandbox.Home())) << "a run over SSH wrote into the home";
}

}  // namespace
