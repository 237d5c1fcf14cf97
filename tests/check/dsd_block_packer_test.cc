#include "check/dsd_block_packer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/bit_reversal.h"
#include "support/md5_context.h"

namespace {

std::string Digest(const std::vector<unsigned char>& bytes) {
  Md5Context md5;
  md5.Init();
  md5.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
  unsigned char digest[16];
  md5.Finish(digest);
  return std::string(reinterpret_cast<char*>(digest), 16);
}

// The bytes of a DSF file's audio: per block of 4,096 frames, each channel's
// bytes in turn, the last block zero-padded.
std::vector<unsigned char> DsfLayout(const std::vector<int32_t>& interleaved, int channels, bool lsbFirst) {
  const size_t frames = interleaved.size() / channels;
  const size_t blocks = (frames + 4095) / 4096;
  std::vector<unsigned char> bytes(blocks * 4096 * channels, 0);
  for (size_t frame = 0; frame < frames; ++frame) {
    const size_t block = frame / 4096;
    for (int channel = 0; channel < channels; ++channel) {
      unsigned char value = static_cast<unsigned char>(interleaved[frame * channels + channel]);
      bytes[(block * channels + channel) * 4096 + frame % 4096] = lsbFirst ? ReversedBits(value) : value;
    }
  }
  return bytes;
}

struct DsdCase {
  int channels;
  size_t frames;
  bool lsbFirst;
  std::vector<uint32_t> chunks;  // fed in these sizes, the last one repeated
};

class DsdBlockPackerTest : public testing::TestWithParam<DsdCase> {};

TEST_P(DsdBlockPackerTest, DigestsTheBlockedLayoutWhateverTheChunks) {
  const DsdCase& c = GetParam();
  std::vector<int32_t> samples(c.frames * c.channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int32_t>((i * 131 + 7) & 0xff);

  DsdBlockPacker packer;
  packer.Reset(c.channels, c.lsbFirst);
  Md5Context md5;
  md5.Init();
  size_t done = 0;
  for (size_t k = 0; done < c.frames; ++k) {
    const size_t chunk = std::min<size_t>(c.chunks[std::min(k, c.chunks.size() - 1)], c.frames - done);
    packer.Add(samples.data() + done * c.channels, static_cast<uint32_t>(chunk), md5);
    done += chunk;
  }
  packer.Finish(md5);
  unsigned char digest[16];
  md5.Finish(digest);

  EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), 16),
            Digest(DsfLayout(samples, c.channels, c.lsbFirst)));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DsdBlockPackerTest,
    testing::Values(DsdCase{2, 4096 * 3 + 100, true, {87381}},     // partial final block
                    DsdCase{2, 4096 * 2, true, {1000, 3, 7000}},   // exact blocks, odd chunks
                    DsdCase{1, 5000, false, {4096}},               // mono, MSB first
                    DsdCase{6, 4096 + 1, true, {29127}},           // one frame into the second block
                    DsdCase{2, 0, true, {1}}));                    // no audio: nothing digested

TEST(DsdBlockPacker, StartsEveryFileAfresh) {
  // A file that ends mid-block must not leave its bytes to the next one.
  DsdBlockPacker packer;
  Md5Context md5;
  std::vector<int32_t> first(2 * 100, 0x55);
  packer.Reset(2, false);
  md5.Init();
  packer.Add(first.data(), 100, md5);

  std::vector<int32_t> second(2 * 10, 0x33);
  packer.Reset(2, false);
  md5.Init();
  packer.Add(second.data(), 10, md5);
  packer.Finish(md5);
  unsigned char digest[16];
  md5.Finish(digest);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), 16), Digest(DsfLayout(second, 2, false)));
}

}  // namespace
