#pragma once
#include <string>
#include <vector>

// A chain of nested folders whose path passes PATH_MAX, for tests of files
// that only a program reaching them through their folder can open. No call
// that takes the whole path can make or fill it, so this does so by
// descriptor. Removing it is left to the ScratchFolder it lies in. Every
// failure throws std::runtime_error, which fails the calling test.
class DeepFolder {
 public:
  // levels folders below `top`, each named with nameLength characters.
  DeepFolder(const std::string& top, int levels, size_t nameLength);
  // Folders below `top` with these names, each inside the one before.
  DeepFolder(const std::string& top, const std::vector<std::string>& names);
  ~DeepFolder();
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // The deepest folder's path.
  const std::string& Path() const { return path_; }

  // Moves the file at a path short enough to open (on the same file system)
  // into the deepest folder under this name.
  void MoveIn(const std::string& from, const std::string& name) const;

  // Makes the deepest folder this process's current folder (which a path
  // that long cannot do).
  void MakeCurrent() const;

  // A file of the deepest folder, written or read whole.
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

 private:
  static std::vector<std::string> Names(int levels, size_t nameLength);

  std::string path_;
  int deepest_ = -1;
};
