#pragma once
#include <string>

#include "e2e/program_runner.h"

// Runs the program inside a mount namespace of its own (unshare -m), between
// shell scripts that mount there and look afterwards; every mount ends with
// the namespace, also when the test fails. Linux only, as root.
ProgramResult RunInOwnMountNamespace(const std::string& before, const std::string& after, const ProgramRun& run);

// Why no test here can have a mount namespace of its own ("" when it can):
// not root, no unshare, or a container whose root is no mount point, where
// unshare cannot make the mounts private.
std::string WhyNoOwnMountNamespace();
