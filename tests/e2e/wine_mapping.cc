#include "e2e/wine_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "e2e/program_runner.h"

WineMapping::WineMapping(Kind kind, const std::string& hostFolder) {
  const std::string devices = WinePrefix() + "/dosdevices/";
  if (kind == Kind::Share) {
    const std::string server = "sonaudit" + std::to_string(getpid());
    mkdir((devices + "unc").c_str(), 0755);
    serverFolder_ = devices + "unc/" + server;
    mkdir(serverFolder_.c_str(), 0755);
    link_ = serverFolder_ + "/music";
    name_ = "\\\\" + server + "\\music";
    if (symlink(hostFolder.c_str(), link_.c_str()) != 0) error_ = "cannot link " + link_ + ": " + strerror(errno);
    return;
  }
  if (!TakeDriveLetter(devices)) {
    link_.clear();
    return;
  }
  if (symlink(hostFolder.c_str(), link_.c_str()) != 0) {
    error_ = "cannot link " + link_ + ": " + strerror(errno);
    link_.clear();
  }
}

// Each letter from Y down to N is held by a lock on a file of its own beside
// dosdevices: more tests than letters wait for one rather than fail, however
// many run at once, and a letter held by a test that was killed is free again
// with its process, its link left behind taken over.
bool WineMapping::TakeDriveLetter(const std::string& devices) {
  const std::string locks = WinePrefix() + "/sonaudit-drive-letters/";
  mkdir(locks.c_str(), 0755);
  const std::string letters = "yxwvutsrqpon";
  for (size_t turn = 0; turn <= letters.size(); ++turn) {
    // A free letter if there is one; when all are taken, the wait is for one
    // letter, each test its own by its process id.
    const bool wait = turn == letters.size();
    const char letter = letters[wait ? static_cast<size_t>(getpid()) % letters.size() : turn];
    const int lock = open((locks + letter).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) {
      error_ = "cannot open " + locks + letter + ": " + strerror(errno);
      return false;
    }
    int locked;
    while ((locked = flock(lock, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      close(lock);
      if (errno == EWOULDBLOCK) continue;
      error_ = "cannot lock " + locks + letter + ": " + strerror(errno);
      return false;
    }
    letterLock_ = lock;
    link_ = devices + letter + ":";
    name_ = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
    struct stat left;
    if (lstat(link_.c_str(), &left) == 0 && S_ISLNK(left.st_mode)) unlink(link_.c_str());
    return true;
  }
  return false;
}

WineMapping::~WineMapping() {
  if (!link_.empty() && error_.empty()) unlink(link_.c_str());
  if (letterLock_ >= 0) close(letterLock_);  // the letter is free again
  if (!serverFolder_.empty()) rmdir(serverFolder_.c_str());
}
