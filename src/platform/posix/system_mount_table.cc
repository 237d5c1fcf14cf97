#include "platform/posix/mount_table.h"

#include <cstdio>
#include <string>

static std::string ReadWholeFile(const char* path) {
  std::string text;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

static MountTable ReadSystemTable() {
  MountTable table = MountTable::FromMountInfo(ReadWholeFile("/proc/self/mountinfo").c_str());
  // Inside a chroot the root need not be a mount point of its own; it still
  // holds every path that no other mount holds.
  bool hasRoot = false;
  for (size_t i = 0; i < table.Count(); ++i) {
    if (table.PointAt(i).empty()) hasRoot = true;
  }
  if (!hasRoot) table.Add("/", "");
  return table;
}

const MountTable& MountTable::System() {
  // Read once: the table is consulted for every folder a search meets.
  static const MountTable table = ReadSystemTable();
  return table;
}
