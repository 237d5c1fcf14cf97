#pragma once

// The first of the platform's path separators (kPathSeparators in
// path_style.h) in a zero-terminated text, read as characters of the system's
// code page, so that the second byte of a double-byte character is never
// taken for a backslash. nullptr when there is none (or text is null).
const char* FirstPathSeparator(const char* text);
