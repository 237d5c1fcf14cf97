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
    case SortOrder::ByCreationTime:
      return a.creationTime < b.creationTime;
    case SortOrder::BySize:
      return a.size < b.size;
    case SortOrder::Unsorted:
      break;
  }
  return false;
}

bool IsDotEntry(const char* name) {
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

}  // namespace

FileFinder::FileFinder(FileSystem& fileSystem) : fileSystem_(fileSystem) { entries_.reserve(50); }

FileFinder::~FileFinder() = default;

bool FileFinder::AcceptFile(const FolderEntry&, const char*) { return true; }

bool FileFinder::Search(SortOrder order, bool uppercase, const char* folder, const char* mask) {
  if (folder == nullptr || mask == nullptr) return false;
  return SearchFolder(order, uppercase, folder, mask);
}

bool FileFinder::SearchFolder(SortOrder order, bool uppercase, const char* folder, const char* mask) {
  lastFolder_.AssignText(folder);
  lastMask_.AssignText(mask);
  if (uppercase) {
    lastFolder_.ToUpper();
    lastMask_.ToUpper();
  }

  // Subfolders first, each searched as soon as the listing yields it.
  std::unique_ptr<FolderListing> listing = fileSystem_.OpenListing(folder);
  if (!listing) return false;
  const FolderIdentity identity = listing->Identity();
  for (const FolderIdentity& ancestor : descent_)
    if (identity.SameAs(ancestor)) return false;  // a link back up: searched already
  descent_.push_back(identity);
  FolderEntry entry;
  std::string subfolder;
  while (listing->Next(&entry)) {
    if (!entry.isFolder || IsDotEntry(entry.name)) continue;
    subfolder.assign(folder).append(1, kPathSeparator).append(entry.name);
    if (IsSystemPath(fileSystem_, subfolder.c_str())) continue;
    SearchFolder(order, uppercase, subfolder.c_str(), mask);
  }
  listing.reset();
  descent_.pop_back();

  // Then the folder's own files, sorted among themselves only.
  const size_t start = entries_.size();
  listing = fileSystem_.OpenListing(folder);
  if (!listing) return true;
  const bool needsDetails = order == SortOrder::ByCreationTime || order == SortOrder::BySize;
  // A pipe, socket or device that bears a .wv name holds no file to check,
  // and opening a pipe without a writer would wait for ever.
  while (listing->Next(&entry)) {
    if (entry.isFolder || entry.isSpecial || !MatchesMask(entry.name, mask)) continue;
    if (!AcceptFile(entry, lastFolder_.Text())) continue;
    FoundFile file;
    file.path = StorePath(folder, entry.name, uppercase);
    if (needsDetails) {
      const EntryDetails details = listing->Details();
      file.creationTime = details.creationTime;
      file.size = details.size;
    }
    entries_.push_back(file);
  }
  if (order != SortOrder::Unsorted && entries_.size() - start > 1) {
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(start), entries_.end(),
              [order](const FoundFile& a, const FoundFile& b) { return GoesBefore(order, a, b); });
  }
  return true;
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
  paths_.push_back(std::move(text));
  entries_.push_back(file);
}

const char* FileFinder::PathAt(int index) const {
  if (static_cast<unsigned>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(index)].path;
}
