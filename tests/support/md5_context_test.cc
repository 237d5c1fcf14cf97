#include "support/md5_context.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// OpenSSL's MD5 serves as the reference for inputs that have no published
// digest. Fed through EVP, the interface that is not deprecated.
class OpenSslMd5 {
 public:
  OpenSslMd5() : context(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context, EVP_md5(), nullptr); }
  ~OpenSslMd5() { EVP_MD_CTX_free(context); }
  OpenSslMd5(const OpenSslMd5&) = delete;
  OpenSslMd5& operator=(const OpenSslMd5&) = delete;

  void Update(const void* bytes, size_t length) { EVP_DigestUpdate(context, bytes, length); }
  std::string HexDigest() {
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return ToHex(digest);
  }

  static std::string ToHex(const unsigned char digest[16]) {
    std::string text;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
      std::snprintf(pair, sizeof pair, "%02x", digest[i]);
      text += pair;
    }
    return text;
  }

 private:
  EVP_MD_CTX* context;
};

static std::string FinishToHex(Md5Context& md5) {
  unsigned char digest[16];
  md5.Finish(digest);
  return OpenSslMd5::ToHex(digest);
}

static std::string DigestOf(const std::string& text) {
  Md5Context md5;
  md5.Init();
  md5.Update(text.data(), static_cast<uint32_t>(text.size()));
  return FinishToHex(md5);
}

static std::string ReferenceDigestOf(const std::vector<unsigned char>& bytes) {
  OpenSslMd5 reference;
  reference.Update(bytes.data(), bytes.size());
  return reference.HexDigest();
}

// Feeds `bytes` in pieces of the given lengths; whatever the lengths leave
// over is fed as one last piece.
static std::string DigestInPieces(const std::vector<unsigned char>& bytes,
                                  const std::vector<uint32_t>& pieceLengths) {
  Md5Context md5;
  md5.Init();
  size_t offset = 0;
  for (uint32_t length : pieceLengths) {
    md5.Update(bytes.data() + offset, length);
    offset += length;
  }
  md5.Update(bytes.data() + offset, static_cast<uint32_t>(bytes.size() - offset));
  return FinishToHex(md5);
}

static std::vector<unsigned char> PatternBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

