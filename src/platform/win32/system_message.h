#pragma once
#include <string>

// The system's text for an error code (GetLastError), in UTF-8, as a reason
// quotes it: without its closing period and line break. The code as a number
// when the system has no text for it.
std::string SystemMessage(unsigned long errorCode);
