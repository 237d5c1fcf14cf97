// The folder menu command each start registers: in the registry of the Wine
// prefix for the Windows build, in the sandbox's service-menu file for the
// Linux build. Never the real user's registry or home.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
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

// Every run of the program under test registers the same command, so the
// cases that change the value run in this one test, one after the other, in
// a registry of its own that the tests running beside it do not write.
TEST(MenuRegistration, WindowsWritesTheRegistryOnlyWhenTheCommandChanged) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const PrivateWinePrefix prefix(sandbox.Root() + "/wineprefix");
  const std::string expected =
      "REG_SZ    \"" + PathForProgram(ProgramUnderTest().command.back()) + "\" \"%1\"";

  RunInWinePrefix({"wine", "reg", "delete", "HKCU\\Software\\Classes\\Folder\\shell\\Sonaudit", "/f"});
  EXPECT_EQ(sandbox.Run({PathForProgram(sandbox.Files())}).exitStatus, kNothingCheckedStatus);
  EXPECT_EQ(StoredCommand(), expected);

  // Another place, or a value of another type holding the same text: rewritten as REG_SZ.
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\old\\sonaudit.exe\" \"%1\"", "/f"});
  sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(StoredCommand(), expected);
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_EXPAND_SZ", "/d", expected.substr(10), "/f"});
  sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(StoredCommand(), expected);

  // A copy in a folder named in other scripts registers a command that names
  // it whole: the ANSI code page would have turned those letters into '?',
  // and the menu would start nothing.
  const std::string folder = sandbox.Root() + "/Programme — プログラム 🎵";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  const std::string copy = folder + "/sonaudit.exe";
  WriteWholeFile(copy, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(copy.c_str(), 0755);
  const std::string wanted = "@=\"" + RegFileString("\"" + PathForProgram(copy) + "\" \"%1\"") + "\"";
  const ProgramResult result =
      RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({PathForProgram(sandbox.Files())})));
  EXPECT_EQ(kNothingCheckedStatus, result.exitStatus) << result.out << result.err;
  const std::string exported = ExportedCommandKey(sandbox.Root() + "/command.reg");
  EXPECT_NE(exported.find(wanted), std::string::npos) << exported;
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
  const std::string folder = sandbox.Root() + "/50%";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  const std::string copy = folder + "/sonaudit.exe";
  WriteWholeFile(copy, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(copy.c_str(), 0755);
  auto RunCopy = [&] {
    return RunCommand({"wine", copy}, ForProgramUnderTest(sandbox.RunSettings({PathForProgram(sandbox.Files())})));
  };

  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\old\\sonaudit.exe\" \"%1\"", "/f"});
  const ProgramResult removing = RunCopy();
  EXPECT_EQ(kNothingCheckedStatus, removing.exitStatus) << removing.err;
  EXPECT_NE(std::string::npos, removing.err.find("I've removed the Explorer shell extension.")) << removing.err;
  EXPECT_EQ(removing.err.find("I've removed"), removing.err.rfind("I've removed")) << "told once: " << removing.err;
  EXPECT_EQ(std::string::npos, removing.err.find("I've created")) << removing.err;
  EXPECT_EQ(std::string::npos, StoredCommand().find("old")) << "the older copy's command is gone";

  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "notepad.exe \"%1\"", "/f"});
  const ProgramResult keeping = RunCopy();
  EXPECT_EQ(std::string::npos, keeping.err.find("I've removed")) << keeping.err;
  EXPECT_EQ("REG_SZ    notepad.exe \"%1\"", StoredCommand());
}

