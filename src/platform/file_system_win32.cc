#include "platform/file_system.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/interruption.h"
#include "platform/path_style.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/folder_listing.h"
#include "platform/win32/long_path.h"
#include "platform/win32/readable_file.h"
#include "platform/win32/system_message.h"
#include "platform/win32/wide_text.h"
#include "platform/windows_path.h"

namespace {

// Which file a handle holds: the volume and the file's index on it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

// A file that is an ordinary file on a disk: not a reparse point (a symbolic
// link or junction planted at the name), not a folder, not a pipe or device.
bool IsPlainDiskFile(HANDLE handle, FileIdentity* identity) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  identity->volume = information.dwVolumeSerialNumber;
  identity->indexHigh = information.nFileIndexHigh;
  identity->indexLow = information.nFileIndexLow;
  return (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// Deletes a file, first clearing the read-only attribute that refuses the
// deletion (and hidden and system with it), as its owner may: the report is
// the program's own file, even when someone made it read-only.
bool DeleteFileMadePlain(const std::wstring& path, DWORD attributes) {
  const DWORD guarding = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & guarding) != 0) {
    const DWORD plain = attributes & ~guarding;
    SetFileAttributesW(path.c_str(), plain != 0 ? plain : FILE_ATTRIBUTE_NORMAL);
  }
  return DeleteFileW(path.c_str()) != 0;
}

// Whether the name holds a plain file on a disk, and which: the name is
// opened as what it is (a link stays a link) only to ask.
bool PlainFileAtName(const std::wstring& path, FileIdentity* identity) {
  HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool plain = IsPlainDiskFile(named, identity);
  CloseHandle(named);
  return plain;
}

// The report. Commit is FlushFileBuffers, which is what "commit on flush"
// of the runtime's streams does. The path and the identity are kept so that
// removing the report never deletes a file that has taken its name since.
class Win32WritableFile : public WritableFile, private InterruptionStep {
 public:
  Win32WritableFile(HANDLE handle, const std::wstring& path, const FileIdentity& identity)
      : handle(handle), path(path), identity(identity) {}
  ~Win32WritableFile() override {
    RemoveInterruptionStep(this);
    Close();
  }

  bool Write(const char* bytes, size_t length) override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    while (length > 0) {
      // WriteFile takes a DWORD count; larger texts go in slices.
      DWORD slice = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
      DWORD written = 0;
      if (!WriteFile(handle, bytes, slice, &written, nullptr)) return Failed(SystemMessage(GetLastError()));
      if (written == 0) return Failed(SystemMessage(ERROR_DISK_FULL));
      bytes += written;
      length -= written;
    }
    return true;
  }

  bool Commit() override {
    return handle != INVALID_HANDLE_VALUE &&
           (FlushFileBuffers(handle) != 0 || Failed(SystemMessage(GetLastError())));
  }

  std::string LastFailure() const override { return lastFailure; }

  bool Close() override {
    if (handle == INVALID_HANDLE_VALUE) return false;
    BOOL closed = CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    return closed != 0;
  }

  bool Remove() override {
    FileIdentity now;
    const bool same = PlainFileAtName(path, &now) && now.volume == identity.volume &&
                      now.indexHigh == identity.indexHigh && now.indexLow == identity.indexLow;
    return same && DeleteFileMadePlain(path, GetFileAttributesW(path.c_str()));
  }

  void RemoveOnInterruption(bool remove) override {
    if (remove)
      AddInterruptionStep(this);
    else
      RemoveInterruptionStep(this);
  }

 private:
  // Runs on the console's handler thread while the program still holds the
  // file open without sharing its deletion: it is closed first.
  void UndoOnInterruption() override {
    Close();
    Remove();
  }

  // Keeps the system's message of a failed call; always false.
  bool Failed(const std::string& message) {
    lastFailure = message;
    return false;
  }

  HANDLE handle;
  std::wstring path;
  FileIdentity identity;
  std::string lastFailure;
};

