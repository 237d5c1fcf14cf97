/*
 * Works on one key below HKEY_CURRENT_USER and its default value through the wide registry calls,
 * converting text from UTF-8 on the way in and back on the way out. Reading, writing and deleting
 * the value fail without an open handle, so Open or OpenExisting comes first. Deleting the key
 * goes by its path instead, after the handle has been closed.
 */
#include "platform/win32/registry_key.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/wide_text.h"

RegistryKey::RegistryKey(const char* subkeyPath) : subkeyPath(subkeyPath) {}

RegistryKey::~RegistryKey() { Close(); }

bool RegistryKey::Open() {
  if (open) return true;
  DWORD disposition = 0;
  open = RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(subkeyPath.c_str()).c_str(), 0, nullptr,
                         REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &handle, &disposition) == ERROR_SUCCESS;
  if (!open) handle = nullptr;
  return open;
}

bool RegistryKey::OpenExisting() {
  if (open) return true;
  const LONG result =
      RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(subkeyPath.c_str()).c_str(), 0, KEY_READ | KEY_WRITE, &handle);
  open = result == ERROR_SUCCESS;
  // Kept apart from other failures, such as denied access, because RemoveWhenEmpty reports a key
  // that is not there as gone.
  missing = result == ERROR_FILE_NOT_FOUND;
  if (!open) handle = nullptr;
  return open;
}

bool RegistryKey::ReadDefault(std::string* value) {
  if (!open) return false;
  // One byte more than is asked for, and zeroed: the text ends even when the
  // stored value has no terminator of its own.
  wchar_t buffer[kLongestValue + 1] = {};
  DWORD type = 0;
  // Counted in bytes: 267 units are 534, so the buffer's zeroed last unit is never offered to the
  // registry.
  DWORD size = kLongestValue * sizeof(wchar_t);
  const LONG result = RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  foundUnusableValue = result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && type != REG_SZ);
  if (result != ERROR_SUCCESS || type != REG_SZ) return false;  // absent, too long, or another type
  *value = Utf8FromWide(buffer);
  return true;
}

bool RegistryKey::WriteDefault(const char* text) {
  if (!open || text == nullptr) return false;
  const std::wstring wide = WideFromUtf8(text);
  const size_t units = wide.size() + 1;
  // Ill-formed UTF-8 also converts to the empty text and is refused here. With the terminator
  // counted, 2047 units of text still fit.
  if (wide.empty() || units > kLongestWrite) return false;
  return RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                        static_cast<DWORD>(units * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void RegistryKey::Close() {
  if (!open) return;
  if (RegCloseKey(handle) == ERROR_SUCCESS) {
    handle = nullptr;
    open = false;
  }
}

bool RegistryKey::Remove() {
  Close();
  // Still open means that closing failed; the key is then not deleted.
  if (open) return false;
  const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, WideFromUtf8(subkeyPath.c_str()).c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::RemoveDefault() {
  if (!open) return false;
  const LONG result = RegDeleteValueW(handle, nullptr);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::RemoveWhenEmpty() {
  if (!OpenExisting()) return missing;
  DWORD keys = 0;
  DWORD values = 0;
  const bool asked = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  // The default value counts among the values, so a key holding just that one stays.
  if (!asked || keys != 0 || values != 0) {
    Close();
    return false;
  }
  return Remove();
}
