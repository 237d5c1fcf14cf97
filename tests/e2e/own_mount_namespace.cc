/*
 * Wraps the program's command in a shell script under unshare, and probes beforehand whether
 * unshare works here.
 */
#include "e2e/own_mount_namespace.h"

#include <unistd.h>

#include <vector>

#include "e2e/without_override.h"

ProgramResult RunInOwnMountNamespace(const std::string& before, const std::string& after, const ProgramRun& run) {
  // The last "sh" becomes $0, leaving the program's command as "$@"; "|| status=$?" keeps -e from
  // ending the script before the after part when the program fails.
  std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private", "sh", "-ec",
                                      before + "\nstatus=0\n\"$@\" || status=$?\n" + after + "\nexit $status", "sh"};
  return RunCommand(Joined(command, ProgramUnderTest().command), run);
}

std::string WhyNoOwnMountNamespace() {
  if (geteuid() != 0) return "needs root for a mount namespace";
  if (!OnPath("unshare")) return "needs unshare for a mount namespace";
  // Asked once: the answer is the machine's.
  static const std::string why = [] {
    // Same options as the real run, so a refusal shows here first.
    const ProgramResult tried = RunCommand({"unshare", "--mount", "--propagation", "private", "true"}, ProgramRun());
    if (tried.exitStatus == 0) return std::string();
    return "no mount namespace of its own here: " + tried.err;
  }();
  return why;
}
