#include "platform/text.h"

#include <cstdio>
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

namespace {

// How many bytes the UTF-8 character at text takes: 1 to 4, or 0 when the
// bytes there are not a character (a stray continuation byte, an overlong
// form, a surrogate, beyond U+10FFFF, or cut short).
size_t Utf8CharacterLength(const unsigned char* text) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (text[1] < low || text[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

void AppendControlCharacter(unsigned char c, std::string* shown) {
  char escape[5];
  switch (c) {
    case '\t': shown->append("\\t"); return;
    case '\n': shown->append("\\n"); return;
    case '\r': shown->append("\\r"); return;
    default:
      snprintf(escape, sizeof escape, "\\x%02x", c);
      shown->append(escape);
  }
}

}  // namespace

std::string ShownText(const char* text) {
  std::string shown;
  if (text == nullptr) return shown;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != 0) {
    const size_t length = Utf8CharacterLength(at);
    if (length == 0) {
      char escape[5];
      snprintf(escape, sizeof escape, "\\x%02X", *at);
      shown.append(escape);
      ++at;
    } else if (*at < 0x20 || *at == 0x7F) {
      AppendControlCharacter(*at++, &shown);
    } else if (*at == '\\' && kPathSeparator != '\\') {
      shown.append("\\\\");
      ++at;
    } else {
      shown.append(reinterpret_cast<const char*>(at), length);
      at += length;
    }
  }
  return shown;
}

std::string WithoutClosingPeriod(const std::string& message) {
  std::string text = message;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
