/*
 * Parses mountinfo text into a list of mounts and answers path questions from that list without
 * touching the disk. FromMountInfo splits each line into fields, decodes them and passes them to
 * Add, which stores the mount point without its trailing slash. The path queries go through
 * Holding, which picks the longest mount point that is a prefix of the path and asks Covered to
 * leave out mounts hidden under another. IsPseudoDevice and FindCgroupV1 scan the list directly,
 * by device number and by controller.
 */
#include "platform/posix/mount_table.h"

#include <sys/sysmacros.h>

#include <cstdlib>
#include <cstring>

static bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// mountinfo writes space, tab, newline and backslash in a path as a backslash
// and three octal digits ("\040" for a space).
static std::string DecodeOctalEscapes(const std::string& field) {
  std::string decoded;
  decoded.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The bound on i + 3 keeps all three digits inside the field; a backslash without three octal
    // digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
        IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
      // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space.
      int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      decoded += static_cast<char>(value & 0xFF);
      i += 3;
    } else {
      decoded += field[i];
    }
  }
  return decoded;
}

// Runs of blanks count as one separator, so no field is ever empty. end is exclusive, and the text
// need not be terminated there.
static std::vector<std::string> SplitFields(const char* line, const char* end) {
  std::vector<std::string> fields;
  const char* p = line;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    if (p > start) fields.emplace_back(start, p);
  }
  return fields;
}

// "major:minor" as the st_dev of the file system's files.
static uint64_t DeviceOf(const std::string& field) {
  char* end = nullptr;
  const unsigned long major = std::strtoul(field.c_str(), &end, 10);
  // Without a colon the device is 0, which IsPseudoDevice treats as unknown.
  if (end == nullptr || *end != ':') return 0;
  const unsigned long minor = std::strtoul(end + 1, nullptr, 10);
  return static_cast<uint64_t>(makedev(major, minor));
}

MountTable MountTable::FromMountInfo(const char* text) {
  MountTable table;
  if (text == nullptr) return table;
  const char* line = text;
  while (*line != '\0') {
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) end = line + std::strlen(line);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<std::string> fields = SplitFields(line, end);
    const size_t kMountPointField = 4;
    const size_t kFirstOptionalField = 6;
    // The number of optional fields varies, so the "-" is searched for. Starting at index 6 also
    // guarantees that fields 0 to 5 exist, and the loop's bound that a type follows the "-".
    for (size_t i = kFirstOptionalField; i + 1 < fields.size(); ++i) {
      if (fields[i] == "-") {
        std::string point = DecodeOctalEscapes(fields[kMountPointField]);
        if (!point.empty() && point[0] == '/') {
          table.Add(point.c_str(), DecodeOctalEscapes(fields[i + 1]).c_str(), DeviceOf(fields[2]),
                    std::strtol(fields[0].c_str(), nullptr, 10), std::strtol(fields[1].c_str(), nullptr, 10));
          // Add has just appended this mount, so back() is the one the line describes.
          table.mounts.back().root = DecodeOctalEscapes(fields[3]);
          if (i + 3 < fields.size()) table.mounts.back().superOptions = fields[i + 3];
        }
        break;
      }
    }
    // A last line without a newline leaves line at the terminator, which ends the loop.
    line = (*end == '\n') ? end + 1 : end;
  }
  return table;
}

void MountTable::Add(const char* mountPoint, const char* type, uint64_t device, long id, long parent) {
  Mount mount;
  mount.point = mountPoint;
  while (!mount.point.empty() && mount.point.back() == '/') mount.point.pop_back();
  mount.type = type;
  mount.device = device;
  mount.id = id;
  mount.parent = parent;
  mounts.push_back(mount);
}

// Of mounts stacked at one point, the one mounted last lies on top: no other
// mount at that point has it as parent. Without ids, the one added last.
bool MountTable::Covered(const Mount& mount) const {
  for (const Mount& other : mounts) {
    if (&other == &mount || other.point != mount.point) continue;
    // Without an id, the address order within the vector is the order of adding.
    if (mount.id >= 0 ? other.parent == mount.id : &other > &mount) return true;
  }
  return false;
}

