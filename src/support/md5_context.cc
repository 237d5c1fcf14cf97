#include "support/md5_context.h"

#include <cstring>

// Assembled from bytes so that the result is right on any host; compilers
// turn this into a single load on little-endian machines.
static inline uint32_t ReadLittleEndian32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

static inline void WriteLittleEndian32(uint32_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
  bytes[2] = static_cast<unsigned char>(value >> 16);
  bytes[3] = static_cast<unsigned char>(value >> 24);
}

static inline uint32_t RotateLeft(uint32_t value, int shift) {
  return (value << shift) | (value >> (32 - shift));
}

// The four auxiliary functions, in forms that need fewer operations or let
// the processor start on them before `b` (the newest word) is known. G's two
// halves have no bits in common, so adding them equals or-ing them, and the
// half without `b` can be summed in early.
#define MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define MD5_G(b, c, d) (((c) & ~(d)) + ((b) & (d)))
#define MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// One step: a = b + ((a + f(b, c, d) + word + constant) <<< shift).
#define MD5_STEP(f, a, b, c, d, word, constant, shift) \
  (a) += (word) + (constant) + f((b), (c), (d));         \
  (a) = RotateLeft((a), (shift)) + (b)

void Md5Context::Init() {
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  bitCount[0] = 0;
  bitCount[1] = 0;
}

void Md5Context::Update(const void* bytes, uint32_t length) {
  if (length == 0) return;  // nothing to count; `bytes` may then be null
  const unsigned char* input = static_cast<const unsigned char*>(bytes);
  uint32_t pending = (bitCount[0] >> 3) & 63;

  // The bit count is 64 bits wide in two words: carry the wrap of the low
  // word, and the bits of length * 8 that do not fit in 32 bits.
  uint32_t addedBits = length << 3;
  bitCount[0] += addedBits;
  if (bitCount[0] < addedBits) ++bitCount[1];
  bitCount[1] += length >> 29;

  if (pending != 0) {
    uint32_t room = 64 - pending;
    if (length < room) {
      std::memcpy(block + pending, input, length);
      return;
    }
    std::memcpy(block + pending, input, room);
    Transform();
    input += room;
    length -= room;
  }

  uint32_t wholeBlocks = length / 64;
  if (wholeBlocks != 0) {
    CompressBlocks(state, input, wholeBlocks);
    input += size_t(wholeBlocks) * 64;
    length -= wholeBlocks * 64;
  }
  std::memcpy(block, input, length);
}

void Md5Context::Finish(unsigned char digest[16]) {
  uint32_t pending = (bitCount[0] >> 3) & 63;
  block[pending++] = 0x80;
  if (pending > 56) {
    // No room left for the length field: pad this block out and use another.
    std::memset(block + pending, 0, 64 - pending);
    Transform();
    std::memset(block, 0, 56);
  } else {
    std::memset(block + pending, 0, 56 - pending);
  }
  WriteLittleEndian32(bitCount[0], block + 56);
  WriteLittleEndian32(bitCount[1], block + 60);
  Transform();

  for (int word = 0; word < 4; ++word) WriteLittleEndian32(state[word], digest + 4 * word);
}

void Md5Context::Transform() { CompressBlocks(state, block, 1); }

void Md5Context::CompressBlocks(uint32_t state[4], const unsigned char* bytes,
                                size_t blockCount) {
  // The chaining values stay in locals across all blocks of one call.
  uint32_t a0 = state[0], b0 = state[1], c0 = state[2], d0 = state[3];

  for (; blockCount != 0; --blockCount, bytes += 64) {
    const uint32_t x0 = ReadLittleEndian32(bytes + 0), x1 = ReadLittleEndian32(bytes + 4),
                   x2 = ReadLittleEndian32(bytes + 8), x3 = ReadLittleEndian32(bytes + 12),
                   x4 = ReadLittleEndian32(bytes + 16), x5 = ReadLittleEndian32(bytes + 20),
                   x6 = ReadLittleEndian32(bytes + 24), x7 = ReadLittleEndian32(bytes + 28),
                   x8 = ReadLittleEndian32(bytes + 32), x9 = ReadLittleEndian32(bytes + 36),
                   x10 = ReadLittleEndian32(bytes + 40), x11 = ReadLittleEndian32(bytes + 44),
                   x12 = ReadLittleEndian32(bytes + 48), x13 = ReadLittleEndian32(bytes + 52),
                   x14 = ReadLittleEndian32(bytes + 56), x15 = ReadLittleEndian32(bytes + 60);
    uint32_t a = a0, b = b0, c = c0, d = d0;

    // Round 1
    MD5_STEP(MD5_F, a, b, c, d, x0, 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, x1, 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, x2, 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, x3, 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, x4, 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, x5, 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, x6, 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, x7, 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, x8, 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, x9, 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, x10, 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, x11, 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, x12, 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, x13, 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, x14, 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, x15, 0x49b40821, 22);

    // Round 2
    MD5_STEP(MD5_G, a, b, c, d, x1, 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, x6, 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, x11, 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, x0, 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, x5, 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, x10, 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, x15, 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, x4, 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, x9, 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, x14, 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, x3, 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, x8, 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, x13, 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, x2, 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, x7, 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, x12, 0x8d2a4c8a, 20);

    // Round 3
    MD5_STEP(MD5_H, a, b, c, d, x5, 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, x8, 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, x11, 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, x14, 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, x1, 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, x4, 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, x7, 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, x10, 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, x13, 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, x0, 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, x3, 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, x6, 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, x9, 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, x12, 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, x15, 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, x2, 0xc4ac5665, 23);

    // Round 4
    MD5_STEP(MD5_I, a, b, c, d, x0, 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, x7, 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, x14, 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, x5, 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, x12, 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, x3, 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, x10, 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, x1, 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x8, 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, x15, 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, x6, 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, x13, 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, x4, 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, x11, 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, x2, 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, x9, 0xeb86d391, 21);

    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
  }

  state[0] = a0;
  state[1] = b0;
  state[2] = c0;
  state[3] = d0;
}
