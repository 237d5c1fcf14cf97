/*
 * Fills a new prefix folder entry by entry, then points the program runner at it for as long as
 * the guarding object lives. A copy that fails is reported as a test failure, and the runner is
 * not switched.
 */
#include "e2e/wine_prefix_copy.h"

#include <sys/stat.h>

#include <vector>

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "gtest/gtest.h"

std::string CopyWinePrefix(const std::string& from, const std::string& to) {
  const std::vector<std::string> names = ScratchFolder::NamesIn(from);
  if (names.empty()) return "no Wine prefix at " + from + ": run scripts/prepare-wine-prefix.sh " + from;
  mkdir(to.c_str(), 0755);
  for (const std::string& name : names) {
    // The servers' folders and the drive letters held by the original's
    // tests are its own; the copy's server makes its own.
    if (name == "unix-tmp" || name == "sonaudit-drive-letters" || name == "wineserver") continue;
    struct stat status;
    const std::string source = from + "/" + name;
    const std::string copy = to + "/" + name;
    // lstat does not follow symbolic links, so a link at the top level goes to cp with the folders
    // and stays a link.
    if (lstat(source.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      WriteWholeFile(copy, ReadWholeFile(source));
      // The mask drops the file type bits: 0100644 becomes 0644.
      chmod(copy.c_str(), status.st_mode & 07777);
    } else if (RunCommand({"cp", "-al", source, copy}, ProgramRun{}).exitStatus != 0) {
      return "cannot copy the Wine prefix " + from + " with hard links to " + to;
    }
  }
  return "";
}

PrivateWinePrefix::PrivateWinePrefix(const std::string& path) {
  if (!ProgramUnderTest().windows) return;
  const std::string error = CopyWinePrefix(WinePrefix(), path);
  if (!error.empty()) {
    ADD_FAILURE() << error;
    return;
  }
  // Set only after a full copy: while it is empty, the destructor stops no server and switches
  // nothing.
  path_ = path;
  UseWinePrefix(path_);
}

PrivateWinePrefix::~PrivateWinePrefix() {
  if (path_.empty()) return;
  // Must come before the switch below, or the command would no longer run in the copy and its
  // server would be left running.
  RunInWinePrefix({"wineserver", "-k"});
  UseWinePrefix("");
}
