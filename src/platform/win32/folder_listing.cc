#include "platform/win32/folder_listing.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/descriptors.h"
#include "platform/win32/extended_path.h"
#include "platform/win32/system_message.h"
#include "platform/win32/wide_text.h"

namespace {

uint64_t Combined(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// Whether a folder is the top of a volume: a drive, or a volume mounted in a
// folder. Such a folder is a reparse point as a junction is, but it leads to
// a file system of its own, not to another folder (Wine shows each Unix
// mount as one).
bool IsVolumeTop(const std::wstring& folder) {
  std::wstring volume(folder.size() + 2, L'\0');
  if (!GetVolumePathNameW(folder.c_str(), &volume[0], static_cast<DWORD>(volume.size()))) return false;
  volume.resize(wcslen(volume.c_str()));
  std::wstring path = folder;
  while (!volume.empty() && volume.back() == L'\\') volume.pop_back();
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return CompareStringOrdinal(volume.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// FindFirstFileW already holds the first entry when the listing opens; Next
// hands it out before it asks FindNextFileW for more. Names come as UTF-8.
// An empty drive root has no entry at all, not even "." (no search handle).
class Win32FolderListing : public FolderListing {
 public:
  Win32FolderListing(const std::wstring& folder, HANDLE search, const WIN32_FIND_DATAW& first)
      : folder(folder), search(search), current(first), firstPending(search != INVALID_HANDLE_VALUE) {}
  ~Win32FolderListing() override {
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
  }

  bool Next(FolderEntry* entry) override {
    if (search == INVALID_HANDLE_VALUE) return false;
    if (firstPending) {
      firstPending = false;
    } else if (!FindNextFileW(search, &current)) {
      const DWORD error = GetLastError();
      if (error != ERROR_NO_MORE_FILES) failure = SystemMessage(error);
      return false;
    }
    name = Utf8FromWide(current.cFileName);
    entry->name = name.c_str();
    entry->isFolder = (current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry->isLink = entry->isFolder && (current.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    !IsVolumeTop(folder + (folder.back() == L'\\' ? L"" : L"\\") + current.cFileName);
    return true;
  }

  // The find data carries both: no further call to the disk.
  std::string Failure() override { return failure; }

  bool OnPseudoFileSystem() override { return false; }

  bool IsMountTop() override { return IsVolumeTop(folder); }

  // The volume and file ID of the folder itself, links followed, so that a
  // link or junction back to a folder being searched is known as that
  // folder. Without it a loop ends only where the path outgrows what a
  // listing can open, and every link in a loop multiplies the folders to
  // search on each turn: two links made a search that did not end. The
  // 128-bit ID with the 64-bit serial where the file system gives them
  // (ReFS's 64-bit index is not unique); the older pair elsewhere.
  FolderIdentity Identity() override {
    FolderIdentity identity;
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, sharing, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return identity;
    FILE_ID_INFO id;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
      identity.known = true;
      identity.device = id.VolumeSerialNumber;
      memcpy(&identity.inode, id.FileId.Identifier, sizeof identity.inode);
      memcpy(&identity.inodeHigh, id.FileId.Identifier + sizeof identity.inode, sizeof identity.inodeHigh);
    } else if (GetFileInformationByHandle(handle, &information)) {
      identity.known = true;
      identity.device = information.dwVolumeSerialNumber;
      identity.inode = Combined(information.nFileIndexHigh, information.nFileIndexLow);
    }
    identity.fileSystemKnown = identity.device != 0;
    // Every NTFS volume's top is file 5, and a sector clone keeps its
    // original's serial: two drives' tops may look alike.
    identity.unique = identity.fileSystemKnown && !IsVolumeTop(folder);
    CloseHandle(handle);
    return identity;
  }

 private:
  std::wstring folder;
  HANDLE search;
  WIN32_FIND_DATAW current;
  std::string name;  // the current entry's name, as handed out
  bool firstPending;
  std::string failure;
};

}  // namespace

std::unique_ptr<FolderListing> OpenWin32Listing(const char* folder, std::string* failure) {
  // The "\\?\" form: a folder named "Dot." is listed as itself, not as "Dot".
  const std::wstring wide = ExtendedWidePath(folder);
  if (wide.empty()) return nullptr;
  const std::wstring pattern = wide + (wide.back() == L'\\' ? L"*" : L"\\*");
  WIN32_FIND_DATAW first;
  HANDLE search = FindFirstFileW(pattern.c_str(), &first);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    NoteOpenFailure(static_cast<int>(error));
    // Nothing matched: an empty drive root, which holds no "." either.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
      return std::unique_ptr<FolderListing>(new Win32FolderListing(wide, search, first));
    // A folder gone since its parent was listed, or a file now at its name.
    const bool gone = error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
    if (failure != nullptr) *failure = gone ? std::string() : SystemMessage(error);
    return nullptr;
  }
  return std::unique_ptr<FolderListing>(new Win32FolderListing(wide, search, first));
}
