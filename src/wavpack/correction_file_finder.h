#pragma once
#include <string>
#include <vector>

#include "platform/file_system.h"

// Where the correction file of a .wv file is, as far as can be learnt.
struct CorrectionLookup {
  std::string path;     // empty when there is none
  std::string failure;  // the system's message when the folder could not be searched
};

// Finds the correction file of a .wv file: beside it, named as it is plus
// "c", in any letter case, as the search finds .wv files in any case (a pair
// X.WV + X.WVC is a pair). The file's own name plus "c", then plus "C", is
// looked up first, so that a pair is never split by another encode whose
// name differs in case; only when neither is there is the folder listed,
// once for all the files of a folder, which are checked one after another
// (a listing that failed is not kept: the next file lists again).
// Whatever stands at a name is taken, a folder included: opening it names
// it, so it is never passed over.
class CorrectionFileFinder {
 public:
  explicit CorrectionFileFinder(FileSystem& fileSystem) : fileSystem_(fileSystem) {}

  CorrectionLookup Find(const std::string& path);

 private:
  void ListFolder(const std::string& folder);
  std::string OwnLetterCase(const std::string& folder, const std::string& name, const std::string& found);

  FileSystem& fileSystem_;
  bool listed_ = false;
  std::string listedFolder_;
  std::string listingFailure_;                // why the folder could not be listed (in full)
  std::vector<std::string> correctionNames_;  // names in it that end in ".wvc", in any case
};