TEST(Md5ContextTest, GivesTheDigestsOfTheRfc1321TestSuite) {
  struct Case {
    const char* message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(DigestOf(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5ContextTest, EmptyInputNeedsNoUpdateAndAcceptsNullWithLengthZero) {
  Md5Context md5;
  md5.Init();
  EXPECT_EQ(FinishToHex(md5), "d41d8cd98f00b204e9800998ecf8427e");

  md5.Init();
  md5.Update(nullptr, 0);
  EXPECT_EQ(FinishToHex(md5), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5ContextTest, InitStartsAFreshMessageAfterAnEarlierOne) {
  Md5Context md5;
  md5.Init();
  md5.Update("something else entirely", 23);
  FinishToHex(md5);

  md5.Init();
  md5.Update("abc", 3);
  EXPECT_EQ(FinishToHex(md5), "900150983cd24fb0d6963f7d28e17f72");
}

// Around the 56-byte mark the length field no longer fits behind the 0x80
// byte and the padding takes a second block; 64 and 65 cross into the next
// block of input.
TEST(Md5ContextTest, PaddingIsRightForEveryLengthAroundTheBlockEnd) {
  for (size_t length : {0, 1, 54, 55, 56, 57, 62, 63, 64, 65, 119, 120, 127, 128, 129}) {
    std::vector<unsigned char> bytes = PatternBytes(length, static_cast<uint32_t>(length));
    EXPECT_EQ(DigestInPieces(bytes, {}), ReferenceDigestOf(bytes)) << length << " bytes";
  }
}

TEST(Md5ContextTest, SameBytesInDifferentPiecesGiveTheSameDigest) {
  const std::vector<unsigned char> bytes = PatternBytes(1000, 7);
  const std::string expected = ReferenceDigestOf(bytes);

  struct Case {
    const char* name;
    std::vector<uint32_t> pieces;
  } cases[] = {
      {"one call", {}},
      {"single bytes", std::vector<uint32_t>(999, 1)},
      {"pieces crossing block ends", {63, 2, 64, 127, 1, 65, 200, 7}},
      {"a partial block then whole blocks in one call", {10, 640, 5}},
      {"exactly one block per call", {64, 64, 64, 64}},
      {"pieces of length zero", {0, 30, 0, 0, 34, 0, 64, 0, 100, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DigestInPieces(bytes, c.pieces), expected) << c.name;
}

// Random cut points over messages of many sizes, each compared with OpenSSL.
TEST(Md5ContextTest, RandomSplitsMatchOpenSsl) {
  struct Case {
    size_t size;
    uint32_t largestPiece;
  } cases[] = {
      {100, 3}, {4096, 70}, {4096, 200}, {65536, 1000}, {700000, 100000}, {2000000, 699048},
  };
  std::mt19937 random(2024);
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes = PatternBytes(c.size, static_cast<uint32_t>(c.size));
    std::uniform_int_distribution<uint32_t> pieceLength(0, c.largestPiece);
    for (int round = 0; round < 5; ++round) {
      std::vector<uint32_t> pieces;
      size_t fed = 0;
      for (;;) {
        uint32_t length = pieceLength(random);
        if (fed + length > c.size) break;
        pieces.push_back(length);
        fed += length;
      }
      EXPECT_EQ(DigestInPieces(bytes, pieces), ReferenceDigestOf(bytes))
          << c.size << " bytes, round " << round;
    }
  }
}

// Bytes counted so far, as one 64-bit number.
static uint64_t CountedBytes(const Md5Context& md5) {
  return ((uint64_t(md5.bitCount[1]) << 32) | md5.bitCount[0]) / 8;
}

// At 2^29 bytes (512 MiB) the low word of the bit count wraps and must carry into
// the high word. Fed for real, from one reused buffer, and checked against
// OpenSSL over the same bytes.
TEST(Md5ContextTest, LowWordOfTheBitCountCarriesPast512MiB) {
  // An odd size keeps the pieces off the block boundaries.
  const std::vector<unsigned char> buffer = PatternBytes((4u << 20) - 3, 99);
  const uint64_t total = (uint64_t(1) << 29) + (1u << 20);

  Md5Context md5;
  md5.Init();
  OpenSslMd5 reference;
  uint64_t fed = 0;
  while (fed < total) {
    uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(buffer.size(), total - fed));
    md5.Update(buffer.data(), length);
    reference.Update(buffer.data(), length);
    fed += length;
  }

  EXPECT_EQ(md5.bitCount[1], 1u);
  EXPECT_EQ(CountedBytes(md5), total);
  EXPECT_EQ(FinishToHex(md5), reference.HexDigest());
}

// The bit count's arithmetic alone, with a count preset close to the wrap:
// the carry into the high word must come whether the wrap lands exactly on
// zero or past it, and not a moment early.
TEST(Md5ContextTest, BitCountCarriesExactlyWhenTheLowWordWraps) {
  struct Case {
    uint32_t low, high;
    uint32_t length;
    uint32_t expectedLow, expectedHigh;
  } cases[] = {
      {0xfffffc00u, 0, 127, 0xfffffff8u, 0},  // one byte short of the wrap
      {0xfffffc00u, 0, 128, 0, 1},            // lands exactly on zero
      {0xfffffc00u, 0, 200, 0x240u, 1},
      {0xfffffc00u, 7, 200, 0x240u, 8},
      {0xfffffc00u, 0xffffffffu, 200, 0x240u, 0},  // the 64-bit count itself wraps
  };
  const std::vector<unsigned char> bytes = PatternBytes(200, 1);
  for (const Case& c : cases) {
    Md5Context md5;
    md5.Init();
    md5.bitCount[0] = c.low;
    md5.bitCount[1] = c.high;
    md5.Update(bytes.data(), c.length);
    EXPECT_EQ(md5.bitCount[0], c.expectedLow) << c.low << "+" << c.length;
    EXPECT_EQ(md5.bitCount[1], c.expectedHigh) << c.low << "+" << c.length;
  }
}

// A single call of 2^29 bytes or more carries the bits of length * 8 that do
// not fit in 32 bits. The buffer is all zeros from calloc, so no time goes
// into filling it. The expected digest is md5sum's over the same bytes:
//   (printf x; head -c 536870925 /dev/zero) | md5sum
TEST(Md5ContextTest, OneCallOfMoreThan512MiBCountsEveryBit) {
  const uint32_t length = (1u << 29) + 13;
  unsigned char* zeros = static_cast<unsigned char*>(std::calloc(length, 1));
  ASSERT_NE(zeros, nullptr);

  Md5Context md5;
  md5.Init();
  md5.Update("x", 1);
  md5.Update(zeros, length);
  std::free(zeros);

  EXPECT_EQ(md5.bitCount[1], 1u);
  EXPECT_EQ(CountedBytes(md5), uint64_t(length) + 1);
  EXPECT_EQ(FinishToHex(md5), "15c5faae2527c0a70118150bbe0f3657");
}
