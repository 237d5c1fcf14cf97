#include "platform/text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/path_style.h"

const char* LastPathSeparator(const char* text) {
  if (text == nullptr) return nullptr;
  const char* last = nullptr;
  const char* p = text;
  while (*p != '\0') {
    // The second byte of a double-byte character may equal '\\' (0x5C, as in
    // many Shift-JIS characters); step over the pair so it is never seen.
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
      p += 2;
      continue;
    }
    if (*p == kPathSeparator) last = p;
    ++p;
  }
  return last;
}

void UpperCaseInPlace(char* text, size_t length) {
  // CharUpperBuffA takes a DWORD count; texts of 4 GB do not occur, but a
  // long one is still done in slices rather than cut. A slice boundary can
  // only split a character in such a text.
  while (length > 0) {
    DWORD slice = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
    CharUpperBuffA(text, slice);
    text += slice;
    length -= slice;
  }
}

bool SameTextIgnoringCase(const char* a, const char* b, size_t length) {
  // Upper-case copies of both and compare bytes: exact, multibyte-aware, and
  // free of the linguistic rules of CompareString (which may let texts that
  // differ in ignorable characters compare equal).
  char smallA[kPathBufferSize];
  char smallB[kPathBufferSize];
  std::vector<char> largeA;
  std::vector<char> largeB;
  char* upperA = smallA;
  char* upperB = smallB;
  if (length > sizeof smallA) {
    largeA.assign(a, a + length);
    largeB.assign(b, b + length);
    upperA = largeA.data();
    upperB = largeB.data();
  } else {
    std::memcpy(smallA, a, length);
    std::memcpy(smallB, b, length);
  }
  UpperCaseInPlace(upperA, length);
  UpperCaseInPlace(upperB, length);
  return std::memcmp(upperA, upperB, length) == 0;
}

bool SameFolderText(const char* a, const char* b, size_t length) { return SameTextIgnoringCase(a, b, length); }
