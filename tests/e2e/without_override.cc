/*
 * Builds the setpriv prefix that takes the file-permission override from a command run by root,
 * and tries it on `true` before handing it out.
 */
#include "e2e/without_override.h"

#include <unistd.h>

#include "e2e/program_runner.h"

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

std::vector<std::string> WithoutOverride(std::string* whyNot) {
  if (geteuid() != 0) return {};
  if (!OnPath("setpriv")) {
    *whyNot = "running as root and setpriv (util-linux) is not installed: cannot give up the override";
    return {};
  }
  // When root starts a program, the kernel grants it again what the bounding set holds, so the two
  // capabilities must leave that set too.
  const std::vector<std::string> before = {"setpriv", "--inh-caps=-all", "--ambient-caps=-all",
                                           "--bounding-set=-dac_override,-dac_read_search"};
  if (RunCommand(Joined(before, {"true"}), ProgramRun{}).exitStatus != 0) {
    *whyNot = "setpriv cannot drop capabilities here (no CAP_SETPCAP?)";
    return {};
  }
  return before;
}
