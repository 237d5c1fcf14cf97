#include "platform/text.h"

#include <cstring>

#include "platform/path_style.h"

const char* LastPathSeparator(const char* text) {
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

std::string MessageWithoutClosing(const std::string& message) {
  size_t end = message.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return std::string();
  if (message[end] == '.') --end;
  return message.substr(0, end + 1);
}
