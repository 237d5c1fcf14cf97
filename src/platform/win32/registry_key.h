#pragma once
#include <cstddef>
#include <string>

struct HKEY__;  // the registry's key handle (HKEY)

// One key of the current user's registry and its default value. Texts are
// UTF-8 here and UTF-16 in the registry. The key is opened once, read,
// written, and closed; the destructor closes it if closing failed before.
class RegistryKey {
 public:
  // Values longer than this many UTF-16 units (terminator included) are not
  // read: the longest command the program writes is a 259-character path in
  // quotes, a space and "%1" in quotes.
  static constexpr size_t kLongestValue = 267;
  // Longer texts (in UTF-16 units, terminator included) are not written.
  static constexpr size_t kLongestWrite = 2048;

  // A key below HKEY_CURRENT_USER, not open yet. subkeyPath is UTF-8.
  explicit RegistryKey(const char* subkeyPath);
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Creates the key and any missing keys above it, or opens it, for reading
  // and writing. True at once when already open.
  bool Open();
  // Opens the key only when it is there; nothing is created.
  bool OpenExisting();
  // Whether the last OpenExisting failed because there is no such key.
  bool Missing() const { return missing; }
  bool IsOpen() const { return open; }
  // The default value, when it is a REG_SZ of at most kLongestValue units.
  bool ReadDefault(std::string* value);
  // Whether the last ReadDefault met a value that is there but of another
  // type, or too long.
  bool FoundUnusableValue() const { return foundUnusableValue; }
  // Stores text as the default value, a REG_SZ; true when the registry took it.
  bool WriteDefault(const char* text);
  // When closing fails the key stays open, and the destructor tries again.
  void Close();
  // Closes the key and deletes it with its values; a key that still has
  // keys below it stays. True when it is gone.
  bool Remove();
  // Deletes the default value of the open key. True when it is gone (or was
  // never there).
  bool RemoveDefault();
  // Closes the key and deletes it only when it holds no value and no key.
  // True when it is gone.
  bool RemoveWhenEmpty();

 private:
  std::string subkeyPath;
  bool open = false;
  HKEY__* handle = nullptr;
  bool foundUnusableValue = false;
  bool missing = false;
};