class Win32FileSystem : public FileSystem {
 public:
  bool ReadAttributes(const char* path, bool* isFolder) override {
    if (path == nullptr) return false;
    DWORD attributes = GetFileAttributesW(ExtendedWidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (isFolder != nullptr) *isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
  }

  EntryKind LookupEntry(const char* path) override {
    if (path == nullptr) return EntryKind::Missing;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(ExtendedWidePath(path).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return EntryKind::Missing;
    FindClose(search);
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
  }

  bool CurrentFolder(std::string* folder) override {
    // The result is the length without the terminator, or the room needed
    // (terminator included) when the buffer is too small.
    std::wstring wide;
    if (!WholeWideText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); }, &wide))
      return false;
    *folder = Utf8FromWide(wide.c_str());
    return true;
  }

  // Made as text: GetFullPathNameW would drop a name's trailing dot and turn
  // a device name such as aux.wv into the device.
  bool FullPath(const char* path, std::string* absolute) override { return FullPathOf(path, absolute); }

  // The target stays as typed: the log shows what the user gave.
  bool AbsoluteTarget(const char* path, std::string* absolute) override {
    if (path == nullptr) return false;
    *absolute = path;
    return true;
  }

  // Opened only to ask, as what it leads to; a folder too (backup semantics).
  FolderIdentity IdentityOf(const char* path) override {
    FolderIdentity identity;
    if (path == nullptr) return identity;
    HANDLE handle = CreateFileW(ExtendedWidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return identity;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
      identity.known = true;
      identity.device = information.dwVolumeSerialNumber;
      identity.inode = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
      // Wine gives the file systems it finds mounted below a drive serial 0.
      identity.unique = information.dwVolumeSerialNumber != 0;
    }
    CloseHandle(handle);
    return identity;
  }

  std::string WorkingForm(const char* path) override {
    if (path == nullptr) return std::string();
    std::string full;
    if (!FullPathOf(path, &full)) return LongPathOf(path);
    // Only a drive's top ends in a separator: "C:\" is the drive "C:".
    if (full.size() > 1 && (full.back() == '\\' || full.back() == '/')) full.pop_back();
    return LongPathOf(full.c_str());
  }

  // "C:\", "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\": a share's top is
  // a drive's top for the system-folder rules.
  size_t DrivePrefixLength(const char* absolutePath) override { return WindowsDrivePrefixLength(absolutePath); }

  bool IsOnPseudoFileSystem(const char*) override { return false; }
  bool HoldsWindowsSystemFolders(const char*) override { return true; }

  // The recycle bin and the volume information are made hidden and system
  // by Windows itself; a folder of those names without either is the
  // user's own.
  bool MarkedAsSystemFolder(const char* absolutePath) override {
    const DWORD attributes = GetFileAttributesW(ExtendedWidePath(absolutePath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  }

  // A letter and a colon ("C:"), a share ("\\server\share") and a drive in
  // the "\\?\" form; never a folder whose name is short ("sub", "CD1").
  bool IsDriveRoot(const char* path) override { return path != nullptr && IsWindowsDriveText(path); }

  bool TempFolder(std::string* folder) override {
    std::wstring wide;
    if (!WholeWideText([](DWORD size, wchar_t* buffer) { return GetTempPathW(size, buffer); }, &wide)) return false;
    *folder = Utf8FromWide(wide.c_str());
    // The folder comes with a trailing backslash; the report joins its own.
    if (!folder->empty() && (folder->back() == '\\' || folder->back() == '/')) folder->pop_back();
    return true;
  }

  std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive,
                                               std::string* failure = nullptr) override {
    if (path == nullptr) return nullptr;
    std::string ignored;
    if (failure == nullptr) failure = &ignored;
    // A link at the name is refused before the open, and the open itself
    // takes a link planted in the meantime as what it is (the link, not its
    // target), so the report never writes through one.
    const std::wstring wide = ExtendedWidePath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      *failure = "a link stands at the name";
      return nullptr;
    }
    // An old report is removed, never emptied in place (CREATE_ALWAYS would
    // empty every name of a hard-linked one); the new file is made afresh.
    if (!exclusive && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      DeleteFileMadePlain(wide, attributes);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      *failure = SystemMessage(GetLastError());
      return nullptr;
    }
    FileIdentity identity;
    if (!IsPlainDiskFile(handle, &identity)) {
      CloseHandle(handle);
      *failure = kNotRegularFile;
      return nullptr;
    }
    return std::unique_ptr<WritableFile>(new Win32WritableFile(handle, wide, identity));
  }

  std::unique_ptr<ReadableFile> OpenForReading(const char* path, std::string* message) override {
    if (path == nullptr) return nullptr;
    return OpenWin32ReadableFile(path, message);
  }

  bool RemoveFile(const char* path) override {
    if (path == nullptr) return false;
    const std::wstring wide = ExtendedWidePath(path);
    FileIdentity identity;
    return PlainFileAtName(wide, &identity) && DeleteFileMadePlain(wide, GetFileAttributesW(wide.c_str()));
  }

  // GetFileAttributesW reports a link itself, not what it leads to, and finds
  // a broken one too.
  bool NameInUse(const char* path) override {
    return path != nullptr && GetFileAttributesW(ExtendedWidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool IsLink(const char* path) override {
    const DWORD attributes = path != nullptr ? GetFileAttributesW(ExtendedWidePath(path).c_str()) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  std::unique_ptr<FolderListing> OpenListing(const char* folder, std::string* failure) override {
    return folder != nullptr ? OpenWin32Listing(folder, failure) : nullptr;
  }

  // Windows keeps deleted files in each drive's recycle bin, which the
  // search knows by name.
  bool UserTrashFolder(std::string*) override { return false; }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}
