#pragma once
#include <string>

// The command Explorer's folder menu runs: the program's path in double
// quotes, a space and the shell's %1 (the folder clicked) in double quotes.
std::string ExplorerCommand(const std::string& programPath);

// Whether a stored command is of that form, for some path: what this
// program, or an older copy of it, wrote. A Windows path holds no '"'.
bool IsExplorerCommand(const std::string& command);
