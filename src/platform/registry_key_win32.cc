#include "platform/registry_key_win32.h"

#include <cstring>

RegistryKey::RegistryKey(HKEY root, const char* subkeyPath) : root(root), subkeyPath(subkeyPath) {}

RegistryKey::~RegistryKey() { Close(); }

bool RegistryKey::Open() {
  if (open) return true;
  DWORD disposition = 0;
  open = RegCreateKeyExA(root, subkeyPath.Text(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                         nullptr, &handle, &disposition) == ERROR_SUCCESS;
  if (!open) handle = nullptr;
  return open;
}

bool RegistryKey::ReadDefault(SharedString& value) {
  if (!open) return false;
  // One byte more than is asked for, and zeroed: the text ends even when the
  // stored value has no terminator of its own.
  char buffer[kLongestValue + 1] = {};
  DWORD type = 0;
  DWORD size = kLongestValue;
  if (RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return false;  // absent, or too long for the buffer
  if (type != REG_SZ) return false;
  value.AssignText(buffer);
  return true;
}

void RegistryKey::WriteDefault(const char* text) {
  if (!open || text == nullptr) return;
  const size_t size = std::strlen(text) + 1;
  if (size > kLongestWrite) return;
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(size));
}

void RegistryKey::Close() {
  if (!open) return;
  if (RegCloseKey(handle) == ERROR_SUCCESS) {
    handle = nullptr;
    open = false;
  }
}

void RegistryKey::ShowNotice(const char* title, const char* text) {
  MessageBoxA(nullptr, text, title, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

bool RegistryKey::ProgramPath(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  // A path that fills the buffer was cut short (and before Vista is not even
  // terminated): registering it would name another file.
  const DWORD length = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
  return length > 0 && length < size;
}

bool RegistryKey::CommandFor(const char* programPath, SharedString& command) {
  // A command too long to build whole is not registered at all.
  return command.Format("\"%s\" \"%%1\"", programPath);
}

MenuStore& SystemMenuStore() {
  static RegistryKey key(HKEY_CLASSES_ROOT, "Folder\\shell\\Sonaudit\\command");
  return key;
}
