#pragma once
#include <cstddef>

// Writes all of bytes to a descriptor, going on after partial writes and
// interruptions. False on the first real error.
bool WriteAll(int descriptor, const char* bytes, size_t length);
