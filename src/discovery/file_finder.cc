#include "discovery/file_finder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "discovery/mask_match.h"
#include "discovery/path_checks.h"
#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/text.h"

namespace {

// Texts compare with A-Z folded to a-z, byte by byte as unsigned values; a
// prefix comes first.
int CompareIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = FoldAsciiCase(static_cast<unsigned char>(*a));
    const unsigned char y = FoldAsciiCase(static_cast<unsigned char>(*b));
    if (x != y || x == '\0') return static_cast<int>(x) - static_cast<int>(y);
  }
}

const char* ExtensionOf(const char* path) {
  const char* dot = strrchr(path, '.');
  return dot != nullptr ? dot + 1 : "";
}

bool GoesBefore(SortOrder order, const FoundFile& a, const FoundFile& b) {
  switch (order) {
    case SortOrder::ByPath:
      return CompareIgnoringCase(a.path, b.path) < 0;
    case SortOrder::ByExtension: {
      const int byExtension = CompareIgnoringCase(ExtensionOf(a.path), ExtensionOf(b.path));
      return byExtension != 0 ? byExtension < 0 : CompareIgnoringCase(a.path, b.path) < 0;
    }
    case SortOrder::Unsorted:
      break;
  }
  return false;
}

// A folder as the system opens it: the root given as the empty text, a
// drive as "C:" (which alone would name the drive's current folder).
std::string FolderPathOf(const std::string& folder) {
  if (folder.empty() || folder.back() == ':') return folder + kPathSeparator;
  return folder;
}

