#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/folder_listing.h"

// What an entry lookup finds at a path.
enum class EntryKind { Missing, File, Folder };

// A file created by the program (the report): bytes in, and a commit that
// reaches the disk. Every operation says whether it worked.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Write(const char* bytes, size_t length) = 0;
  virtual bool Commit() = 0;  // flush what was written and force it to the disk
  virtual bool Close() = 0;
  // Deletes this very file, also after Close. When its name has meanwhile
  // passed to another file (or a link), nothing is deleted: the program
  // removes what it made and nothing else.
  virtual bool Remove() = 0;
  // While on, an interruption of the program (interruption.h) removes the
  // file as Remove does. Off until turned on.
  virtual void RemoveOnInterruption(bool remove) { (void)remove; }
  // The system's message for the last Write or Commit that failed.
  virtual std::string LastFailure() const = 0;
};

// A regular file open for reading (an archive), read from start to end with
// a few seeks. A read the system fails says so, with the system's message.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to length bytes at the current position into bytes; *count gets
  // how many were read (fewer only at the end of the file). False when the
  // system reports an error, its message in *message.
  virtual bool Read(void* bytes, size_t length, size_t* count, std::string* message) = 0;
  virtual bool Seek(uint64_t offset) = 0;
  virtual uint64_t Size() = 0;
  // The device that holds the file (st_dev; the volume serial number on
  // Windows): reads of one device take turns, those of two go side by side.
  virtual uint64_t Device() { return 0; }
  // Asks the system to read these bytes into its cache meanwhile, without
  // waiting for them, so that the disk works while the processor decodes.
  // A hint: where the system takes none, nothing happens.
  virtual void ReadAhead(uint64_t offset, uint64_t length) {
    (void)offset;
    (void)length;
  }
};

// The message for a path that names a pipe, a device or a folder where a
// file is to be read.
inline constexpr char kNotRegularFile[] = "not a regular file";

// The disk as the program sees it. One real implementation per platform
// (file_system_posix.cc, file_system_win32.cc) and a fake for the tests.
// Paths are zero-terminated bytes. (Names avoid those that windows.h turns
// into macros, such as CreateFile and DeleteFile.)
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attributes of a path (GetFileAttributesA / stat). False when they
  // cannot be read; otherwise *isFolder tells whether the path is a folder.
  virtual bool ReadAttributes(const char* path, bool* isFolder) = 0;

  // The directory entry a path names (FindFirstFileA + FindClose / stat).
  virtual EntryKind LookupEntry(const char* path) = 0;

  // The process's current folder, whole (GetCurrentDirectoryA / getcwd).
  virtual bool CurrentFolder(std::string* folder) = 0;

  // The path made absolute against the current folder, "." and ".." resolved
  // as text (GetFullPathNameA), whole whatever its length.
  virtual bool FullPath(const char* path, std::string* absolute) = 0;

  // The target as the log and the report name it, taken before its cleanup
  // (NormalizePath): on Linux made absolute against the current folder,
  // "." and doubled separators dropped, a ".." folded only where that cannot
  // change what it names, no link resolved; on Windows as given.
  virtual bool AbsoluteTarget(const char* path, std::string* absolute) = 0;

  // Which file or folder a path names however it is reached (links
  // followed): the device and inode on Linux, the volume's serial and the
  // file's index on Windows; unknown when the path cannot be looked up.
  virtual FolderIdentity IdentityOf(const char* path) = 0;

  // The target as every rule, search, check and report reads it. On Windows
  // its full path (FullPath; a drive's top without its separator, "C:"), so
  // that the log's folders and the report name every place whole: "sub",
  // "x.wv" and "D:x.wv" in the current folders they lie in, never a bare
  // "D:" that reads as that drive's current folder. Each short (8.3) name in
  // it is replaced by the long name it stands for (GetLongPathNameW), so
  // that no rule reads a name the file does not bear: "01_L~LE3.WV" has its
  // correction file beside its long name. On Linux the path as it is (made
  // absolute already, AbsoluteTarget), names having no short form there.
  virtual std::string WorkingForm(const char* path) = 0;

  // How many leading bytes of an absolute path form its drive prefix, the
  // separator after it included: "C:\" on Windows; on Linux the mount point
  // that holds the path (a root mount gives 1, the "/").
  virtual size_t DrivePrefixLength(const char* absolutePath) = 0;

  // Whether an absolute path lies on a pseudo file system (proc, sysfs,
  // devtmpfs, cgroup and the like), whose folders count as system folders so
  // that a scan of "/" never descends into them. Always false on Windows.
  virtual bool IsOnPseudoFileSystem(const char* absolutePath) = 0;

  // Whether the drive that holds an absolute path is one that Windows
  // writes, whose top may hold Windows's recycle bin and volume information:
  // always on Windows; on Linux vfat, exfat, ntfs, ntfs3 and fuseblk
  // (ntfs-3g), and never ext4, XFS, Btrfs or tmpfs, where a folder of those
  // names is the user's own.
  virtual bool HoldsWindowsSystemFolders(const char* absolutePath) = 0;

  // Whether the folder at a drive's top carries the mark the system's own
  // folders there (the recycle bin, the volume information) always carry:
  // on Windows the hidden or system attribute, so that an album named
  // Recycler is an album. True where folders bear no such mark (Linux).
  virtual bool MarkedAsSystemFolder(const char* absolutePath) = 0;

  // Whether a (normalised) target names a whole drive: on Windows a letter
  // and a colon (or a share's top, or either in the "\\?\" form), on Linux
  // the mount point of a file system.
  virtual bool IsDriveRoot(const char* path) = 0;

  // The temporary folder without its trailing separator, whole (GetTempPathA
  // / $TMPDIR or /tmp).
  virtual bool TempFolder(std::string* folder) = 0;

  // Creates a new file for writing. Without exclusive an existing regular
  // file at the name is removed first (never emptied in place: other names
  // of it keep their contents; a read-only or hidden one is made plain
  // first on Windows); anything else at the name makes it fail, as does
  // any entry at all with exclusive. Never follows a link at the final name.
  // On failure *failure (when given) holds the system's message.
  virtual std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive,
                                                       std::string* failure = nullptr) = 0;

  // Opens a regular file for reading, following links, and never waits on a
  // pipe or device at the name. nullptr when it cannot, with the system's
  // message (or kNotRegularFile) in *message.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const char* path, std::string* message) = 0;

  // Deletes a regular file that has this name; never a link (nor what it
  // leads to), a folder or anything else. A hard link deletes this name only.
  // False when nothing was deleted.
  virtual bool RemoveFile(const char* path) = 0;

  // Whether anything at all has this name, a link (even a broken one)
  // included, without following it.
  virtual bool NameInUse(const char* path) = 0;

  // Whether the name itself is a link (a symbolic link, a junction).
  virtual bool IsLink(const char* path) = 0;

  // A listing of every entry of a folder (no trailing separator; the empty
  // text is the Linux root, "C:" a whole drive). nullptr when the folder
  // cannot be listed: *failure (when given) then holds the system's message,
  // or the empty text when there is no folder at that name (gone since its
  // parent was listed), which is no failure.
  virtual std::unique_ptr<FolderListing> OpenListing(const char* folder, std::string* failure) = 0;

  // The user's own trash folder, whole, when the platform keeps one apart
  // from the drives' recycle bins (Linux: $XDG_DATA_HOME/Trash).
  virtual bool UserTrashFolder(std::string* folder) = 0;
};

// The file system of the platform the program was built for.
FileSystem& SystemFileSystem();
