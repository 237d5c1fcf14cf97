/*
 * Gives a host folder a Windows name by one symbolic link under the prefix's dosdevices; the
 * constructor records a failure in error_, and the destructor removes the link only without one.
 */
#include "e2e/wine_mapping.h"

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
  // symlink() fails on a name taken: the letter won is this test's alone.
  for (char letter = 'y'; letter > 'm'; --letter) {
    link_ = devices + letter + ":";
    if (symlink(hostFolder.c_str(), link_.c_str()) == 0) {
      name_ = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
      return;
    }
    if (errno != EEXIST) break;
  }
  // With all twelve letters from Y to N taken, errno is still EEXIST from the last try.
  error_ = "no free drive letter in " + devices + ": " + strerror(errno);
  link_.clear();
}

WineMapping::~WineMapping() {
  if (!link_.empty() && error_.empty()) unlink(link_.c_str());
  // rmdir takes only an empty folder, so the link has to go first.
  if (!serverFolder_.empty()) rmdir(serverFolder_.c_str());
}
