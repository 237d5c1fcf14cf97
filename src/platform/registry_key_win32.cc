#include "platform/registry_key_win32.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/interactive_console.h"
#include "platform/win32/wide_text.h"

RegistryKey::RegistryKey(HKEY root, const char* subkeyPath) : root(root), subkeyPath(subkeyPath) {}

RegistryKey::~RegistryKey() { Close(); }

bool RegistryKey::Open() {
  if (open) return true;
  DWORD disposition = 0;
  open = RegCreateKeyExW(root, WideFromUtf8(subkeyPath.c_str()).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_WRITE, nullptr, &handle, &disposition) == ERROR_SUCCESS;
  if (!open) handle = nullptr;
  return open;
}

bool RegistryKey::ReadDefault(std::string* value) {
  if (!open) return false;
  // One byte more than is asked for, and zeroed: the text ends even when the
  // stored value has no terminator of its own.
  wchar_t buffer[kLongestValue + 1] = {};
  DWORD type = 0;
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

// A modal box blocks until someone clicks it: shown only at an interactive
// console. A scheduled task or a script gets the notice on standard error.
void RegistryKey::ShowNotice(const char* title, const char* text) {
  if (!AtInteractiveConsole()) {
    fprintf(stderr, "%s %s", title, text);
    fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(),
              MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

bool RegistryKey::ProgramPath(std::string* path) {
  // A path that fills the buffer was cut short (and before Vista is not even
  // terminated): registering it would name another file. A path of up to 259
  // characters fits, and so does the command made of it (kLongestValue).
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  buffer[length] = L'\0';
  *path = Utf8FromWide(buffer);
  return !path->empty();
}

bool RegistryKey::CommandFor(const char* programPath, std::string* command) {
  // From "...\dl%201.1\sonaudit.exe" the shell would put its second
  // argument in place of "%2" and run nothing.
  std::string path = programPath;
  if (path.find('%') != std::string::npos) {
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(WideFromUtf8(programPath).c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    path = Utf8FromWide(shortPath);
    if (path.empty() || path.find('%') != std::string::npos) return false;
  }
  *command = "\"" + path + "\" \"%1\"";
  return true;
}

// Per user: the shell merges these classes into HKEY_CLASSES_ROOT, and a
// program without administrator rights may write them. A write below
// HKEY_CLASSES_ROOT itself lands in the machine's half and is refused to such
// a program, which since Vista is almost every program.
MenuStore& SystemMenuStore() {
  static RegistryKey key(HKEY_CURRENT_USER, "Software\\Classes\\Folder\\shell\\Sonaudit\\command");
  return key;
}
