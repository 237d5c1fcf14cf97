#include "wavpack/correction_file_finder.h"

#include <algorithm>

#include "platform/path_style.h"
#include "platform/text.h"

namespace {

bool EndsWithCorrectionExtension(const std::string& name) {
  return name.size() > 4 && SameTextIgnoringCase(name.c_str() + name.size() - 4, ".wvc", 4);
}

}  // namespace

CorrectionLookup CorrectionFileFinder::Find(const std::string& path) {
  const size_t separator = path.rfind(kPathSeparator);
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
  const std::string name = path.substr(separator == std::string::npos ? 0 : separator + 1);
  CorrectionLookup lookup;
  for (const char* letter : {"c", "C"}) {
    const std::string candidate = path + letter;
    if (!fileSystem_.NameInUse(candidate.c_str())) continue;
    lookup.path = kNamesIgnoreCase ? OwnLetterCase(folder, name, candidate) : candidate;
    return lookup;
  }

  const std::string wanted = name + "c";
  if (!listed_ || folder != listedFolder_) ListFolder(folder);
  // Names are kept in byte order: of several other letter cases the first
  // is taken, whatever order the folder lists them in.
  for (const std::string& listed : correctionNames_) {
    if (listed.size() == wanted.size() && SameTextIgnoringCase(listed.c_str(), wanted.c_str(), listed.size())) {
      lookup.path = folder + kPathSeparator + listed;
      return lookup;
    }
  }
  lookup.failure = listingFailure_;
  return lookup;
}

// Where the system finds a name in any letter case, a folder that holds the
// correction file's name in two cases (a case-sensitive folder, Wine on a
// Linux disk) would open either: the listing tells which one is the file's
// own name plus "c" or "C". Without it the name found stands.
std::string CorrectionFileFinder::OwnLetterCase(const std::string& folder, const std::string& name,
                                                const std::string& found) {
  if (!listed_ || folder != listedFolder_) ListFolder(folder);
  for (const char* letter : {"c", "C"}) {
    const std::string own = name + letter;
    if (std::find(correctionNames_.begin(), correctionNames_.end(), own) != correctionNames_.end())
      return folder + kPathSeparator + own;
  }
  return found;
}

void CorrectionFileFinder::ListFolder(const std::string& folder) {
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
    listingFailure_ = listing->Failure();
  }
  // A failed listing is not kept: a shortage of descriptors passes, and the
  // check that met it opens again, listing again.
  if (!listingFailure_.empty()) listed_ = false;
  std::sort(correctionNames_.begin(), correctionNames_.end());
}
