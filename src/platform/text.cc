/*
 * Stateless byte-wise helpers for zero-terminated or counted text: separator searches that answer
 * null for null, ASCII case work, and trimming of system messages.
 */
#include "platform/text.h"

#include <cstring>

#include "platform/path_style.h"

const char* LastPathSeparator(const char* text) {
  // strrchr needs a real text, so null is answered before the call.
  if (text == nullptr) return nullptr;
  return std::strrchr(text, kPathSeparator);
}

const char* FirstPathSeparator(const char* text) {
  if (text == nullptr) return nullptr;
  return std::strpbrk(text, kPathSeparators);
}

void UpperCaseInPlace(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

bool SameTextIgnoringCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (FoldAsciiCase(static_cast<unsigned char>(a[i])) != FoldAsciiCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string WithoutClosingPeriod(const std::string& message) {
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // At most one period goes, once the line break is off: "Wait...\r\n" becomes "Wait..".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
