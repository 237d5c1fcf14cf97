#pragma once
#include <cstdint>
#include <vector>

#include "support/shared_string.h"

// A file the search found: its path, creation time and size.
struct FoundFile {
  SharedString path;
  uint64_t creationTime = 0;
  uint64_t size = 0;
};

// The ordered list of files a run checks.
class FileFinder {
 public:
  void AddFile(const char* path);
  int Count() const { return static_cast<int>(files_.size()); }
  const char* PathAt(int index) const { return files_[static_cast<size_t>(index)].path.Text(); }

 private:
  std::vector<FoundFile> files_;
};
