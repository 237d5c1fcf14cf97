#pragma once
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder, removed with all it
// holds when the test is over.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

  // Creates a folder below this one (and the folders above it) and returns its path.
  std::string MakeFolder(const std::string& relativePath) const;

  // The names in one of its folders, sorted.
  static std::vector<std::string> NamesIn(const std::string& folder);

 private:
  std::string path_;
};
