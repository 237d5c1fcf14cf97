#pragma once
#include <cstdarg>
#include <string>

#include "platform/printf_like.h"

// printf-style formatting of any length (paths on Linux can be 4 KB long).
// An encoding error gives the empty text and *ok false.
std::string FormatTextV(const char* format, va_list args, bool* ok = nullptr);

// The same with the values given directly.
std::string FormatText(const char* format, ...) PRINTF_LIKE(1, 2);
