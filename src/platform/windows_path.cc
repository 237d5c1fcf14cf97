#include "platform/windows_path.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDriveLetter(const char* path) { return IsAsciiLetter(path[0]) && path[1] == ':'; }

bool IsExtendedForm(const char* path) { return std::strncmp(path, "\\\\?\\", 4) == 0; }

// Whether folder is a full path on the drive of this letter.
bool OnDrive(const char* folder, char letter) {
  return folder != nullptr && HasDriveLetter(folder) && (folder[0] | 0x20) == (letter | 0x20);
}

size_t ComponentLength(const char* text) {
  size_t length = 0;
  while (text[length] != '\0' && !IsSeparator(text[length])) ++length;
  return length;
}

// "server\share" at the start of text: its length, 0 when a part is missing.
size_t ShareLength(const char* text) {
  const size_t server = ComponentLength(text);
  if (server == 0 || !IsSeparator(text[server])) return 0;
  const size_t share = ComponentLength(text + server + 1);
  return share == 0 ? 0 : server + 1 + share;
}

// The bytes that name the drive, without the separator after it.
size_t DriveLength(const char* path) {
  if (HasDriveLetter(path)) return 2;
  const size_t prefix = WindowsNamespacePrefixLength(path);
  if (prefix > 0) {
    const char* rest = path + prefix;
    if (HasDriveLetter(rest)) return prefix + 2;
    if ((rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') && (rest[2] == 'C' || rest[2] == 'c') &&
        IsSeparator(rest[3])) {
      const size_t share = ShareLength(rest + 4);
      return share == 0 ? 0 : prefix + 4 + share;
    }
    // Another name of the namespace (a volume, a device) is a drive of its own.
    const size_t name = ComponentLength(rest);
    return name == 0 ? 0 : prefix + name;
  }
  if (IsSeparator(path[0]) && IsSeparator(path[1])) {
    const size_t share = ShareLength(path + 2);
    return share == 0 ? 0 : 2 + share;
  }
  return 0;
}

// Appends the components of a '\'-separated text, "." and ".." resolved
// against those already there (".." at the drive's top stays there).
void AppendComponents(const char* text, std::vector<std::string>* components) {
  while (*text != '\0') {
    while (IsSeparator(*text)) ++text;
    const size_t length = ComponentLength(text);
    if (length == 2 && text[0] == '.' && text[1] == '.') {
      if (!components->empty()) components->pop_back();
    } else if (length > 0 && !(length == 1 && text[0] == '.')) {
      components->emplace_back(text, length);
    }
    text += length;
  }
}

}  // namespace

size_t WindowsNamespacePrefixLength(const char* path) {
  if (path == nullptr) return 0;
  const bool prefixed = path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') && path[3] == '\\';
  return prefixed ? 4 : 0;
}

size_t WindowsDrivePrefixLength(const char* path) {
  if (path == nullptr) return 0;
  const size_t drive = DriveLength(path);
  if (drive == 0) return 0;
  return IsSeparator(path[drive]) ? drive + 1 : drive;
}

bool IsWindowsDriveText(const char* path) {
  if (path == nullptr) return false;
  const size_t drive = DriveLength(path);
  return drive > 0 && path[drive] == '\0';
}

char DriveRelativeLetter(const char* path) {
  if (path == nullptr || !HasDriveLetter(path) || path[2] == '\0' || IsSeparator(path[2])) return '\0';
  return path[0];
}

size_t WindowsLastPartStart(const char* path) {
  if (path == nullptr) return 0;
  size_t start = DriveRelativeLetter(path) != '\0' ? 2 : WindowsNamespacePrefixLength(path);
  for (size_t i = start; path[i] != '\0'; ++i)
    if (IsSeparator(path[i])) start = i + 1;
  return start;
}

bool WindowsFullPathAsText(const char* currentFolder, const char* path, std::string* full, const char* driveFolder) {
  if (path == nullptr || full == nullptr) return false;
  if (IsExtendedForm(path)) {
    *full = path;
    if (IsWindowsDriveText(path)) *full += '\\';
    return true;
  }
  std::string drive;
  std::vector<std::string> components;
  const size_t driveLength = DriveLength(path);
  // "\\", "//" and "\\server" name no share: there is no such path.
  if (driveLength == 0 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;
  const char* rest = path + driveLength;
  const char relativeToDrive = DriveRelativeLetter(path);  // "C:x"
  const bool onCurrentDrive = driveLength == 0 || (relativeToDrive != '\0' && OnDrive(currentFolder, relativeToDrive));
  if (relativeToDrive != '\0' && !onCurrentDrive && OnDrive(driveFolder, relativeToDrive)) {
    // Another drive's own current folder, as the "=D:" variable keeps it.
    drive.assign(driveFolder, 2);
    AppendComponents(driveFolder + 2, &components);
  } else if (onCurrentDrive) {
    if (currentFolder == nullptr) return false;
    const size_t currentDrive = DriveLength(currentFolder);
    if (currentDrive == 0) return false;
    drive.assign(currentFolder, currentDrive);
    // "\x" starts at the drive's top; "x" and "C:x" in the current folder.
    if (!IsSeparator(*rest)) AppendComponents(currentFolder + currentDrive, &components);
  } else {
    drive.assign(path, driveLength);
    for (char& c : drive)
      if (c == '/') c = '\\';
  }
  AppendComponents(rest, &components);
  *full = drive;
  for (const std::string& component : components) *full += '\\' + component;
  if (components.empty()) *full += '\\';
  return true;
}

std::string WindowsExtendedForm(const std::string& fullPath) {
  std::string extended;
  if (IsExtendedForm(fullPath.c_str())) {
    extended = fullPath;
  } else if (WindowsNamespacePrefixLength(fullPath.c_str()) > 0) {
    extended = "\\\\?\\" + fullPath.substr(4);
  } else if (fullPath.size() >= 2 && IsSeparator(fullPath[0]) && IsSeparator(fullPath[1])) {
    extended = "\\\\?\\UNC\\" + fullPath.substr(2);
  } else {
    extended = "\\\\?\\" + fullPath;
  }
  // "\\?\C:" alone names the volume, not the folder at its top.
  if (IsWindowsDriveText(extended.c_str())) extended += '\\';
  return extended;
}
