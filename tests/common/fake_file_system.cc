/*
 * Keeps a whole disk in one map from absolute path to entry, so that code under test can open,
 * write, list and remove files without touching a real one. Paths given to the methods are turned
 * into map keys as text before the lookup, and parents and children are found by comparing keys,
 * as entries hold no pointers to each other. An open output file goes back to the map by its key
 * at each write and commit, so it notices when its entry has been removed meanwhile. A creation
 * number in each entry serves as listing order and as file identity. Set-up calls plant limits and
 * failures in the same state, and the calls that open, write, commit or list consult them.
 */
#include "common/fake_file_system.h"

#include <algorithm>
#include <vector>

#include "platform/posix/absolute_path.h"

// Holds a key and a creation number instead of a pointer to its entry, because the entry can be
// erased while the file is still open. The FakeFileSystem must outlive it: even the destructor,
// through Close, writes to the open-file count there.
class FakeWritableFile : public WritableFile {
 public:
  FakeWritableFile(FakeFileSystem& fileSystem, const std::string& key, uint64_t sequence)
      : fileSystem(fileSystem), key(key), sequence(sequence) {
    ++fileSystem.openFiles;
  }
  ~FakeWritableFile() override { Close(); }

  // Stores bytes up to the limit and then fails, like a drive filling up. With a limit of 10 and 8
  // bytes already held, a write of 5 appends 2, returns false and sets failed, so that even a
  // later write of 1 byte is refused. A write that ends exactly on the limit succeeds.
  bool Write(const char* bytes, size_t length) override {
    if (!open || failed) return false;
    std::string* contents = Contents();
    if (contents == nullptr) return true;  // removed while open: the bytes go nowhere, as on POSIX
    const std::string& limited = fileSystem.writeLimitFolder;
    // The slash added to the folder keeps siblings with a longer name out: a limit on "/a" covers
    // "/a/x" and "/a/b/x" but not "/ab/x".
    const bool inLimitedFolder = limited.empty() || key.compare(0, limited.size() + 1, limited + "/") == 0;
    const size_t limit = inLimitedFolder ? fileSystem.writeLimit : static_cast<size_t>(-1);
    // Tested before subtracting because the sizes are unsigned: a limit set below what the file
    // already holds must give a room of 0, not a huge number.
    size_t room = limit > contents->size() ? limit - contents->size() : 0;
    if (length > room) {
      contents->append(bytes, room);
      failed = true;
      lastFailure = "No space left on device";
      return false;
    }
    contents->append(bytes, length);
    return true;
  }

  // Copies the written bytes to the committed ones, which is how a test tells data that was merely
  // written from data made durable. On failure the previous committed bytes stay. A file removed
  // while open commits successfully, in line with Write. An earlier failed write does not by
  // itself make a commit fail.
  bool Commit() override {
    if (!open) return false;
    auto found = fileSystem.entries.find(key);
    if (found == fileSystem.entries.end()) return true;
    if (found->second.contents.size() > fileSystem.commitLimit) {
      lastFailure = "Input/output error";
      return false;
    }
    found->second.committed = found->second.contents;
    return true;
  }

  // The open flag makes the count go down once per object, though the destructor calls this again
  // after an explicit Close; the second call returns false.
  bool Close() override {
    if (!open) return false;
    open = false;
    --fileSystem.openFiles;
    return true;
  }

  void RemoveOnInterruption(bool remove) override { fileSystem.removedOnInterruption[key] = remove; }
  std::string LastFailure() const override { return lastFailure; }

  // Only the very file this object made: not one that took its name since.
  bool Remove() override {
    auto found = fileSystem.entries.find(key);
    // ReplaceFile gives the name a new creation number, so an object made before it no longer
    // matches and leaves the new file alone. Reopening the same name for writing keeps the number,
    // and the match with it.
    if (found == fileSystem.entries.end() || found->second.kind != EntryKind::File ||
        found->second.sequence != sequence)
      return false;
    const FakeFileSystem::Entry* parent = fileSystem.Find(FakeFileSystem::ParentOf(key));
    if (parent != nullptr && parent->readOnly) return false;
    fileSystem.entries.erase(found);
    return true;
  }

 private:
  // Looked up afresh at each call; nullptr means that no entry has the name any more.
  std::string* Contents() {
    auto found = fileSystem.entries.find(key);
    return found == fileSystem.entries.end() ? nullptr : &found->second.contents;
  }

