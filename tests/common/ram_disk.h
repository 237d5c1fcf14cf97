#pragma once
#include <cstddef>
#include <string>

// A small RAM disk (tmpfs) mounted on an existing folder for one test and
// unmounted when the object goes, however the test ends. Needs root.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& path, size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

constexpr size_t kPageBytes = 4096;

// Fills the file system that holds folder with one file, folder + "/filler",
// until no page is left, then gives `pages` pages back: exactly that much can
// still be written there (a full disk). Fails the calling test otherwise.
void LeaveFreePages(const std::string& folder, size_t pages);