TEST(MenuRegistration, LinuxWritesTheServiceMenuAndTellsOnlyOnAChange) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the service menu belongs to the Linux build";
  RunSandbox sandbox;
  const ProgramResult first = sandbox.Run({sandbox.Files()});
  EXPECT_EQ(first.exitStatus, kNothingCheckedStatus);
  EXPECT_NE(first.err.find(kCreated), std::string::npos) << first.err;

  const std::string menu = sandbox.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";
  struct stat status;
  ASSERT_EQ(stat(menu.c_str(), &status), 0) << menu;
  EXPECT_EQ(status.st_mode & 0777, 0755u);  // file managers run only service menus with the run bit
  const std::string file = ReadWholeFile(menu);
  EXPECT_NE(file.find("\"" + ProgramUnderTest().command.back() + "\" %F"), std::string::npos) << file;

  const ProgramResult second = sandbox.Run({sandbox.Files()});
  EXPECT_EQ(second.err.find(kCreated), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find(kUpdated), std::string::npos) << second.err;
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
  ProgramRun settings = sandbox.RunSettings({sandbox.Files()});
  // The stand-ins alone: the machine's own file managers play no part.
  settings.environment.push_back("PATH=" + bin);
  auto Entry = [&sandbox](const FileManagerFile& manager) { return sandbox.Home() + manager.file; };

  // Two installed: their entries and Dolphin's, named in one notice.
  Install("nautilus");
  Install("thunar");
  const ProgramResult first = RunProgram(settings);
  EXPECT_EQ(kNothingCheckedStatus, first.exitStatus);
  EXPECT_EQ(0u, first.err.find(std::string("Sonaudit: ") + kCreated)) << first.err;
  EXPECT_NE(std::string::npos, first.err.find("Dolphin: right-click a folder -> Sonaudit\n")) << first.err;
  EXPECT_EQ(std::string::npos, first.err.find(kUpdated)) << first.err;
  for (const FileManagerFile& manager : kFileManagers) {
    const bool installed = std::string(manager.program) == "nautilus" || std::string(manager.program) == "thunar";
    EXPECT_EQ(installed, first.err.find(manager.named) != std::string::npos) << manager.program << first.err;
    EXPECT_EQ(installed, Identity(Entry(manager)) != "missing") << manager.program;
  }
  EXPECT_NE(std::string::npos, ReadWholeFile(Entry(kFileManagers[0])).find("'" + ProgramUnderTest().command.back() + "'"));
  // An open Thunar reads its actions only when it starts again.
  EXPECT_NE(std::string::npos, first.err.find("'thunar -q'")) << first.err;

  // A second start writes nothing and says nothing.
  std::vector<std::string> before;
  for (const FileManagerFile& manager : kFileManagers) before.push_back(Identity(Entry(manager)));
  const ProgramResult second = RunProgram(settings);
  EXPECT_EQ("", second.err);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], Identity(Entry(kFileManagers[i])));

  // The others installed later: added at the next start, and only they.
  for (const char* program : {"caja", "nemo", "pcmanfm-qt"}) Install(program);
  const ProgramResult third = RunProgram(settings);
  EXPECT_EQ(std::string::npos, third.err.find(kUpdated)) << third.err;
  EXPECT_EQ(std::string::npos, third.err.find("Dolphin")) << third.err;
  for (const FileManagerFile& manager : kFileManagers) {
    const bool added = std::string(manager.program) != "nautilus" && std::string(manager.program) != "thunar";
    EXPECT_EQ(added, third.err.find(manager.named) != std::string::npos) << manager.program << third.err;
  }

  // The program moved: every entry is updated to the new place.
  const std::string moved = sandbox.Root() + "/moved place/sonaudit";
  ASSERT_EQ(0, mkdir((sandbox.Root() + "/moved place").c_str(), 0755));
  WriteWholeFile(moved, ReadWholeFile(ProgramUnderTest().command.back()));
  chmod(moved.c_str(), 0755);
  const ProgramResult fourth = RunCommand({moved}, settings);
  EXPECT_EQ(0u, fourth.err.find(std::string("Sonaudit: ") + kUpdated)) << fourth.err;
  EXPECT_NE(std::string::npos, fourth.err.find("Dolphin")) << fourth.err;
  for (const FileManagerFile& manager : kFileManagers) {
    EXPECT_NE(std::string::npos, fourth.err.find(manager.named)) << manager.program << fourth.err;
    EXPECT_NE(std::string::npos, ReadWholeFile(Entry(manager)).find(moved)) << manager.program;
  }

  // Instances started together, finding every entry missing: each file is
  // left whole, and no temporary file beside it.
  for (int round = 0; round < 3; ++round) {
    for (const FileManagerFile& manager : kFileManagers) unlink(Entry(manager).c_str());
    std::vector<std::thread> instances;
    for (int i = 0; i < 4; ++i) instances.emplace_back([&moved, &settings] { RunCommand({moved}, settings); });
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
  if (geteuid() != 0 || !OnPath("unshare")) GTEST_SKIP() << "needs root and unshare for a mount namespace";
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
  std::vector<std::string> written;
  for (const std::string* setting : {&hidden, &installed}) {
    unlink(menu.c_str());
    const ProgramResult result = RunInOwnMountNamespace(*setting, "", sandbox.RunSettings({sandbox.Files()}));
    EXPECT_EQ(kNothingCheckedStatus, result.exitStatus) << result.err;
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

// Root run with a user's HOME (sudo -E): nothing is written there, nothing
// announced.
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
  ProgramRun settings = sandbox.RunSettings({sandbox.Files()});
  settings.environment.push_back("PATH=" + bin);
  const ProgramResult result = RunProgram(settings);
  EXPECT_EQ(kNothingCheckedStatus, result.exitStatus) << result.err;
  EXPECT_EQ("", result.err);
  EXPECT_EQ(std::vector<std::string>{}, ScratchFolder::NamesIn(sandbox.Home()));
}

}  // namespace
