#pragma once
#include <string>

// The system's text for an error code (GetLastError), as FormatMessageW
// gives it in the user's language, without its closing period and line
// break ("Access is denied"); the code as a number when there is no text.
std::string SystemMessage(unsigned long code);
