#include "platform/file_system.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "platform/folder_listing_win32.h"
#include "platform/path_style.h"

static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The report. Commit is FlushFileBuffers, which is what "commit on flush"
// of the runtime's streams does.
class Win32WritableFile : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE handle) : handle(handle) {}
  ~Win32WritableFile() override { Close(); }

  bool Write(const char* bytes, size_t length) override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    while (length > 0) {
      // WriteFile takes a DWORD count; larger texts go in slices.
      DWORD slice = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
      DWORD written = 0;
      if (!WriteFile(handle, bytes, slice, &written, nullptr) || written == 0) return false;
      bytes += written;
      length -= written;
    }
    return true;
  }

  bool Commit() override { return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0; }

  bool Close() override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    BOOL closed = CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return closed != 0;
  }

 private:
  HANDLE handle;
};

// A file that is an ordinary file on a disk: not a reparse point (a symbolic
// link or junction planted at the name), not a folder, not a pipe or device.
static bool IsPlainDiskFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  return (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

class Win32FileSystem : public FileSystem {
 public:
  bool ReadAttributes(const char* path, bool* isFolder) override {
    if (path == nullptr) return false;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (isFolder != nullptr) *isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
  }

  EntryKind LookupEntry(const char* path) override {
    if (path == nullptr) return EntryKind::Missing;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path, &entry);
    if (search == INVALID_HANDLE_VALUE) return EntryKind::Missing;
    FindClose(search);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
  }

  bool CurrentFolder(char* buffer, size_t size) override {
    if (buffer == nullptr || size == 0 || size > MAXDWORD) return false;
    // The result is the length without the terminator, or the room needed
    // (terminator included) when the buffer is too small.
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
    return length != 0 && length < size;
  }

  bool FullPath(const char* path, char* buffer, size_t size) override {
    if (path == nullptr || buffer == nullptr || size == 0 || size > MAXDWORD) return false;
    DWORD length = GetFullPathNameA(path, static_cast<DWORD>(size), buffer, nullptr);
    return length != 0 && length < size;
  }

  // "C:\": the letter, the colon and the separator after them; "C:" alone
  // has only the two. Other paths (a network path) have none.
  size_t DrivePrefixLength(const char* absolutePath) override {
    if (absolutePath == nullptr) return 0;
    size_t length = std::strlen(absolutePath);
    if (length < 2 || absolutePath[1] != ':') return 0;
    return length < 3 ? length : 3;
  }

  bool IsOnPseudoFileSystem(const char*) override { return false; }

  // Judged by the text alone: two or three characters that start with a
  // letter ("C:", or a folder named like "Mus") announce a drive.
  bool IsDriveRoot(const char* path) override {
    if (path == nullptr) return false;
    size_t length = std::strlen(path);
    return (length == 2 || length == 3) && IsAsciiLetter(path[0]);
  }

  bool TempFolder(char* buffer, size_t size) override {
    if (buffer == nullptr || size == 0 || size > MAXDWORD) return false;
    DWORD length = GetTempPathA(static_cast<DWORD>(size), buffer);
    if (length == 0 || length >= size) return false;
    // The folder comes with a trailing backslash; the report joins its own.
    if (buffer[length - 1] == '\\' || buffer[length - 1] == '/') buffer[length - 1] = '\0';
    return true;
  }

  std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive) override {
    if (path == nullptr) return nullptr;
    // A link at the name is refused before the open, and the open itself
    // takes a link planted in the meantime as what it is (the link, not its
    // target), so the report never writes through one.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return nullptr;
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, exclusive ? CREATE_NEW : CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!IsPlainDiskFile(handle)) {
      CloseHandle(handle);
      return nullptr;
    }
    return std::unique_ptr<WritableFile>(new Win32WritableFile(handle));
  }

  bool RemoveFile(const char* path) override { return path != nullptr && DeleteFileA(path) != 0; }

  // GetFileAttributesA reports a link itself, not what it leads to, and finds
  // a broken one too.
  bool NameInUse(const char* path) override {
    return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  }

  bool IsLink(const char* path) override {
    const DWORD attributes = path != nullptr ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  std::unique_ptr<FolderListing> OpenListing(const char* folder) override {
    return folder != nullptr ? OpenWin32Listing(folder) : nullptr;
  }
};

FileSystem& SystemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}
