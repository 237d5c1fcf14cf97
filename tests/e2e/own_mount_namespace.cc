/*
 * Builds one shell script around the program's command that exits with the program's status,
 * unless before or after fails first.
 */
#include "e2e/own_mount_namespace.h"

#include <vector>

#include "e2e/without_override.h"

ProgramResult RunInOwnMountNamespace(const std::string& before, const std::string& after, const ProgramRun& run) {
  // The || stops -e from skipping after when the program fails; the last "sh" fills $0, so "$@" is
  // the whole command.
  std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private", "sh", "-ec",
                                      before + "\nstatus=0\n\"$@\" || status=$?\n" + after + "\nexit $status", "sh"};
  return RunCommand(Joined(command, ProgramUnderTest().command), run);
}
