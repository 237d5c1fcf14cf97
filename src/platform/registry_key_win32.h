#pragma once
#include <cstddef>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/menu_store.h"

// The folder menu's store on Windows: one registry key and its default value,
// plus the message box and the program's own path that go with it. Texts are
// UTF-8 here and UTF-16 in the registry.
class RegistryKey : public MenuStore {
 public:
  // Values longer than this many UTF-16 units (terminator included) are not
  // ours: the longest command is a 259-character path in quotes, a space and
  // "%1" in quotes.
  static constexpr size_t kLongestValue = 267;
  // Longer texts (in UTF-16 units, terminator included) are not written.
  static constexpr size_t kLongestWrite = 2048;

  // Not open yet. subkeyPath is UTF-8.
  RegistryKey(HKEY root, const char* subkeyPath);
  ~RegistryKey() override;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool IsOpen() const { return open; }

  Kind StoreKind() const override { return Kind::ExplorerExtension; }

  // Creates the key and any missing keys above it, or opens it, for reading
  // and writing.
  bool Open() override;
  // The default value, when it is a REG_SZ of at most kLongestValue units.
  bool ReadDefault(std::string* value) override;
  bool FoundUnusableValue() const override { return foundUnusableValue; }
  // Stores text as the default value, a REG_SZ; true when the registry took it.
  bool WriteDefault(const char* text) override;
  void Close() override;

  // A modal message box, in front of other windows.
  void ShowNotice(const char* title, const char* text) override;
  bool ProgramPath(std::string* path) override;
  // The path in quotes, a space and the shell's %1 in quotes. A Windows path
  // cannot hold a '"'; but the shell expands "%2" and the like anywhere in
  // the command, so a path with a '%' is registered in its short (8.3) form,
  // and not at all when that has one too.
  bool CommandFor(const char* programPath, std::string* command) override;

 private:
  bool open = false;
  HKEY root;
  std::string subkeyPath;
  HKEY handle = nullptr;
  bool foundUnusableValue = false;
};