  FakeFileSystem& fileSystem;
  std::string key;
  uint64_t sequence;
  bool open = true;
  bool failed = false;
  std::string lastFailure;
};

FakeFileSystem::FakeFileSystem() {
  // The root is entered by hand because AddFolder returns early for "/", which is also where its
  // recursion ends.
  entries["/"] = Entry();
  nextSequence = 1;  // 0 is the root's: the sequence is also a folder's identity
  mounts.Add("/", "ext4");
  AddFolder("/tmp");
}

// An empty result matches no entry, so lookups treat a path that cannot be resolved as a missing
// one.
std::string FakeFileSystem::Key(const char* path) const {
  std::string absolute;
  if (!AbsolutePathAsText(hasCurrentFolder ? currentFolder.c_str() : nullptr, path, &absolute)) return std::string();
  return absolute;
}

// "/a/b" gives "/a" and "/a" gives "/". The first slash needs its own case, as cutting there would
// leave an empty string.
std::string FakeFileSystem::ParentOf(const std::string& key) {
  size_t lastSlash = key.rfind('/');
  return lastSlash == 0 ? "/" : key.substr(0, lastSlash);
}

const FakeFileSystem::Entry* FakeFileSystem::Find(const std::string& key) const {
  auto found = entries.find(key);
  return found == entries.end() ? nullptr : &found->second;
}

// Creates the parents first, by recursion, so they get lower creation numbers than the folder
// itself. An entry that already exists keeps its number, and so its identity and its place in
// listings.
void FakeFileSystem::AddFolder(const char* path) {
  std::string key = Key(path);
  if (key.empty() || key == "/") return;
  AddFolder(ParentOf(key).c_str());
  if (entries.count(key) == 0) entries[key].sequence = nextSequence++;
  entries[key].kind = EntryKind::Folder;
}

void FakeFileSystem::AddFile(const char* path, const std::string& contents) {
  std::string key = Key(path);
  if (key.empty() || key == "/") return;
  AddFolder(ParentOf(key).c_str());
  if (entries.count(key) == 0) entries[key].sequence = nextSequence++;
  Entry& entry = entries[key];
  entry.kind = EntryKind::File;
  entry.contents = contents;
  // A file planted by the test counts as already committed, unlike one that OpenForWriting has
  // just created.
  entry.committed = contents;
}

void FakeFileSystem::SetCurrentFolder(const char* path) {
  hasCurrentFolder = path != nullptr;
  // A relative path is resolved against the previous current folder: from "/a", "b" leads to
  // "/a/b". The flag is set first because Key reads it. The folder is not created here.
  if (hasCurrentFolder) currentFolder = Key(path);
}

void FakeFileSystem::ReplaceFile(const char* path, const std::string& contents) {
  // Erasing first is what makes this another file: AddFile alone would keep the old creation
  // number, and with it the old identity.
  entries.erase(Key(path));
  AddFile(path, contents);
}

void FakeFileSystem::SetTempFolder(const char* path) {
  hasTempFolder = path != nullptr;
  if (hasTempFolder) tempFolder = path;
}

void FakeFileSystem::AddMount(const char* mountPoint, const char* type) { mounts.Add(mountPoint, type); }

// The mark is checked on the direct parent alone, so files in subfolders are unaffected. It also
// stops OpenForWriting from emptying a file that is already there. The set-up calls ignore it, so
// a test can still add files afterwards.
void FakeFileSystem::MakeReadOnly(const char* folder) {
  AddFolder(folder);
  auto found = entries.find(Key(folder));
  if (found != entries.end()) found->second.readOnly = true;
}

// The limit is read at each write, so it also takes effect on files that are already open.
void FakeFileSystem::FailWritesAfter(size_t bytes, const char* folder) {
  writeLimit = bytes;
  writeLimitFolder = folder != nullptr ? Key(folder) : std::string();
}

void FakeFileSystem::FailCommitsAfter(size_t bytes) { commitLimit = bytes; }

// Gives an empty string for a missing file as well as for an empty one; LookupEntry tells the two
// apart.
std::string FakeFileSystem::Contents(const char* path) const {
  const Entry* entry = Find(Key(path));
  return entry == nullptr ? std::string() : entry->contents;
}

std::string FakeFileSystem::CommittedContents(const char* path) const {
  const Entry* entry = Find(Key(path));
  return entry == nullptr ? std::string() : entry->committed;
}

