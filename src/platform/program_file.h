#pragma once
#include <string>

// The full path of the running program's own file, whole. False when it
// cannot be had whole: too long for the system to give, or (on Linux) the
// file deleted or replaced since the program started.
bool OwnProgramPath(std::string* path);
