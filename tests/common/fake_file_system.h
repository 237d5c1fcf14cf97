#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "common/fake_readable_file.h"
#include "platform/file_system.h"
#include "platform/posix/mount_table.h"

// An in-memory disk for tests: folders and files under a root "/", with
// '/'-separated paths resolved as text against a settable current folder.
// It starts with the root folder on a root mount, "/" as the current folder
// and an existing "/tmp" as the temporary folder. Files opened for writing
// record what is written to them; writes and commits can be made to fail.
class FakeFileSystem : public FileSystem {
 public:
  FakeFileSystem();

  // Setting up. Missing parent folders are created along the way.
  void AddFolder(const char* path);
  void AddFile(const char* path, const std::string& contents = std::string());
  void SetCurrentFolder(const char* path);  // nullptr: the current folder cannot be read
  void SetTempFolder(const char* path);  // nullptr: no temporary folder
  // Another file takes the name of an existing one (removed, then made anew).
  void ReplaceFile(const char* path, const std::string& contents);
  void AddMount(const char* mountPoint, const char* type = "ext4");
  // Files cannot be created or removed directly inside a read-only folder.
  void MakeReadOnly(const char* folder);
  // The folder exists but cannot be listed, with the system's message.
  void MakeUnlistable(const char* folder, const char* message = "Permission denied");
  // Listings of folder fail from the given listing on (0: every one).
  void FailListingsAfter(const char* folder, int listings, const char* message = "Input/output error");
  // Listings of folder open, yield this many entries after "." and "..",
  // then stop with the message, as a failing disk's folder does.
  void BreakListingAfter(const char* folder, int entries, const char* message = "Input/output error");
  // A link at path to the folder target: listed as a link to a folder, read
  // as that folder, with its identity.
  void AddFolderLink(const char* path, const char* target);
  // A second name of the file target (a link or a hard link): the same
  // identity, read as that file.
  void AddFileLink(const char* path, const char* target);
  // The user's own trash (nullptr: none, as on Windows).
  void SetUserTrashFolder(const char* path);
  // Reads of the file that touch these bytes fail (a failing disk).
  void FailReads(const char* path, const FakeReadableFile::Fault& fault);
  // The file exists but cannot be opened for reading, for this reason.
  void RefuseReading(const char* path, const std::string& message);
  // A write that would take a file beyond this many bytes stores what fits
  // and fails; so do all later writes to that file. With a folder, only its
  // own files are limited (a full drive beside a temporary folder with room).
  void FailWritesAfter(size_t bytes, const char* folder = nullptr);
  // A commit fails once a file holds more than this many bytes.
  void FailCommitsAfter(size_t bytes);

  // Looking at the result.
  std::string Contents(const char* path) const;           // everything written
  std::string CommittedContents(const char* path) const;  // as of the last successful commit
  int OpenFileCount() const { return openFiles; }
  int OpenCount() const { return opens; }  // successful OpenForWriting calls so far
  // Whether an interruption of the program would now remove the file at path.
  bool RemovedOnInterruption(const char* path) const;
  int ReadCount() const { return reads; }  // Read calls on files opened for reading

  // FileSystem
  bool ReadAttributes(const char* path, bool* isFolder) override;
  EntryKind LookupEntry(const char* path) override;
  bool CurrentFolder(std::string* folder) override;
  bool FullPath(const char* path, std::string* absolute) override;
  size_t DrivePrefixLength(const char* absolutePath) override;
  bool IsOnPseudoFileSystem(const char* absolutePath) override;
  bool HoldsWindowsSystemFolders(const char* absolutePath) override;
  // The fake's folders bear no attributes: every name counts by itself.
  bool MarkedAsSystemFolder(const char*) override { return true; }
  std::string WorkingForm(const char* path) override { return path; }
  // As on Linux: a ".." after a folder link is kept.
  bool AbsoluteTarget(const char* path, std::string* absolute) override;
  // Device 1 and the entry's order of creation; a link's, that of its target.
  FolderIdentity IdentityOf(const char* path) override;
  bool IsDriveRoot(const char* path) override;
  bool TempFolder(std::string* folder) override;
  // Refusals give the Linux calls' messages.
  std::unique_ptr<WritableFile> OpenForWriting(const char* path, bool exclusive,
                                               std::string* failure = nullptr) override;
  // A folder is no regular file; a missing name gives ENOENT's message.
  std::unique_ptr<ReadableFile> OpenForReading(const char* path, std::string* message) override;
  // A file directly in a read-only folder stays.
  bool RemoveFile(const char* path) override;
  // The fake's only links are the folder links its listings show: a name is
  // in use when an entry has it.
  bool NameInUse(const char* path) override { return LookupEntry(path) != EntryKind::Missing; }
  bool IsLink(const char*) override { return false; }
  // Entries in the order they were added, after "." and "..". The identity
  // is the entry's own (device 1), a link's that of its folder; a folder on
  // a pseudo mount says so.
  std::unique_ptr<FolderListing> OpenListing(const char* folder, std::string* failure) override;
  bool UserTrashFolder(std::string* folder) override;

 private:
  friend class FakeWritableFile;

  struct Entry {
    EntryKind kind = EntryKind::Folder;
    std::string contents;
    std::string committed;
    bool readOnly = false;
    int listingsLeft = -1;  // -1: any number
    int entriesBeforeBreak = -1;  // -1: the listing reads to its end
    std::string listingFailure;   // the message of a failed listing
    uint64_t sequence = 0;  // order of creation: the listing order
    std::string linkedFolder;  // the key of the folder (or file) a link leads to
  };

  // The absolute form of path, the key of its entry; empty for a relative
  // path when the current folder cannot be read.
  std::string Key(const char* path) const;
  static std::string ParentOf(const std::string& key);
  const Entry* Find(const std::string& key) const;

  std::map<std::string, Entry> entries;
  std::string currentFolder = "/";
  bool hasCurrentFolder = true;
  std::string tempFolder = "/tmp";
  bool hasTempFolder = true;
  std::string userTrash;  // empty: none
  MountTable mounts;
  size_t writeLimit = static_cast<size_t>(-1);
  std::string writeLimitFolder;  // empty: every folder
  size_t commitLimit = static_cast<size_t>(-1);
  uint64_t nextSequence = 0;
  int openFiles = 0;
  std::map<std::string, bool> removedOnInterruption;  // by key, as last set
  int opens = 0;
  std::map<std::string, FakeReadableFile::Fault> readFaults;
  std::map<std::string, std::string> readRefusals;
  int reads = 0;
};
