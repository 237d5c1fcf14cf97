#include "check/sample_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The source layouts of a case, as bits to combine.
enum Source {
  kLittleEndian = 0,
  kBigEndian = 1,
  kSignedBytes = 2,
  kUnsignedWords = 4,
  kDsdMsbFirst = 8,
  kDsdLsbFirst = 16,
  kDsdInBlocks = 32,
};

AudioFormat FormatOf(int bits, int bytes, int source = kLittleEndian) {
  AudioFormat format;
  format.bitsPerSample = bits;
  format.bytesPerSample = bytes;
  format.channels = 2;
  format.bigEndian = source & kBigEndian;
  format.signedBytes = source & kSignedBytes;
  format.unsignedWords = source & kUnsignedWords;
  format.dsd = source & (kDsdMsbFirst | kDsdLsbFirst);
  format.dsdLsbFirst = source & kDsdLsbFirst;
  format.dsdInBlocks = source & kDsdInBlocks;
  return format;
}

std::string Packed(std::vector<int32_t> samples, const AudioFormat& format) {
  const size_t bytes = PackSamples(samples.data(), samples.size(), DigestLayoutOf(format));
  return std::string(reinterpret_cast<const char*>(samples.data()), bytes);
}

struct PackCase {
  const char* name;
  int bits;
  int bytes;
  int source;
  std::vector<int32_t> samples;
  std::string expected;
};

class PackSamplesTest : public testing::TestWithParam<PackCase> {};

TEST_P(PackSamplesTest, WritesTheSourceLayoutInPlace) {
  const PackCase& c = GetParam();
  EXPECT_EQ(Packed(c.samples, FormatOf(c.bits, c.bytes, c.source)), c.expected);
}

const PackCase kPackCases[] = {
    // WAV layouts: little-endian, 8-bit unsigned.
    {"Wav8", 8, 1, 0, {0, -128, 127, -1}, std::string("\x80\x00\xff\x7f", 4)},
    {"Wav16", 16, 2, 0, {0x1234, -2}, std::string("\x34\x12\xfe\xff", 4)},
    {"Wav4In1Byte", 4, 1, 0, {0, -128, 112}, std::string("\x80\x00\xf0", 3)},
    {"Wav12In2Bytes", 12, 2, 0, {0x7ff0, -16}, std::string("\xf0\x7f\xf0\xff", 4)},
    {"Wav24", 24, 3, 0, {0x123456, -1}, std::string("\x56\x34\x12\xff\xff\xff", 6)},
    {"Wav32", 32, 4, 0, {0x12345678}, std::string("\x78\x56\x34\x12", 4)},
    {"Float32", 32, 4, 0, {0x3f800000}, std::string("\x00\x00\x80\x3f", 4)},
    // Big-endian sources (AIFF, CAF): most significant byte first.
    {"BigEndian16", 16, 2, kBigEndian, {0x1234}, std::string("\x12\x34", 2)},
    {"BigEndian24", 24, 3, kBigEndian, {0x123456}, std::string("\x12\x34\x56", 3)},
    {"BigEndian32", 32, 4, kBigEndian, {0x12345678}, std::string("\x12\x34\x56\x78", 4)},
    // Signed 8-bit sources keep their bytes; unsigned words gain the offset.
    {"SignedBytes", 8, 1, kSignedBytes, {0, -128, 127}, std::string("\x00\x80\x7f", 3)},
    {"SignedBytesBigEndian", 8, 1, kSignedBytes | kBigEndian, {-1}, std::string("\xff", 1)},
    {"UnsignedWords16", 16, 2, kUnsignedWords, {0, -32768}, std::string("\x00\x80\x00\x00", 4)},
    {"UnsignedWords24BigEndian", 24, 3, kUnsignedWords | kBigEndian, {0},
     std::string("\x80\x00\x00", 3)},
    // DSD: one byte of bitstream per sample, as it is, or bit-reversed.
    {"DsdMsbFirst", 8, 1, kDsdMsbFirst, {0x69, 0x01}, std::string("\x69\x01", 2)},
    {"DsdLsbFirst", 8, 1, kDsdLsbFirst, {0x01, 0x69, 0xf0}, std::string("\x80\x96\x0f", 3)},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PackSamplesTest, testing::ValuesIn(kPackCases),
                         [](const testing::TestParamInfo<PackCase>& info) { return info.param.name; });

TEST(DigestLayoutOf, DsdFromDsfIsBlockedAndBitReversed) {
  const SampleLayout dsf =
      DigestLayoutOf(FormatOf(8, 1, kDsdLsbFirst | kDsdInBlocks));
  EXPECT_TRUE(dsf.dsdBlocks);
  EXPECT_TRUE(dsf.reverseBits);
  EXPECT_EQ(dsf.offset, 0u);
  const SampleLayout dff = DigestLayoutOf(FormatOf(8, 1, kDsdMsbFirst));
  EXPECT_FALSE(dff.dsdBlocks);
  EXPECT_FALSE(dff.reverseBits);
  EXPECT_EQ(dff.offset, 0u);
}

TEST(PackSamples, PacksAWholeBufferInPlace) {
  // A full decode buffer, and one sample short of it (an odd count leaves one
  // 16-bit sample without a partner): every packed byte must come from its own
  // sample even though the output overwrites the input, and nothing may be
  // written past the buffer.
  for (int width : {1, 2, 3, 4}) {
    for (size_t count : {size_t(174762), size_t(174761)}) {
      SCOPED_TRACE(std::to_string(width) + " bytes, " + std::to_string(count) + " samples");
      std::vector<int32_t> samples(count);
      for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int32_t>(i * 2654435761u) >> (32 - 8 * width);
      const std::vector<int32_t> original = samples;
      const size_t bytes = PackSamples(samples.data(), count, DigestLayoutOf(FormatOf(8 * width, width)));
      ASSERT_EQ(bytes, count * width);
      const unsigned char* packed = reinterpret_cast<const unsigned char*>(samples.data());
      // One-byte audio is digested unsigned.
      const uint32_t offset = width == 1 ? 0x80 : 0;
      for (size_t i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(original[i]) + offset;
        for (int b = 0; b < width; ++b) ASSERT_EQ(packed[width * i + b], (value >> (8 * b)) & 0xff) << i;
      }
    }
  }
}

}  // namespace
