#include "log/shown_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/path_style.h"
#include "support/utf8_character.h"

namespace {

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

// Characters beyond ASCII that other readers of a log or a report take as a
// line end (U+0085, U+2028, U+2029), as a terminal command (the C1 controls
// U+0080-U+009F, U+009B being a CSI) or as a turn of the writing direction
// that shows the rest of a path reversed (every bidirectional control:
// U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069); and the characters
// that show as nothing at all (U+200B, U+200D, U+2060, U+FEFF), which would
// let two different names look the same.
bool NeedsCodePointEscape(uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200B || code == 0x200D || code == 0x200E ||
         code == 0x200F || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) || code == 0x2060 ||
         (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

}  // namespace

std::string ShownText(const char* text) {
  std::string shown;
  if (text == nullptr) return shown;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != 0) {
    const size_t length = Utf8CharacterLength(reinterpret_cast<const char*>(at));
    const uint32_t code = length != 0 ? Utf8CodePoint(reinterpret_cast<const char*>(at), length) : 0;
    if (length == 0) {
      char escape[5];
      snprintf(escape, sizeof escape, "\\x%02X", *at);
      shown.append(escape);
      ++at;
    } else if (*at < 0x20 || *at == 0x7F) {
      AppendControlCharacter(*at++, &shown);
    } else if (NeedsCodePointEscape(code)) {
      // As \u2028: a byte escape (\x85) would read as the byte 0x85 that
      // is not part of valid UTF-8.
      char escape[7];
      snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
      shown.append(escape);
      at += length;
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
