/*
 * Looks for a path's name plus "c", first directly and then in a sorted list of the folder's names
 * that end in ".wvc". The list is kept for one folder at a time, together with the failure its
 * listing met, and is replaced when a path from another folder needs it. A find gives the path;
 * otherwise the path is empty and the failure, if there was one, goes with it.
 */
#include "run/correction_file_finder.h"

#include <algorithm>

#include "platform/path_style.h"
#include "platform/text.h"

namespace {

bool EndsWithCorrectionExtension(const std::string& name) {
  // A name that is nothing but ".wvc" does not count, hence more than 4.
  return name.size() > 4 && SameTextIgnoringCase(name.c_str() + name.size() - 4, ".wvc", 4);
}

}  // namespace

CorrectionLookup CorrectionFileFinder::Find(const std::string& path) {
  CorrectionLookup lookup;
  for (const char* letter : {"c", "C"}) {
    lookup.path = path + letter;
    if (fileSystem_.NameInUse(lookup.path.c_str())) return lookup;
  }
  // The loop leaves its last candidate here, which would read as a find.
  lookup.path.clear();

  const size_t separator = path.rfind(kPathSeparator);
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
  // With '/' as the separator, "music/X.WV" gives the folder "music" and the wanted name "X.WVc",
  // which matches a listed "X.WVC". A bare name is looked for in ".".
  const std::string wanted = path.substr(separator == std::string::npos ? 0 : separator + 1) + "c";
  if (!listed_ || folder != listedFolder_) ListFolder(folder);
  // Names are kept in byte order: of several other letter cases the first
  // is taken, whatever order the folder lists them in.
  for (const std::string& name : correctionNames_) {
    if (name.size() == wanted.size() && SameTextIgnoringCase(name.c_str(), wanted.c_str(), name.size())) {
      lookup.path = folder + kPathSeparator + name;
      return lookup;
    }
  }
  lookup.failure = listingFailure_;
  return lookup;
}

void CorrectionFileFinder::ListFolder(const std::string& folder) {
  // Set before the folder is opened, so that one that cannot be listed is not tried again for each
  // of its files.
  listed_ = true;
  listedFolder_ = folder;
  listingFailure_.clear();
  correctionNames_.clear();
  std::unique_ptr<FolderListing> listing = fileSystem_.OpenListing(folder.c_str(), &listingFailure_);
  if (listing != nullptr) {
    FolderEntry entry;
    while (listing->Next(&entry)) {
      if (EndsWithCorrectionExtension(entry.name)) correctionNames_.push_back(entry.name);
    }
    // Names read before a failure stay in the list and can still be found.
    listingFailure_ = listing->Failure();
  }
  std::sort(correctionNames_.begin(), correctionNames_.end());
}