bool IsDotEntry(const char* name) {
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

FileFinder::FileFinder(FileSystem& fileSystem) : fileSystem_(fileSystem) { entries_.reserve(50); }

FileFinder::~FileFinder() = default;

// A folder read and not yet finished: its subfolders are searched one after
// another, then its own files are appended.
struct FileFinder::PendingFolder {
  struct Subfolder {
    std::string name;
    bool throughLink;
  };
  std::string path;
  bool isTop = false;        // the folder a search was given
  bool throughLink = false;  // reached through a link
  bool belowLink = false;    // a folder above it was
  bool mountTop = false;     // the top of a mounted file system (or may be)
  bool belowMount = false;   // a folder above it, below the search's top, was
  FolderIdentity identity;
  std::vector<Subfolder> subfolders;  // in listing order
  size_t nextSubfolder = 0;
  std::vector<FoundFile> files;

  // Whether the way here may lead to a folder met by another way: a link, a
  // mount inside the search (a bind mount), or a folder below either.
  bool ViaLink() const { return throughLink || belowLink; }
  bool ViaMount() const { return (mountTop && !isTop) || belowMount; }
};

size_t FileFinder::IdentityHash::operator()(const FolderIdentity& identity) const {
  return std::hash<uint64_t>()((identity.inode * 31 + identity.inodeHigh) * 31 + identity.device);
}

bool FileFinder::Search(SortOrder order, bool uppercase, const char* folder, const char* mask) {
  if (folder == nullptr || mask == nullptr) return false;
  ++searches_;
  // An explicit stack of the folders being searched, not recursion: a tree
  // thousands of levels deep would otherwise exhaust the stack.
  std::vector<PendingFolder> pending(1);
  pending.back().path = folder;
  pending.back().isTop = true;
  NoteFoldersAboveTop(pending.back().path);
  if (!ReadFolder(uppercase, mask, &pending.back())) return false;
  std::string subfolder;
  while (!pending.empty()) {
    PendingFolder& current = pending.back();
    if (current.nextSubfolder == current.subfolders.size()) {
      AppendSorted(order, current.files);
      pending.pop_back();
      continue;
    }
    const PendingFolder::Subfolder& met = current.subfolders[current.nextSubfolder++];
    if (IsDriveFolder(current, met.name.c_str())) continue;
    subfolder.assign(current.path).append(1, kPathSeparator).append(met.name);
    if (IsSystemPath(fileSystem_, subfolder.c_str())) continue;
    PendingFolder next;
    next.path = subfolder;
    next.throughLink = met.throughLink;
    next.belowLink = current.ViaLink();
    next.belowMount = current.ViaMount();
    if (ReadFolder(uppercase, mask, &next)) pending.push_back(std::move(next));
  }
  return true;
}

// lost+found and the trash at the top of a file system are known by where
// they are, not by the path's text: a link to a drive's mount point leads to
// them under a path that does not show the mount.
bool FileFinder::IsDriveFolder(const PendingFolder& parent, const char* name) const {
  return kUnixFoldersAtDriveTop && parent.mountTop && IsUnixDriveFolderName(name);
}

// A folder met again is passed over: through a link, as a search's top (a
// folder given twice or inside one given before), or met first in an earlier
// search. A folder met by plain descent is a repeat only when one of the two
// ways passed a link, or a mount inside the search (a bind mount) where the
// identity tells file systems apart. Two plain ways to one identity cannot
// lead to one folder, since a folder has one parent: that file system
// numbers its folders alike (some FUSE file systems), and both are searched;
// so are two file systems mounted side by side that look alike (tmpfs under
// Wine).
//
// Where the identity is not unique (a FUSE file system that numbers every
// entry alike, Wine's mounts without a serial, a Windows volume's top) only
// the link itself is a repeat, which still ends a loop: a search's top, a
// folder met in another search or below a link may be another folder that
// looks alike, and is searched.
bool FileFinder::IsRepeat(const PendingFolder& folder) const {
  if (!folder.identity.known) return false;
  const auto first = met_.find(folder.identity);
  if (first == met_.end()) return false;
  if (folder.throughLink) return true;
  if (!folder.identity.unique) return false;
  if (folder.isTop || first->second.search != searches_) return true;
  if (folder.ViaLink() || first->second.viaLink) return true;
  return folder.identity.fileSystemKnown && (folder.ViaMount() || first->second.viaMount);
}

// Which folder a path names, as its listing tells (the identity the search
// compares); unknown when it cannot be listed.
FolderIdentity FileFinder::ListedIdentityOf(const std::string& folder) {
  std::string failure;
  std::unique_ptr<FolderListing> listing = fileSystem_.OpenListing(FolderPathOf(folder).c_str(), &failure);
  return listing ? listing->Identity() : FolderIdentity();
}

void FileFinder::NoteFoldersAboveTop(const std::string& top) {
  aboveTop_.clear();
  const FolderIdentity topIdentity = ListedIdentityOf(top);
  const auto note = [&](const FolderIdentity& identity) {
    if (!identity.known || identity.SameAs(topIdentity)) return;
    for (const FolderIdentity& noted : aboveTop_) {
      if (noted.SameAs(identity)) return;
    }
    aboveTop_.push_back(identity);
  };
  // The text's own parents where it starts at the root ("/music/a"); a
  // Windows path's (a drive's, a share's) are those of ".." too.
  if (top.size() > 1 && top[0] == kPathSeparator && top[1] != kPathSeparator) {
    for (size_t cut = top.rfind(kPathSeparator); cut != std::string::npos && cut > 0;
         cut = top.rfind(kPathSeparator, cut - 1))
      note(ListedIdentityOf(top.substr(0, cut)));
    note(ListedIdentityOf(std::string()));
  }
  // Up by "..", until the root's ".." is the root again; bounded, should a
  // file system answer every ".." with a new folder.
  std::string up = top;
  FolderIdentity below = topIdentity;
  for (int level = 0; level < 4096; ++level) {
    up.append(1, kPathSeparator).append("..");
    const FolderIdentity identity = ListedIdentityOf(up);
    if (!identity.known || identity.SameAs(below)) break;
    note(identity);
    below = identity;
  }
}

// A link that leads to the top itself is left to IsRepeat: the top is a
// folder already searched. Where the identity does not tell file systems
// apart (Wine's mounts without a drive letter), a link to another disk's top
// could look like the root's: such a link is followed.
bool FileFinder::LeadsAboveTop(const PendingFolder& folder) const {
  if (!folder.throughLink || !folder.identity.known || !folder.identity.fileSystemKnown) return false;
  for (const FolderIdentity& above : aboveTop_) {
    if (above.SameAs(folder.identity)) return true;
  }
  return false;
}

bool FileFinder::ReadFolder(bool uppercase, const char* mask, PendingFolder* pending) {
  const char* folder = pending->path.c_str();
  std::string failure;
  std::unique_ptr<FolderListing> listing = fileSystem_.OpenListing(folder, &failure);
  if (!listing) {
    if (!failure.empty()) unreadable_.push_back({pending->path, failure});
    return false;
  }
  // A link into /proc is judged by where it leads, not by its own path.
  if (listing->OnPseudoFileSystem()) return false;
  pending->identity = listing->Identity();
  pending->mountTop = listing->IsMountTop();
  if (LeadsAboveTop(*pending)) {
    linksAboveTop_.push_back(pending->path);
    return false;
  }
  if (IsRepeat(*pending)) {
    repeated_.push_back(pending->path);
    return false;
  }
  if (pending->identity.known)
    met_.emplace(pending->identity, FirstMeeting{searches_, pending->ViaLink(), pending->ViaMount()});

  FolderEntry entry;
  while (listing->Next(&entry)) {
    if (entry.isFolder) {
      if (!IsDotEntry(entry.name)) pending->subfolders.push_back({entry.name, entry.isLink});
      continue;
    }
    // An entry that could not be examined is a file to check when it bears
    // the mask (its open names the fault), and otherwise a folder that
    // could not be read: never passed over in silence.
    if (!entry.unexamined.empty() && !MatchesMask(entry.name, mask)) {
      const std::string path = std::string(pending->path).append(1, kPathSeparator).append(entry.name);
      unreadable_.push_back({path, entry.unexamined});
      continue;
    }
    // A pipe, socket or device that bears a .wv name holds no file to check,
    // and opening a pipe without a writer would wait for ever.
    if (entry.isSpecial || !MatchesMask(entry.name, mask)) continue;
    FoundFile file;
    file.path = StorePath(folder, entry.name, uppercase);
    pending->files.push_back(file);
  }
  // A listing that failed part way keeps what it gave and is named.
  failure = listing->Failure();
  if (!failure.empty()) unreadable_.push_back({pending->path, failure});
  return true;
}

void FileFinder::AppendSorted(SortOrder order, const std::vector<FoundFile>& files) {
  const size_t start = entries_.size();
  entries_.insert(entries_.end(), files.begin(), files.end());
  if (order != SortOrder::Unsorted && files.size() > 1) {
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(start), entries_.end(),
              [order](const FoundFile& a, const FoundFile& b) { return GoesBefore(order, a, b); });
  }
}

