// Md5Context digests the decoded audio chunk by chunk. The input is fed in
// pieces whose sizes come from a generator seeded by the input itself (empty
// pieces included, some with a null pointer), and the digest must equal
// OpenSSL's MD5 of the whole. The 64-bit bit count is checked separately from
// starting values near the 32-bit wrap, which no fuzz input is long enough to
// reach.

#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz_check.h"
#include "support/md5_context.h"

// xorshift32: small, and the same pieces for the same input every time.
static uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

static uint32_t Seed(const uint8_t* data, size_t size) {
  uint32_t seed = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;
  return seed == 0 ? 1 : seed;
}

// Piece sizes around the 64-byte block: mostly small, sometimes empty,
// sometimes several blocks.
static size_t PieceSize(uint32_t& state, size_t left) {
  uint32_t r = NextRandom(state);
  size_t size;
  switch (r % 8) {
    case 0: size = 0; break;
    case 1: size = 1; break;
    case 2: size = 63 + (r >> 8) % 3; break;
    case 3: size = (r >> 8) % 300; break;
    default: size = (r >> 8) % 80; break;
  }
  return size < left ? size : left;
}

static void FeedInPieces(Md5Context& context, const uint8_t* data, size_t size, uint32_t& state) {
  size_t done = 0;
  while (done < size) {
    size_t piece = PieceSize(state, size - done);
    if (piece == 0) {
      context.Update(NextRandom(state) % 2 ? nullptr : data + done, 0);
      continue;
    }
    context.Update(data + done, static_cast<uint32_t>(piece));
    done += piece;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned char expected[EVP_MAX_MD_SIZE];
  unsigned int expectedSize = 0;
  FUZZ_CHECK(EVP_Digest(data, size, expected, &expectedSize, EVP_md5(), nullptr) == 1 && expectedSize == 16,
             "OpenSSL MD5");

  uint32_t state = Seed(data, size);
  Md5Context context;
  context.Init();
  FeedInPieces(context, data, size, state);
  unsigned char digest[16];
  context.Finish(digest);
  FUZZ_CHECK(std::memcmp(digest, expected, 16) == 0, "digest of pieces");

  // The same context again after Init, all in one call.
  context.Init();
  context.Update(data, static_cast<uint32_t>(size));
  context.Finish(digest);
  FUZZ_CHECK(std::memcmp(digest, expected, 16) == 0, "digest after a new Init");

  // The bit count, modulo 2^64, from a start a few blocks before the low
  // word (or both words) wrap. Starts are whole blocks, so the bytes already
  // in the block are the ones Update expects.
  for (uint32_t high : {0u, 0xFFFFFFFFu}) {
    Md5Context counter;
    counter.Init();
    std::memset(counter.block, 0, sizeof counter.block);
    uint32_t blocksBeforeWrap = NextRandom(state) % 64 + 1;
    counter.bitCount[0] = 0u - blocksBeforeWrap * 512u;
    counter.bitCount[1] = high;
    uint64_t start = uint64_t{high} << 32 | counter.bitCount[0];
    FeedInPieces(counter, data, size, state);
    uint64_t counted = uint64_t{counter.bitCount[1]} << 32 | counter.bitCount[0];
    FUZZ_CHECK(counted == start + uint64_t{size} * 8, "bit count carries into the high word");
    counter.Finish(digest);  // must not misbehave near the wrap either
  }
  return 0;
}
