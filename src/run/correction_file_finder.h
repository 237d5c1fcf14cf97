#pragma once
#include <string>
#include <vector>

#include "platform/file_system.h"

// Finds the correction file of a .wv file: beside it, named as it is plus
// "c", in any letter case, as the search finds .wv files in any case (a pair
// X.WV + X.WVC is a pair). The name with a lower-case "c" is looked up
// first; only when it is not there is the folder listed, once for all the
// files of a folder, which are checked one after another.
class CorrectionFileFinder {
 public:
  explicit CorrectionFileFinder(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

  // The correction file's path; empty when there is none.
  std::string Find(const std::string& path);

 private:
  void ListFolder(const std::string& folder);

  FileSystem& fileSystem_;
  bool listed_ = false;
  std::string listedFolder_;
  std::vector<std::string> correctionNames_;  // names in it that end in ".wvc", in any case
};
