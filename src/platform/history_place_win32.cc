/*
 * Answers the same questions through the wide Windows calls, with UTF-8 text on the outside.
 * MakeFolders and NetworkFileSystemOf first turn their path into a full one, because both read the
 * drive or share from its beginning; ReadFileStamp takes everything from one open handle.
 */
#include "platform/history_place.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32/extended_path.h"
#include "platform/win32/system_message.h"
#include "platform/win32/wide_text.h"

std::string DefaultHistoryFolder() {
  std::wstring local;
  if (!WholeWideText([](DWORD size, wchar_t* buffer) { return GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, size); },
                     &local) ||
      local.empty())
    return std::string();
  return Utf8FromWide(local.c_str()) + "\\Sonaudit";
}

bool MakeFolders(const std::string& folder, std::string* failure) {
  std::string full;
  if (!FullPathOf(folder.c_str(), &full)) {
    *failure = SystemMessage(ERROR_INVALID_NAME);
    return false;
  }
  // From the first folder below the drive (or the share) down.
  const size_t start = full.rfind("\\\\", 0) == 0 ? full.find('\\', full.find('\\', 2) + 1) : full.find('\\');
  // For "C:\a\b" start is 2, and the parts are "C:\a" and "C:\a\b". For "\\server\share\a" start
  // is 14, the slash after the share, so neither server nor share is ever passed to
  // CreateDirectoryW.
  for (size_t slash = full.find('\\', start + 1);; slash = full.find('\\', slash + 1)) {
    const std::wstring part = ExtendedWidePath(full.substr(0, slash).c_str());
    const DWORD attributes = GetFileAttributesW(part.c_str());
    const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder already there is not created again, since the system may refuse that with another
    // error, such as access denied. ERROR_ALREADY_EXISTS covers one that appears between the check
    // and the call.
    if (!isFolder && !CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      *failure = SystemMessage(GetLastError());
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// A share named by its UNC path, or a drive letter the system maps to one.
std::string NetworkFileSystemOf(const char* path) {
  std::string full;
  if (!FullPathOf(path, &full)) return std::string();
  if (full.rfind("\\\\", 0) == 0) return "a network share";
  if (full.size() < 2 || full[1] != ':') return std::string();
  // GetDriveTypeW wants the root with its backslash: "D:\music" is asked about as "D:\". The rest
  // of the path plays no part, so it need not exist.
  const wchar_t root[] = {static_cast<wchar_t>(full[0]), L':', L'\\', L'\0'};
  return GetDriveTypeW(root) == DRIVE_REMOTE ? "a network drive" : std::string();
}

FileStamp ReadFileStamp(const char* path) {
  FileStamp stamp;
  // Asks for attributes only and shares everything, so that a file another program is reading,
  // writing or deleting can still be stamped and is not held up.
  const HANDLE handle = CreateFileW(ExtendedWidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    stamp.known = true;
    stamp.size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // FILETIME counts 100 ns steps from 1601.
    const uint64_t ticks = (static_cast<uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                           information.ftLastWriteTime.dwLowDateTime;
    // The subtraction must come first: present-day ticks times 100 would overflow 64 signed bits.
    // 116444736000000001 ticks give 100 ns; times before 1970 come out negative.
    stamp.modifiedNs = (static_cast<int64_t>(ticks) - 116444736000000000LL) * 100;
    stamp.device = information.dwVolumeSerialNumber;
    stamp.inode = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  }
  // Reached whether or not the query succeeded, so the handle is closed either way; a failed query
  // leaves the stamp unknown.
  CloseHandle(handle);
  return stamp;
}

std::string SystemErrorText(int code) { return SystemMessage(static_cast<unsigned long>(code)); }
