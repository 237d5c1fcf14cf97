#pragma once
#include <cstdint>
#include <string>

// One entry of a folder listing.
struct FolderEntry {
  const char* name = nullptr;  // valid until the listing moves on
  bool isFolder = false;       // a link to a folder counts as a folder
  bool isSpecial = false;      // a pipe, socket or device: neither file nor folder
  // A folder reached through a link: a symbolic link, a junction, any other
  // reparse point but a volume mounted in a folder.
  bool isLink = false;
  // Why an entry that may be a folder could not be examined (a link into a
  // folder the user may not enter, a dead FUSE mount, a failing disk), with
  // the system's message; empty when its kind is known. A link to nothing
  // is no such entry: it is a file that is not there.
  std::string unexamined;
};

// Which folder a listing reads, so that a search knows a folder that links
// lead to more than once, and a loop. Unknown where the platform has no such
// identity. On Linux the device and inode; on Windows the volume's serial and
// the file's ID (128 bits where the file system gives them).
struct FolderIdentity {
  bool known = false;
  // Whether device tells file systems apart: Wine gives the file systems it
  // finds mounted below a drive no serial (0), so that two side by side
  // look alike. Within a file system the folder's number still holds.
  bool fileSystemKnown = true;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t inodeHigh = 0;
  // Whether no other entry can have this identity: not where the file
  // system may give its entries one number (a FUSE file system that hands
  // out its own), nor where the system does not tell file systems apart
  // (Wine's serial 0), nor at a Windows volume's top (file ID 5 on every
  // NTFS volume, and a sector clone keeps its original's serial). Only a
  // unique identity makes a search's top or a file given by name a repeat.
  bool unique = true;

  bool SameAs(const FolderIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode && inodeHigh == other.inodeHigh;
  }
};

// An open listing of all entries of one folder ("." and ".." included where
// the platform yields them), in the platform's order. Closed when destroyed.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The next entry; false when the listing is exhausted or its reading failed.
  virtual bool Next(FolderEntry* entry) = 0;
  // Why Next stopped before the last entry (the system's message, such as a
  // failing disk's "Input/output error"); empty when it reached the end.
  virtual std::string Failure() = 0;
  virtual FolderIdentity Identity() = 0;
  // Whether the folder is the top of a mounted file system (a bind mount, a
  // volume mounted in a folder), or may be as far as the platform can tell.
  // Only such a folder, a link, or a folder below either can lead to a folder
  // met before by another way; elsewhere a repeated identity means the file
  // system numbers its folders alike (some FUSE file systems). Its lost+found
  // and trash are the file system's own.
  virtual bool IsMountTop() = 0;
  // Whether the folder lies on a pseudo file system (proc, sysfs, ...), judged
  // by the folder itself, so that a link into /proc is known as such.
  virtual bool OnPseudoFileSystem() = 0;
};
