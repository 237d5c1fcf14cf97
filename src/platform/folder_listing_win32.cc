#include "platform/folder_listing_win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

static uint64_t Combined(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// FindFirstFileA already holds the first entry when the listing opens; Next
// hands it out before it asks FindNextFileA for more.
class Win32FolderListing : public FolderListing {
 public:
  Win32FolderListing(HANDLE search, const WIN32_FIND_DATAA& first) : search(search), current(first) {}
  ~Win32FolderListing() override { FindClose(search); }

  bool Next(FolderEntry* entry) override {
    if (firstPending) {
      firstPending = false;
    } else if (!FindNextFileA(search, &current)) {
      return false;
    }
    entry->name = current.cFileName;
    entry->isFolder = (current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
  }

  // The find data carries both: no further call to the disk.
  EntryDetails Details() override {
    EntryDetails details;
    details.creationTime = Combined(current.ftCreationTime.dwHighDateTime, current.ftCreationTime.dwLowDateTime);
    details.size = static_cast<int64_t>(Combined(current.nFileSizeHigh, current.nFileSizeLow));
    return details;
  }

  // Windows enters a link to a folder like a folder and keeps no record of
  // where it has been; a loop of junctions ends where the path outgrows
  // the 260-byte limit and the listing no longer opens.
  FolderIdentity Identity() override { return FolderIdentity(); }

 private:
  HANDLE search;
  WIN32_FIND_DATAA current;
  bool firstPending = true;
};

std::unique_ptr<FolderListing> OpenWin32Listing(const char* folder) {
  const std::string pattern = std::string(folder) + "\\*";
  WIN32_FIND_DATAA first;
  HANDLE search = FindFirstFileA(pattern.c_str(), &first);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<FolderListing>(new Win32FolderListing(search, first));
}
