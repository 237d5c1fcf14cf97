#pragma once
#include <cstddef>

// Text services of the system's multibyte (ANSI) code page. On Windows a
// double-byte character may have a second byte with the value of a backslash
// or of a letter, so these never work byte by byte there; on Linux the text is
// UTF-8, where every byte below 0x80 is a character of its own.

// The last kPathSeparator (path_style.h) of a zero-terminated text, read as
// characters of the code page; nullptr when there is none (or text is null).
const char* LastPathSeparator(const char* text);

// Upper-cases length bytes in place by the code page's case mapping. The byte
// count does not change.
void UpperCaseInPlace(char* text, size_t length);

// Whether length bytes of a and of b are the same text when case is ignored,
// by the same case mapping as UpperCaseInPlace.
bool SameTextIgnoringCase(const char* a, const char* b, size_t length);

// Whether two folder texts of length bytes name the same folder as far as
// text can tell: ignoring case on Windows, whose names do; byte for byte on
// Linux, where Disc and disc are two folders.
bool SameFolderText(const char* a, const char* b, size_t length);