bool FakeFileSystem::ReadAttributes(const char* path, bool* isFolder) {
  EntryKind kind = LookupEntry(path);
  if (kind == EntryKind::Missing) return false;
  // On a missing entry isFolder is left untouched, so its value counts only after a return of
  // true.
  if (isFolder != nullptr) *isFolder = kind == EntryKind::Folder;
  return true;
}

EntryKind FakeFileSystem::LookupEntry(const char* path) {
  if (path == nullptr) return EntryKind::Missing;
  const Entry* entry = Find(Key(path));
  return entry == nullptr ? EntryKind::Missing : entry->kind;
}

bool FakeFileSystem::CurrentFolder(std::string* folder) {
  if (!hasCurrentFolder) return false;
  *folder = currentFolder;
  return true;
}

bool FakeFileSystem::FullPath(const char* path, std::string* absolute) {
  return AbsolutePathAsText(hasCurrentFolder ? currentFolder.c_str() : nullptr, path, absolute);
}

size_t FakeFileSystem::DrivePrefixLength(const char* absolutePath) { return mounts.DrivePrefixLength(absolutePath); }

bool FakeFileSystem::IsOnPseudoFileSystem(const char* absolutePath) {
  return mounts.IsOnPseudoFileSystem(absolutePath);
}

bool FakeFileSystem::HoldsWindowsSystemFolders(const char* absolutePath) {
  return mounts.IsOnWindowsFileSystem(absolutePath);
}

bool FakeFileSystem::IsDriveRoot(const char* path) {
  std::string key = path != nullptr ? Key(path) : std::string();
  return !key.empty() && mounts.IsMountPoint(key.c_str());
}

bool FakeFileSystem::TempFolder(std::string* folder) {
  if (!hasTempFolder) return false;
  *folder = tempFolder;
  return true;
}

// Sets the message of the next possible refusal before testing for it, so each early return
// already carries the right text, and clears it once all have passed. Parent folders are not
// created, unlike in AddFile: a missing one is a refusal. An existing file is emptied unless
// exclusive is set.
std::unique_ptr<WritableFile> FakeFileSystem::OpenForWriting(const char* path, bool exclusive, std::string* failure) {
  std::string ignored;
  if (failure == nullptr) failure = &ignored;
  *failure = "Is a directory";
  if (path == nullptr || path[0] == '\0') return nullptr;
  std::string key = Key(path);
  if (key.empty() || key == "/") return nullptr;
  const Entry* parent = Find(ParentOf(key));
  *failure = parent == nullptr ? "No such file or directory"
             : parent->kind != EntryKind::Folder ? "Not a directory"
                                                  : "Permission denied";
  if (parent == nullptr || parent->kind != EntryKind::Folder || parent->readOnly) return nullptr;
  const Entry* existing = Find(key);
  *failure = existing != nullptr && existing->kind == EntryKind::Folder ? "Is a directory" : "File exists";
  if (existing != nullptr && (exclusive || existing->kind == EntryKind::Folder)) return nullptr;
  failure->clear();
  // Emptying a file keeps it the same file; a new name makes a new one.
  if (existing == nullptr) entries[key].sequence = nextSequence++;
  Entry& entry = entries[key];
  entry.kind = EntryKind::File;
  entry.contents.clear();
  // Emptying takes effect on the committed bytes at once, so until the next successful Commit the
  // old contents are gone from CommittedContents too.
  entry.committed.clear();
  ++opens;
  return std::unique_ptr<WritableFile>(new FakeWritableFile(*this, key, entry.sequence));
}

void FakeFileSystem::MakeUnlistable(const char* folder, const char* message) {
  FailListingsAfter(folder, 0, message);
}

// Kept by path, apart from the entries, so it may be set before the file exists and survives
// ReplaceFile. It is looked up when the file is opened.
void FakeFileSystem::FailReads(const char* path, const FakeReadableFile::Fault& fault) {
  readFaults[Key(path)] = fault;
}

void FakeFileSystem::RefuseReading(const char* path, const std::string& message) {
  readRefusals[Key(path)] = message;
}

