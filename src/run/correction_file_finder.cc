#include "run/correction_file_finder.h"

#include "platform/path_style.h"
#include "platform/text.h"

namespace {

bool EndsWithCorrectionExtension(const std::string& name) {
  return name.size() > 4 && SameTextIgnoringCase(name.c_str() + name.size() - 4, ".wvc", 4);
}

}  // namespace

std::string CorrectionFileFinder::Find(const std::string& path) {
  const std::string exact = path + "c";
  if (fileSystem_.NameInUse(exact.c_str())) return exact;

  const size_t separator = path.rfind(kPathSeparator);
  const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
  const std::string wanted = exact.substr(separator == std::string::npos ? 0 : separator + 1);
  if (!listed_ || folder != listedFolder_) ListFolder(folder);
  for (const std::string& name : correctionNames_) {
    if (name.size() == wanted.size() && SameTextIgnoringCase(name.c_str(), wanted.c_str(), name.size()))
      return folder + kPathSeparator + name;
  }
  return std::string();
}

void CorrectionFileFinder::ListFolder(const std::string& folder) {
  listed_ = true;
  listedFolder_ = folder;
  correctionNames_.clear();
  std::unique_ptr<FolderListing> listing = fileSystem_.OpenListing(folder.c_str(), nullptr);
  if (listing == nullptr) return;
  FolderEntry entry;
  while (listing->Next(&entry)) {
    if (!entry.isFolder && EndsWithCorrectionExtension(entry.name)) correctionNames_.push_back(entry.name);
  }
}
