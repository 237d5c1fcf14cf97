#pragma once
#include <string>

// A path by which a file can be opened with the usual open-by-name calls,
// also when its own path is longer than the platform lets them take.
// On Linux such a file is reached through its folder, opened one stretch
// of the path at a time and held open for this object's lifetime, as
// /proc/self/fd/N/name; the kernel follows that link to the folder, so a
// library that opens the file by name (and a companion by that name plus
// a suffix) finds it. Without /proc the path stays as given, and opening
// it fails as it would have. Elsewhere the path is always used as given.
class ReachablePath {
 public:
  explicit ReachablePath(const char* path);
  ~ReachablePath();
  ReachablePath(const ReachablePath&) = delete;
  ReachablePath& operator=(const ReachablePath&) = delete;

  const char* Text() const { return text_.c_str(); }

 private:
  std::string text_;
  int heldFolder_ = -1;  // the descriptor the text leads through; -1 when none
};