// The planted refusal comes after the tests for existence and kind, so a missing file reports that
// it is missing even when a refusal is set for its path. A null path returns without a message. On
// the other failures message is written unchecked, so it must not be null.
std::unique_ptr<ReadableFile> FakeFileSystem::OpenForReading(const char* path, std::string* message) {
  if (path == nullptr) return nullptr;
  const std::string key = Key(path);
  const Entry* entry = Find(key);
  if (entry == nullptr) {
    *message = "No such file or directory";
    return nullptr;
  }
  if (entry->kind != EntryKind::File) {
    *message = kNotRegularFile;
    return nullptr;
  }
  auto refusal = readRefusals.find(key);
  if (refusal != readRefusals.end()) {
    *message = refusal->second;
    return nullptr;
  }
  auto fault = readFaults.find(key);
  return std::unique_ptr<ReadableFile>(new FakeReadableFile(
      entry->contents, fault != readFaults.end() ? fault->second : FakeReadableFile::Fault(), &reads));
}


// With listings at 2, two calls of OpenListing succeed, counting down to 1 and then 0, and later
// ones fail. The message field is shared with BreakListingAfter, so the later of the two calls
// sets it for both.
void FakeFileSystem::FailListingsAfter(const char* folder, int listings, const char* message) {
  AddFolder(folder);
  entries[Key(folder)].listingsLeft = listings;
  entries[Key(folder)].listingFailure = message;
}

void FakeFileSystem::BreakListingAfter(const char* folder, int entriesFirst, const char* message) {
  AddFolder(folder);
  entries[Key(folder)].entriesBeforeBreak = entriesFirst;
  entries[Key(folder)].listingFailure = message;
}

// The link is a folder entry of its own, with its own creation number. The target is resolved
// against the current folder, not the link's, and need not exist yet. Links are followed one step:
// a target that is itself a link is not followed further.
void FakeFileSystem::AddFolderLink(const char* path, const char* target) {
  AddFolder(path);
  entries[Key(path)].linkedFolder = Key(target);
}

void FakeFileSystem::AddFileLink(const char* path, const char* target) {
  AddFile(path);
  entries[Key(path)].linkedFolder = Key(target);
}

bool FakeFileSystem::AbsoluteTarget(const char* path, std::string* absolute) {
  return AbsolutePathKeepingLinks(
      hasCurrentFolder ? currentFolder.c_str() : nullptr, path,
      [this](const std::string& folder) {
        // True for an existing folder that is no link; files and missing names give false.
        const Entry* entry = Find(folder);
        return entry != nullptr && entry->kind == EntryKind::Folder && entry->linkedFolder.empty();
      },
      absolute);
}

FolderIdentity FakeFileSystem::IdentityOf(const char* path) {
  FolderIdentity identity;
  const std::string key = path != nullptr ? Key(path) : std::string();
  const Entry* entry = Find(key);
  if (entry == nullptr) return identity;
  // A link whose target is missing falls back to its own number. A link to "/tmp" reports inode 1,
  // as "/tmp" is the first entry made after the root.
  if (!entry->linkedFolder.empty() && Find(entry->linkedFolder) != nullptr) entry = Find(entry->linkedFolder);
  identity.known = true;
  identity.device = 1;
  identity.inode = entry->sequence;
  return identity;
}

void FakeFileSystem::SetUserTrashFolder(const char* path) { userTrash = path != nullptr ? path : ""; }

bool FakeFileSystem::UserTrashFolder(std::string* folder) {
  if (userTrash.empty()) return false;
  *folder = userTrash;
  return true;
}

namespace {

// Works on its own copy of the names, so entries added or removed during a listing do not show up
// in it. The name pointers handed out by Next point into that copy and are valid only while the
// listing lives.
class FakeFolderListing : public FolderListing {
 public:
  FakeFolderListing(std::vector<std::pair<std::string, bool>> entries, std::vector<std::string> links,
                    FolderIdentity identity, bool pseudo, bool mountTop, std::string failure)
      : entries_(std::move(entries)), links_(std::move(links)), identity_(identity), pseudo_(pseudo),
        mountTop_(mountTop), failure_(std::move(failure)) {}
  bool Next(FolderEntry* entry) override {
    if (next_ >= entries_.size()) {
      // Marks that the reader has reached the end; before that Failure stays empty, even when a
      // break is planned.
      stopped_ = true;
      return false;
    }
    entry->name = entries_[next_].first.c_str();
    entry->isFolder = entries_[next_].second;
    entry->isLink = std::find(links_.begin(), links_.end(), entries_[next_].first) != links_.end();
    ++next_;
    return true;
  }
  // The message once the listing stopped early, as a real one gives it.
  std::string Failure() override { return stopped_ ? failure_ : std::string(); }
  FolderIdentity Identity() override { return identity_; }
  bool IsMountTop() override { return mountTop_; }
  bool OnPseudoFileSystem() override { return pseudo_; }

