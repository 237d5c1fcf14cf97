#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/folder_listing.h"

class FileSystem;

// A file on the list: its path (owned by the finder). Copied freely; copies
// share the path.
struct FoundFile {
  const char* path = nullptr;
  bool given = false;  // added by AddFile (a path given by itself), not found by a search
};

// A folder the search could not read, with the system's message.
struct UnreadableFolder {
  std::string path;
  std::string message;
};

// How the files of one folder are ordered among themselves.
enum class SortOrder {
  Unsorted = 0,    // as the listing yields them
  ByPath = 1,      // path, ignoring the case of A-Z
  ByExtension = 2, // text after the last ".", then path, both ignoring case
};

// The ordered list of files a run checks. A search descends into every
// subfolder first, in listing order, and then appends the folder's own
// matching files sorted among themselves: every file of a subfolder comes
// before the files of the folder above it. Each folder's entries are read
// and its listing closed before the search descends, so the depth of a tree
// is bounded by memory, not by open descriptors or the stack.
class FileFinder {
 public:
  explicit FileFinder(FileSystem& fileSystem);
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;
  ~FileFinder();

  // Appends the matching files at and below folder (no trailing separator;
  // a drive as "C:", the Linux root as the empty text). False when folder
  // cannot be listed. System folders are not entered. Within one finder
  // (one run) each folder is searched once, however many ways lead to it
  // (links, bind mounts, a folder given twice or inside another): the way
  // met first is searched, every later one is passed over and remembered
  // (RepeatedFolders), and so is every folder whose listing failed
  // (UnreadableFolders), folder itself too.
  bool Search(SortOrder order, bool uppercase, const char* folder, const char* mask);

  // Appends one path as it is.
  void AddFile(const char* path);

  // Drops every entry whose file an earlier entry names too, so that a file
  // reached by two paths is checked once; the first keeps its place. By the
  // path's text (ignoring case where names do), and between a file given
  // by itself and any other entry also by identity (FileSystem::IdentityOf):
  // a second name or a link is the same file, and the same check when the
  // same correction file stands beside both names (or none beside either).
  // Files two searches found are never compared by identity, nor is an
  // identity the file system may give to other files too. How many went.
  int DropRepeatedFiles();

  int Count() const { return static_cast<int>(entries_.size()); }
  // The path of entry index, or nullptr when there is none.
  const char* PathAt(int index) const;
  // Every entry's path in order, owned by the finder.
  std::vector<const char*> Paths() const;

  // The folders the searches could not read (or read only in part), in the
  // order they were met.
  const std::vector<UnreadableFolder>& UnreadableFolders() const { return unreadable_; }

  // The folders passed over as already searched (a second link to one, or a
  // loop), by the path they were met at, in the order met.
  const std::vector<std::string>& RepeatedFolders() const { return repeated_; }

  // The links passed over because they lead to a folder above a search's
  // top, one that holds it (a link to "/" or to the home): followed, they
  // would search the whole machine. By the path they were met at, in the
  // order met.
  const std::vector<std::string>& LinksAboveTop() const { return linksAboveTop_; }

 private:
  struct PendingFolder;
  struct IdentityHash {
    size_t operator()(const FolderIdentity& identity) const;
  };
  struct SameIdentity {
    bool operator()(const FolderIdentity& a, const FolderIdentity& b) const { return a.SameAs(b); }
  };

  // How a folder was first met: in which search, and whether by a way that
  // may lead to a folder met elsewhere (a link, a mount inside the search,
  // or below either).
  struct FirstMeeting {
    int search = 0;
    bool viaLink = false;
    bool viaMount = false;
  };
  using Meetings = std::unordered_map<FolderIdentity, FirstMeeting, IdentityHash, SameIdentity>;
  // What stands at a .wv file's correction file's name.
  struct Beside {
    enum class Kind { None, File };
    Kind kind = Kind::None;
    FolderIdentity identity;  // of the File
  };
  using Kept = std::unordered_map<FolderIdentity, std::vector<Beside>, IdentityHash, SameIdentity>;

  // Reads one folder into pending: its subfolders' names and its matching
  // files. False when there is nothing to descend into: the folder could not
  // be listed, is passed over as a repeat, or lies on a pseudo file system.
  bool ReadFolder(bool uppercase, const char* mask, PendingFolder* pending);
  bool IsRepeat(const PendingFolder& folder) const;
  Beside CorrectionFileBeside(const char* path);
  static bool SameCheck(const Beside& a, const Beside& b);
  // The folders above the search's top, to the root: by their paths' text
  // and by ".." (which on Linux leaves a link the top was reached by).
  void NoteFoldersAboveTop(const std::string& top);
  FolderIdentity ListedIdentityOf(const std::string& folder);
  bool LeadsAboveTop(const PendingFolder& folder) const;
  // Whether a subfolder is one of the folders a file system keeps at its
  // top for itself, judged by where its parent is, whatever way led there.
  bool IsDriveFolder(const PendingFolder& parent, const char* name) const;
  void AppendSorted(SortOrder order, const std::vector<FoundFile>& files);
  const char* StorePath(const char* folder, const char* name, bool uppercase);

  FileSystem& fileSystem_;
  std::vector<FoundFile> entries_;
  std::vector<std::unique_ptr<char[]>> paths_;  // the texts entries_ point to
  Meetings met_;  // the folders read so far, in every search
  int searches_ = 0;
  std::vector<UnreadableFolder> unreadable_;
  std::vector<std::string> repeated_;
  std::vector<FolderIdentity> aboveTop_;  // the current search's
  std::vector<std::string> linksAboveTop_;
};
