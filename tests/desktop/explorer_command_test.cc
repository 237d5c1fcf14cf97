#include "desktop/explorer_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExplorerCommand, IsThePathAndTheFolderEachInQuotes) {
  EXPECT_EQ("\"C:\\Program Files\\Sonaudit\\sonaudit.exe\" \"%1\"",
            ExplorerCommand("C:\\Program Files\\Sonaudit\\sonaudit.exe"));
}

// Only a command of this form is taken for one of the program's own copies
// (and removed when this copy cannot replace it); anything else is someone
// else's.
TEST(ExplorerCommand, OnlyItsOwnFormIsRecognised) {
  const struct {
    std::string command;
    bool ours;
  } cases[] = {
      {ExplorerCommand("C:\\old\\sonaudit.exe"), true},
      {ExplorerCommand("D:\\Tools\\sonaudit-1.0.exe"), true},
      {ExplorerCommand("\\\\server\\share\\a b\\s.exe"), true},
      {ExplorerCommand("x"), true},
      {ExplorerCommand(""), false},  // no path at all
      {"", false},
      {"\" \"%1\"", false},
      {"notepad.exe \"%1\"", false},
      {"C:\\old\\sonaudit.exe \"%1\"", false},
      {"\"C:\\old\\sonaudit.exe\" %1", false},
      {"\"C:\\old\\sonaudit.exe\"  \"%1\"", false},
      {"\"C:\\old\\sonaudit.exe\" \"%1\" /scan", false},
      {"\"C:\\old\\sonaudit.exe\" \"%1\"\"", false},
      {"\"C:\\wrap.exe\" \"C:\\old\\sonaudit.exe\" \"%1\"", false},
      {"\"C:\\old\\sonaudit.exe\" \"%2\"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ours, IsExplorerCommand(c.command)) << c.command;
}

}  // namespace
