#pragma once
#include <cstddef>
#include <cstdint>

// How many bytes the UTF-8 character at text takes: 1 to 4, or 0 when the
// bytes there are not a character (a stray continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF, or cut short by the terminator, which
// is never read past). The one reading of UTF-8 of the program, for the log's
// escaping and the folder menu's files alike.
size_t Utf8CharacterLength(const char* text);

// The code point of the UTF-8 character of length bytes (1 to 4, as
// Utf8CharacterLength measured it) at text.
uint32_t Utf8CodePoint(const char* text, size_t length);
