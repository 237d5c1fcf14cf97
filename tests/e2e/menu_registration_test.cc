// The folder menu command each start registers: in the registry of the Wine
// prefix for the Windows build, in the sandbox's service-menu file for the
// Linux build. Never the real user's registry or home.
#include <sys/stat.h>

#include <string>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/run_sandbox.h"
#include "gtest/gtest.h"

namespace {

const char kCreated[] = "I've created an Explorer shell extension for you.";
const char kUpdated[] = "I've updated the Explorer shell extension.";
const char kKey[] = "HKCR\\Folder\\shell\\Sonaudit\\command";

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

TEST(MenuRegistration, WindowsWritesTheRegistryOnlyWhenTheCommandChanged) {
  if (!ProgramUnderTest().windows) GTEST_SKIP() << "the registry belongs to the Windows build";
  RunSandbox sandbox;
  const std::string expected =
      "REG_SZ    \"" + PathForProgram(ProgramUnderTest().command.back()) + "\" \"%1\"";

  RunInWinePrefix({"wine", "reg", "delete", "HKCR\\Folder\\shell\\Sonaudit", "/f"});
  EXPECT_EQ(StoredCommand(), "");
  EXPECT_EQ(sandbox.Run({PathForProgram(sandbox.Files())}).exitStatus, 0);
  EXPECT_EQ(StoredCommand(), expected);

  // Another place, or a value of another type holding the same text: rewritten as REG_SZ.
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_SZ", "/d", "\"C:\\old\\sonaudit.exe\" \"%1\"", "/f"});
  sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(StoredCommand(), expected);
  RunInWinePrefix({"wine", "reg", "add", kKey, "/ve", "/t", "REG_EXPAND_SZ", "/d", expected.substr(10), "/f"});
  sandbox.Run({PathForProgram(sandbox.Files())});
  EXPECT_EQ(StoredCommand(), expected);
}

TEST(MenuRegistration, LinuxWritesTheServiceMenuAndTellsOnlyOnAChange) {
  if (ProgramUnderTest().windows) GTEST_SKIP() << "the service menu belongs to the Linux build";
  RunSandbox sandbox;
  const ProgramResult first = sandbox.Run({sandbox.Files()});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_NE(first.err.find(kCreated), std::string::npos) << first.err;

  const std::string menu = sandbox.Home() + "/.local/share/kio/servicemenus/sonaudit.desktop";
  struct stat status;
  ASSERT_EQ(stat(menu.c_str(), &status), 0) << menu;
  EXPECT_EQ(status.st_mode & 0777, 0755u);  // file managers run only service menus with the run bit
  const std::string file = ReadWholeFile(menu);
  EXPECT_NE(file.find("\"" + ProgramUnderTest().command.back() + "\" %f"), std::string::npos) << file;

  const ProgramResult second = sandbox.Run({sandbox.Files()});
  EXPECT_EQ(second.err.find(kCreated), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find(kUpdated), std::string::npos) << second.err;
  EXPECT_EQ(ReadWholeFile(menu), file);
}

}  // namespace
