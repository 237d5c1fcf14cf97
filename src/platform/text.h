#pragma once
#include <cstddef>
#include <string>

// Text services for the program's texts, which are UTF-8 on every platform:
// every byte of a character beyond ASCII is 0x80 or above, so a byte-wise
// search for a separator and an ASCII-only case fold never touch part of a
// longer character.

// A-Z as a-z; every other byte as it is. The one case fold of the program:
// no code page's rules can make two different names meet.
inline unsigned char FoldAsciiCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The last kPathSeparator (path_style.h) of a zero-terminated text; nullptr
// when there is none (or text is null).
const char* LastPathSeparator(const char* text);

// The first of the platform's path separators (kPathSeparators) in a
// zero-terminated text; nullptr when there is none (or text is null).
const char* FirstPathSeparator(const char* text);

// Upper-cases the ASCII letters of length bytes in place.
void UpperCaseInPlace(char* text, size_t length);

// Whether length bytes of a and of b are the same text when the case of
// ASCII letters is ignored.
bool SameTextIgnoringCase(const char* a, const char* b, size_t length);

// Whether two folder texts of length bytes name the same folder as far as
// text can tell: ignoring case on Windows, whose names do; byte for byte on
// Linux, where Disc and disc are two folders.
bool SameFolderText(const char* a, const char* b, size_t length);

// The text with its letters upper-cased as the file system folds names when
// it looks one up: on Windows every script's letters by the system's own
// table (é as É, ж as Ж), as NTFS does; on Linux, where names keep their
// case, A-Z alone, the program's own fold of the ".wv" ending. Never longer
// or shorter in characters than the text.
std::string NameCaseFolded(const char* text);

// How long a path is in the platform's own measure of its path limit: UTF-16
// units on Windows (a 259-character Japanese path is some 780 bytes of
// UTF-8), bytes elsewhere.
size_t PathCharacterCount(const char* text);

// A system message as the program quotes it: without the line break and the
// one closing period that Windows messages end in ("Access is denied.\r\n").
std::string WithoutClosingPeriod(const std::string& message);
