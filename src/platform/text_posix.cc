/*
 * Compares, folds and measures names as plain bytes; only ASCII letters change case.
 */
#include "platform/text.h"

#include <cstring>

// Both must hold length bytes: a terminator does not stop memcmp.
bool SameFolderText(const char* a, const char* b, size_t length) { return std::memcmp(a, b, length) == 0; }

std::string NameCaseFolded(const char* text) {
  std::string folded = text != nullptr ? text : "";
  UpperCaseInPlace(&folded[0], folded.size());
  return folded;
}

size_t PathCharacterCount(const char* text) { return text != nullptr ? std::strlen(text) : 0; }
