/*
 * Starts a helper process that serves a source folder through a FUSE mount and ends it again with
 * the object. The constructor turns the rule strings into the helper's arguments, forks, and polls
 * until the mount shows up. Each failure on that path leaves its reason in whyNot_ instead of
 * throwing. mounted_ and server_ record what is still to be undone, and Unmount clears both.
 */
#include "e2e/failing_disk.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

const char kProgram[] = SONAUDIT_FAILING_DISK;

// Whether the server has ended; reaps it when it has.
bool Ended(pid_t process) { return waitpid(process, nullptr, WNOHANG) == process; }

// A mounted file system has its own device number, so the mount point differs from its parent
// folder only once the mount is up. A failed stat counts as not mounted.
bool OtherDevice(const std::string& folder, const std::string& parent) {
  struct stat inner, outer;
  return stat(folder.c_str(), &inner) == 0 && stat(parent.c_str(), &outer) == 0 && inner.st_dev != outer.st_dev;
}

}  // namespace

std::string FailingDisk::FailedListing(const std::string& folder) { return "list:" + folder; }
std::string FailingDisk::FailedStatus(const std::string& entry) { return "stat:" + entry; }

// The range excludes `to`: ("b.wv", 0, 16) becomes "bytes:b.wv:0:16", which covers bytes 0 to 15.
std::string FailingDisk::FailedBytes(const std::string& file, uint64_t from, uint64_t to) {
  return "bytes:" + file + ":" + std::to_string(from) + ":" + std::to_string(to);
}

std::string FailingDisk::HeldBytes(const std::string& file, uint64_t from, uint64_t to) {
  return "hold:" + file + ":" + std::to_string(from) + ":" + std::to_string(to);
}

std::string FailingDisk::OneFolderInode() { return "one-folder-inode"; }
std::string FailingDisk::OneInode() { return "one-inode"; }

// Goes through the source folder, because the mount itself is read-only.
void FailingDisk::ReleaseHeldReads() { std::ofstream(source_ + "/.release").put('\n'); }

FailingDisk::FailingDisk(const std::string& source, const std::vector<std::string>& rules) : source_(source) {
  mountPoint_ = scratch_.MakeFolder("disk");
  if (kProgram[0] == '\0') {
    whyNot_ = "the failing disk was not built (libfuse3 missing)";
    return;
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    whyNot_ = "no /dev/fuse to mount the failing disk";
    return;
  }
  std::vector<std::string> arguments = {kProgram, source, mountPoint_};
  arguments.insert(arguments.end(), rules.begin(), rules.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must not change or go before execv.
  for (std::string& argument : arguments) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  server_ = fork();
  if (server_ == 0) {
    execv(argv[0], argv.data());
    // Reached only if execv fails; _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
  }
  if (server_ < 0) {
    whyNot_ = "cannot start the failing disk";
    return;
  }
  mounted_ = WaitUntilMounted();
  if (!mounted_) {
    whyNot_ = "the failing disk did not mount (FUSE refused, or not root)";
    Unmount();
  }
}

FailingDisk::~FailingDisk() {
  if (mounted_) ReleaseHeldReads();  // a read still held would keep the unmount waiting
  Unmount();
}

bool FailingDisk::WaitUntilMounted() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (OtherDevice(mountPoint_, scratch_.Path())) return true;
    if (Ended(server_)) {
      // Ended has already reaped the process, so Unmount must not wait for or signal that number.
      server_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A lazy unmount cannot fail for a busy mount; the server then ends on its
// own. One that has not ended after a while is killed, so nothing is left
// running either way.
void FailingDisk::Unmount() {
  if (mounted_) {
    if (umount2(mountPoint_.c_str(), 0) != 0) umount2(mountPoint_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
  // With -1, waitpid would take any child and kill would signal every process it may.
  if (server_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Ended(server_)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  server_ = -1;
}
