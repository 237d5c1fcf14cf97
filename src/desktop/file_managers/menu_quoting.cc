#include "desktop/file_managers/menu_quoting.h"

bool IsPlainUtf8(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p;
    if (lead < 0x20 || lead == 0x7F) return false;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int followers;
    unsigned long codePoint;
    if (lead >= 0xC2 && lead <= 0xDF) {
      followers = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      followers = 2;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      followers = 3;
      codePoint = lead & 0x07;
    } else {
      return false;  // a follower byte out of place, or a lead byte no character has
    }
    for (int i = 1; i <= followers; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;  // also stops at the terminator
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode.
    if ((followers == 2 && codePoint < 0x800) || (followers == 3 && codePoint < 0x10000) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
      return false;
    p += followers + 1;
  }
  return true;
}

bool DesktopExecArgument(const char* argument, std::string* quoted) {
  if (argument == nullptr || !IsPlainUtf8(argument)) return false;
  quoted->assign(1, '"');
  for (const char* p = argument; *p != '\0'; ++p) {
    switch (*p) {
      case '"':
      case '`':
      case '$':
        quoted->append("\\\\");  // one backslash for the quoting, doubled for the string
        quoted->push_back(*p);
        break;
      case '\\':
        quoted->append("\\\\\\\\");  // "\\" for the quoting, each of them doubled for the string
        break;
      case '%':
        quoted->append("%%");
        break;
      default:
        quoted->push_back(*p);
    }
  }
  quoted->push_back('"');
  return true;
}

std::string ShellWord(const char* argument) {
  std::string word = "'";
  for (const char* p = argument; *p != '\0'; ++p) {
    if (*p == '\'')
      word += "'\\''";
    else
      word += *p;
  }
  return word + "'";
}