 private:
  std::vector<std::pair<std::string, bool>> entries_;
  std::vector<std::string> links_;  // the names that are links to folders
  FolderIdentity identity_;
  bool pseudo_;
  bool mountTop_;  // the root, or a folder given to AddMount
  std::string failure_;  // empty: the listing reads to its end
  size_t next_ = 0;
  bool stopped_ = false;
};

}  // namespace

// A missing folder, or a file in its place, returns nullptr with an empty failure; a message comes
// only from a planted one. The countdown and the planned break belong to the path asked for, even
// when it is a link and the names come from its target.
std::unique_ptr<FolderListing> FakeFileSystem::OpenListing(const char* folder, std::string* failure) {
  if (failure != nullptr) failure->clear();
  if (folder == nullptr) return nullptr;
  const std::string key = folder[0] == '\0' ? std::string("/") : Key(folder);
  auto found = entries.find(key);
  if (found == entries.end() || found->second.kind != EntryKind::Folder) return nullptr;
  if (found->second.listingsLeft == 0) {
    if (failure != nullptr) *failure = found->second.listingFailure;
    return nullptr;
  }
  if (found->second.listingsLeft > 0) --found->second.listingsLeft;
  // A link is read as the folder it leads to.
  const std::string read = found->second.linkedFolder.empty() ? key : found->second.linkedFolder;
  // The root already ends in a slash; adding another would give "//", which no key begins with.
  const std::string prefix = read == "/" ? read : read + "/";
  std::vector<std::pair<uint64_t, std::pair<std::string, bool>>> children;
  std::vector<std::string> links;
  for (const auto& candidate : entries) {
    const std::string& path = candidate.first;
    // Keeps direct children only. For "/a" the prefix is "/a/": "/a/b" passes, "/ab" fails the
    // comparison, and "/a/b/c" is dropped by the next test for its further slash. The size test
    // drops the root from its own listing.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    if (path.find('/', prefix.size()) != std::string::npos) continue;
    children.push_back({candidate.second.sequence,
                        {path.substr(prefix.size()), candidate.second.kind == EntryKind::Folder}});
    if (!candidate.second.linkedFolder.empty()) links.push_back(path.substr(prefix.size()));
  }
  // The map runs in order of path; sorting by creation number gives the order in which entries
  // were added.
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, bool>> listed = {{".", true}, {"..", true}};
  for (auto& child : children) listed.push_back(std::move(child.second));
  const int breakAfter = found->second.entriesBeforeBreak;
  const bool breaks = breakAfter >= 0;
  // The 2 stands for "." and "..", which do not count as entries: a break after 1 in a folder of 3
  // cuts 5 names to 3. A folder with fewer children than the break is listed whole, yet still ends
  // with the failure.
  if (breaks && static_cast<size_t>(breakAfter) + 2 < listed.size()) listed.resize(static_cast<size_t>(breakAfter) + 2);
  FolderIdentity identity;
  identity.known = true;
  identity.device = 1;
  auto readEntry = entries.find(read);
  identity.inode = readEntry != entries.end() ? readEntry->second.sequence : found->second.sequence;
  return std::unique_ptr<FolderListing>(new FakeFolderListing(
      std::move(listed), std::move(links), identity, mounts.IsOnPseudoFileSystem(key.c_str()),
      read == "/" || mounts.IsMountPoint(read.c_str()), breaks ? found->second.listingFailure : std::string()));
}

// Refuses folders and missing names alike. A file still open for writing can be removed; its later
// writes are then accepted and dropped.
bool FakeFileSystem::RemoveFile(const char* path) {
  const std::string key = Key(path);
  const auto found = entries.find(key);
  if (found == entries.end() || found->second.kind != EntryKind::File) return false;
  const Entry* parent = Find(ParentOf(key));
  if (parent != nullptr && parent->readOnly) return false;
  entries.erase(found);
  return true;
}

bool FakeFileSystem::RemovedOnInterruption(const char* path) const {
  auto found = removedOnInterruption.find(Key(path));
  // A path for which RemoveOnInterruption was not called gives false. Removing the file does not
  // reset the record.
  return found != removedOnInterruption.end() && found->second;
}
