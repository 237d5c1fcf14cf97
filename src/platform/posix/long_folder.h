#pragma once
#include <string>

// Opens a folder whose path may be longer than PATH_MAX, one stretch of whole
// components at a time, so that nothing below a deep folder is out of reach
// for its path length. The empty text is the root. The folders on the way are
// only passed through (O_PATH), as a plain open would; the folder itself is
// opened with these flags. A descriptor, or -1.
int OpenLongFolder(const char* folder, int flags);

// A path as a folder descriptor and a name for the *at calls (openat,
// fstatat, unlinkat), so that an entry is reached whatever its path's length.
// A path shorter than PATH_MAX is used as it is, against the current folder;
// a longer one through its folder, opened and held for this object's
// lifetime. When that folder cannot be opened, Folder() is -1 and every call
// made with it fails (EBADF) rather than reaching some other entry.
class NameInFolder {
 public:
  explicit NameInFolder(const char* path);
  ~NameInFolder();
  NameInFolder(const NameInFolder&) = delete;
  NameInFolder& operator=(const NameInFolder&) = delete;

  int Folder() const { return folder_; }
  const char* Name() const { return name_.c_str(); }
  // Hands the held folder's descriptor over to the caller, who closes it.
  int Release() {
    held_ = false;
    return folder_;
  }

 private:
  int folder_;
  bool held_ = false;
  std::string name_;
};