// The pointer leads into the vector, so a later Add may invalidate it.
const MountTable::Mount* MountTable::Holding(const char* absolutePath) const {
  if (absolutePath == nullptr) return nullptr;
  const Mount* best = nullptr;
  for (const Mount& mount : mounts) {
    size_t length = mount.point.size();
    // Equal lengths go on, since stacked mounts share a point and Covered has to choose among
    // them.
    if (best != nullptr && length < best->point.size()) continue;
    if (std::strncmp(absolutePath, mount.point.c_str(), length) != 0) continue;
    char next = absolutePath[length];
    // The prefix must end at a component boundary: "/mnt/a" does not hold "/mnt/ab". The root's
    // empty point matches whatever starts with '/', but no relative path.
    if ((next == '/' || next == '\0') && !Covered(mount)) best = &mount;
  }
  return best;
}

size_t MountTable::DrivePrefixLength(const char* absolutePath) const {
  const Mount* mount = Holding(absolutePath);
  if (mount == nullptr) return 0;
  size_t length = mount->point.size();
  // With a mount at "/mnt/usb", "/mnt/usb/x" gives 8 + 1 = 9 and "/mnt/usb" gives 8.
  return absolutePath[length] == '/' ? length + 1 : length;
}

bool MountTable::IsOnPseudoFileSystem(const char* absolutePath) const {
  const Mount* mount = Holding(absolutePath);
  return mount != nullptr && IsPseudoType(mount->type.c_str());
}

bool MountTable::IsOnWindowsFileSystem(const char* absolutePath) const {
  static const char* const kWindowsTypes[] = {"vfat", "exfat", "ntfs", "ntfs3", "fuseblk"};
  const Mount* mount = Holding(absolutePath);
  if (mount == nullptr) return false;
  for (const char* type : kWindowsTypes) {
    if (mount->type == type) return true;
  }
  return false;
}

bool MountTable::IsMountPoint(const char* absolutePath) const {
  const Mount* mount = Holding(absolutePath);
  if (mount == nullptr) return false;
  const char* rest = absolutePath + mount->point.size();
  return rest[0] == '\0' || (rest[0] == '/' && rest[1] == '\0');
}

bool MountTable::IsPseudoDevice(uint64_t device) const {
  for (const Mount& mount : mounts) {
    if (mount.device == device && mount.device != 0 && IsPseudoType(mount.type.c_str())) return true;
  }
  return false;
}

// autofs is no such file system: it holds the mount points of shares that
// are mounted over it when first reached.
bool MountTable::IsPseudoType(const char* type) {
  static const char* const kPseudoTypes[] = {
      "proc",    "sysfs",     "devtmpfs",  "devpts",      "cgroup",   "cgroup2",    "securityfs",
      "debugfs", "tracefs",   "pstore",    "bpf",         "configfs", "fusectl",    "mqueue",
      "hugetlbfs", "binfmt_misc", "efivarfs",  "rpc_pipefs", "nsfs",     "selinuxfs"};
  if (type == nullptr) return false;
  for (const char* pseudo : kPseudoTypes) {
    if (std::strcmp(type, pseudo) == 0) return true;
  }
  return false;
}

// Whether a comma-separated list holds item whole ("cpu" is not "cpuset").
static bool ListHolds(const std::string& list, const char* item) {
  const std::string wanted = std::string(",") + item + ",";
  // The added commas let the first and last items match too: "rw,cpu" becomes ",rw,cpu,", which
  // contains ",cpu,".
  return ("," + list + ",").find(wanted) != std::string::npos;
}

// The first matching mount in table order wins; when none matches, point and root are left
// unchanged.
bool MountTable::FindCgroupV1(const char* controller, std::string* point, std::string* root) const {
  for (const Mount& mount : mounts) {
    if (mount.type != "cgroup" || !ListHolds(mount.superOptions, controller)) continue;
    *point = mount.point;
    *root = mount.root;
    return true;
  }
  return false;
}

std::string MountTable::TypeHolding(const char* absolutePath) const {
  const Mount* mount = Holding(absolutePath);
  return mount != nullptr ? mount->type : std::string();
}
