#pragma once
#include <cstdarg>
#include <string>

// printf-style formatting of any length (paths on Linux can be 4 KB long).
// An encoding error gives the empty text and *ok false.
std::string FormatTextV(const char* format, va_list args, bool* ok = nullptr);

// The same with the values given directly.
std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
