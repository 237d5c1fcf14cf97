/*
 * Measures a UTF-8 character strictly, then decodes it without any checks of its own, so the
 * decoder relies on a nonzero length from the measuring function.
 */
#include "support/utf8_character.h"

size_t Utf8CharacterLength(const char* character) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(character);
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  size_t length = 0;
  // C0 and C1 end in the 0 case: they could only encode values below 0x80.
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
  // A terminator here is below low, so text[2] is not read.
  if (text[1] < low || text[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

uint32_t Utf8CodePoint(const char* character, size_t length) {
  const unsigned char* text = reinterpret_cast<const unsigned char*>(character);
  if (length <= 1) return text[0];
  // The lead byte keeps 7 - length bits; each byte after it 6.
  uint32_t code = text[0] & (0x7F >> length);
  // E2 82 AC gives 0x2, 0x82, then 0x20AC.
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (text[i] & 0x3F);
  return code;
}
