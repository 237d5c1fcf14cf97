#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "desktop/explorer_command.h"
#include "desktop/menu_store.h"

// A folder-menu store that keeps its value in memory and behaves as the
// registry key does: a value of another type, or one too long for the read
// buffer, cannot be read; an empty one reads as empty. Notices are recorded.
class FakeMenuStore : public MenuStore {
 public:
  enum class Kind { Missing, Text, OtherType };
  struct Notice {
    std::string title;
    std::string text;
  };

  // What is stored.
  Kind kind = Kind::Missing;
  std::string value;
  // The longest value a read takes, terminator included.
  size_t longestValue = 267;

  bool canOpen = true;
  bool writesFail = false;
  bool closeFails = false;
  std::string programPath = "C:\\Program Files\\Sonaudit\\sonaudit.exe";
  bool programPathKnown = true;
  bool pathRegistrable = true;

  bool open = false;
  int opens = 0;
  int closes = 0;
  std::vector<std::string> writes;
  std::vector<Notice> notices;

  // The command the Windows store formats for programPath.
  std::string Command() const { return ExplorerCommand(programPath); }

  MenuStore::Kind storeKind = MenuStore::Kind::ExplorerExtension;
  MenuStore::Kind StoreKind() const override { return storeKind; }

  // Where the notice says the entry is, and the entries beside it (other
  // fakes, as entries of other file managers).
  std::string placement;
  std::vector<MenuEntry*> otherEntries;
  std::string Placement() const override { return placement; }
  std::vector<MenuEntry*> OtherEntries() override { return otherEntries; }

  bool Open() override {
    if (!canOpen) return false;
    if (!open) ++opens;
    open = true;
    return true;
  }

  bool ReadCommand(std::string* text) override {
    foundUnusable = open && (kind == Kind::OtherType || (kind == Kind::Text && value.size() + 1 > longestValue));
    if (!open || kind != Kind::Text || value.size() + 1 > longestValue) return false;
    *text = value;
    return true;
  }

  bool FoundUnusableValue() const override { return foundUnusable; }
  bool foundUnusable = false;

  // Whether the place compares the commands' paths ignoring letter case,
  // as Explorer's store does (here A-Z alone).
  bool pathsIgnoreCase = false;
  bool SameCommand(const std::string& stored, const std::string& command) const override {
    if (!pathsIgnoreCase) return stored == command;
    auto folded = [](std::string text) {
      for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return text;
    };
    return folded(stored) == folded(command);
  }

  bool WriteCommand(const char* text) override {
    if (!open) return false;
    writes.push_back(text);
    if (writesFail) return false;
    kind = Kind::Text;
    value = text;
    return true;
  }

  void Close() override {
    if (!open) return;
    ++closes;
    if (!closeFails) open = false;
  }

  void ShowNotice(const char* title, const char* text) override { notices.push_back({title, text}); }

  bool ProgramPath(std::string* path) override {
    if (!programPathKnown) return false;
    *path = programPath;
    return true;
  }

  // A command of the form CommandFor writes, for any path, is ours and
  // removed.
  std::vector<std::string> removals;
  bool removalsFail = false;
  bool IsOwnCommand(const std::string& stored) const override { return IsExplorerCommand(stored); }
  bool RemoveCommand() override {
    if (!open || removalsFail) return false;
    removals.push_back(value);
    kind = Kind::Missing;
    value.clear();
    return true;
  }

  // Whether the file manager that reads it is installed; an entry that may
  // only be opened where it exists.
  bool installed = true;
  bool ReaderInstalled() const override { return installed; }
  bool OpenExisting() override { return kind != Kind::Missing && Open(); }

  // The user's wish for no menu, and whether recording it works.
  bool refused = false;
  bool recordingFails = false;
  bool MenuRefused() override { return refused; }
  bool RecordMenuRefused(bool wish) override {
    if (recordingFails) return false;
    refused = wish;
    return true;
  }
  std::string SettingPlace() const override { return "the settings"; }
  std::string name = "Explorer";
  std::string Name() const override { return name; }
  std::string refusal = "the path can't be written";
  std::string RefusalReason() const override { return refusal; }

  // An entry installed for every user: whether it serves the program at
  // servedProgram (any program when empty), where it lies and how it hides.
  bool systemEntry = false;
  std::string servedProgram;
  std::string systemPath = "/usr/share/menus/sonaudit";
  std::string hideText = "to hide it: untick it";
  bool SystemEntryServes(const std::string& program) const override {
    return systemEntry && (servedProgram.empty() || servedProgram == program);
  }
  std::string SystemEntryPath() const override { return systemEntry ? systemPath : std::string(); }
  std::string HowToHideSystemEntry() const override { return systemEntry ? hideText : std::string(); }

  bool CommandFor(const char* path, std::string* command) override {
    if (!pathRegistrable) return false;
    *command = ExplorerCommand(path);
    return true;
  }
};
