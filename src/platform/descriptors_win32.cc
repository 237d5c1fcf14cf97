#include <windows.h>

#include <climits>

#include "platform/descriptors.h"

bool IsDescriptorShortage(int systemError) { return systemError == ERROR_TOO_MANY_OPEN_FILES; }

// Windows counts handles against memory, not against a limit of the process.
void RaiseOpenFileLimit() {}

int OpenFileLimit() { return INT_MAX; }
