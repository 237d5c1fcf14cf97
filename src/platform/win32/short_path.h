#pragma once
#include <string>

// The short (8.3) form of an existing path, as UTF-8. False when the system
// gives none, or none shorter than 260 characters.
bool ShortPathOf(const char* path, std::string* shortPath);
