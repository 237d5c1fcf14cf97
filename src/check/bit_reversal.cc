/*
 * Reverses bits by looking each byte up in a 256-entry table built during static initialization.
 */
#include "check/bit_reversal.h"

namespace {

struct ReversalTable {
  unsigned char entry[256];
  ReversalTable() {
    for (int value = 0; value < 256; ++value) {
      int reversed = 0;
      // Bit 0 maps to 0x80 and bit 7 to 0x01, so 0x06 becomes 0x60.
      for (int bit = 0; bit < 8; ++bit)
        if (value & (1 << bit)) reversed |= 0x80 >> bit;
      entry[value] = static_cast<unsigned char>(reversed);
    }
  }
};

const ReversalTable kTable;

}  // namespace

unsigned char ReversedBits(unsigned char byte) { return kTable.entry[byte]; }

void ReverseBits(unsigned char* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) bytes[i] = kTable.entry[bytes[i]];
}
