// The system-folder tests read the scan target and every subfolder name met
// on the disk. Run against the in-memory FakeFileSystem with a current folder
// and mounts taken from the input, and against the real file system, whose
// calls used here only read (the current folder and the mount table).
//
// Input: lines. The first is the current folder, the last the path asked
// about, the ones between mounts ("point" or "point type").

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fake_file_system.h"
#include "discovery/path_checks.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/path_style.h"

static bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// The component right after the drive prefix, up to the next separator; empty
// when there is none.
static std::string ModelComponent(FileSystem& fileSystem, const std::string& path) {
  if (path.empty()) return std::string();
  size_t prefix = fileSystem.DrivePrefixLength(path.c_str());
  if (prefix > path.size()) prefix = path.size();
  size_t end = path.find_first_of(kPathSeparators, prefix);
  if (end == std::string::npos) end = path.size();
  return path.substr(prefix, end - prefix);
}

// What a well-formed absolute path looks like: a leading '/', no empty, "."
// or ".." components, and no trailing '/' except for the root itself.
static bool IsCleanAbsolute(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path == "/") return true;
  if (path.back() == '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

static void CheckComponent(FileSystem& fileSystem, const std::string& path) {
  std::unique_ptr<char[]> text = ExactCopy(path);
  std::string component;
  bool found = FirstPathComponent(fileSystem, text.get(), &component);
  std::string expected = ModelComponent(fileSystem, path);
  FUZZ_CHECK(found == !expected.empty(), "FirstPathComponent found or not");
  if (found) FUZZ_CHECK(expected == component, "FirstPathComponent text");
}

static void CheckSystemTests(FileSystem& fileSystem, const std::string& path) {
  std::unique_ptr<char[]> text = ExactCopy(path);
  bool recycleBin = IsRecycleBinPath(fileSystem, text.get());
  bool volumeInfo = IsVolumeInfoPath(fileSystem, text.get());

  std::string absolute;
  if (!fileSystem.FullPath(path.c_str(), &absolute)) {
    FUZZ_CHECK(!recycleBin && !volumeInfo, "a path that cannot be made absolute is no system folder");
    return;
  }
  FUZZ_CHECK(IsCleanAbsolute(absolute.c_str()), "FullPath gives a clean absolute path");
  std::string again;
  FUZZ_CHECK(fileSystem.FullPath(absolute.c_str(), &again) && absolute == again,
             "FullPath of an absolute path is itself");

  CheckComponent(fileSystem, absolute);
  std::string component = ModelComponent(fileSystem, absolute);
  FUZZ_CHECK(recycleBin == (SameIgnoringAsciiCase(component, "RECYCLED") || SameIgnoringAsciiCase(component, "Recycler")),
             "IsRecycleBinPath");
  FUZZ_CHECK(volumeInfo == SameIgnoringAsciiCase(component, "System Volume Information"), "IsVolumeInfoPath");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  std::vector<std::string> lines;
  while (!input.Empty()) lines.push_back(AsCText(input.Until('\n')));
  if (lines.empty()) lines.push_back(std::string());
  const std::string& path = lines.back();

  FakeFileSystem fake;
  if (lines.size() >= 2) {
    const std::string& current = lines.front();
    fake.SetCurrentFolder(current.empty() || current[0] != '/' ? "/" : current.c_str());
  }
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t space = line.find(' ');
    std::string point = line.substr(0, space);
    std::string type = space == std::string::npos ? "ext4" : line.substr(space + 1);
    if (!point.empty() && point[0] == '/') fake.AddMount(point.c_str(), type.c_str());
  }
  CheckComponent(fake, path);
  CheckSystemTests(fake, path);

  // The real disk: the current folder and the mount table are only read.
  CheckComponent(SystemFileSystem(), path);
  CheckSystemTests(SystemFileSystem(), path);

  FUZZ_CHECK(!IsRecycleBinPath(fake, nullptr) && !IsVolumeInfoPath(fake, nullptr), "a null path");
  return 0;
}