const char* FileFinder::StorePath(const char* folder, const char* name, bool uppercase) {
  const size_t folderLength = strlen(folder);
  const size_t nameLength = strlen(name);
  std::unique_ptr<char[]> text(new char[folderLength + nameLength + 2]);
  memcpy(text.get(), folder, folderLength);
  text[folderLength] = kPathSeparator;
  memcpy(text.get() + folderLength + 1, name, nameLength + 1);
  if (uppercase) UpperCaseInPlace(text.get(), folderLength + nameLength + 1);
  paths_.push_back(std::move(text));
  return paths_.back().get();
}

void FileFinder::AddFile(const char* path) {
  const size_t length = strlen(path);
  std::unique_ptr<char[]> text(new char[length + 1]);
  memcpy(text.get(), path, length + 1);
  FoundFile file;
  file.path = text.get();
  file.given = true;
  paths_.push_back(std::move(text));
  entries_.push_back(file);
}

// What stands beside a .wv file at its correction file's name (its name
// plus "c" or "C"), as far as two names of one file need to compare it.
FileFinder::Beside FileFinder::CorrectionFileBeside(const char* path) {
  Beside beside;
  for (const char* letter : {"c", "C"}) {
    const std::string candidate = std::string(path) + letter;
    if (!fileSystem_.NameInUse(candidate.c_str())) continue;
    beside.kind = Beside::Kind::File;
    beside.identity = fileSystem_.IdentityOf(candidate.c_str());
    return beside;
  }
  return beside;
}

// Two names of one .wv file (a hard link or a symbolic link to it, as in an
// rsnapshot tree) are one check only when the same correction file stands
// beside both, or none beside either: a pair is the two files together.
bool FileFinder::SameCheck(const Beside& a, const Beside& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Beside::Kind::None) return true;
  return a.identity.unique && b.identity.unique && a.identity.SameAs(b.identity);
}

int FileFinder::DropRepeatedFiles() {
  const bool anyGiven =
      std::any_of(entries_.begin(), entries_.end(), [](const FoundFile& file) { return file.given; });
  std::unordered_set<std::string> texts;
  Kept kept;       // the files kept so far, by identity: what stands beside each name kept
  Kept keptGiven;  // those of them given by themselves
  std::vector<FoundFile> unique;
  for (const FoundFile& file : entries_) {
    std::string text = file.path;
    if (kNamesIgnoreCase) UpperCaseInPlace(&text[0], text.size());
    if (!texts.insert(text).second) continue;
    // An identity the file system may give another file too drops nothing.
    const FolderIdentity identity = anyGiven ? fileSystem_.IdentityOf(file.path) : FolderIdentity();
    if (!identity.known || !identity.unique) {
      unique.push_back(file);
      continue;
    }
    const Beside beside = CorrectionFileBeside(file.path);
    const Kept& earlier = file.given ? kept : keptGiven;
    const auto names = earlier.find(identity);
    if (names != earlier.end() &&
        std::any_of(names->second.begin(), names->second.end(),
                    [&](const Beside& other) { return SameCheck(beside, other); }))
      continue;
    kept[identity].push_back(beside);
    if (file.given) keptGiven[identity].push_back(beside);
    unique.push_back(file);
  }
  const int dropped = Count() - static_cast<int>(unique.size());
  entries_.swap(unique);
  return dropped;
}

const char* FileFinder::PathAt(int index) const {
  if (static_cast<unsigned>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(index)].path;
}

std::vector<const char*> FileFinder::Paths() const {
  std::vector<const char*> paths;
  paths.reserve(entries_.size());
  for (const FoundFile& entry : entries_) paths.push_back(entry.path);
  return paths;
}
