#pragma once
#include <cstdint>
#include <vector>

struct Md5Context;

// Digests DSD audio as a DSF file holds it: blocks of 4,096 bytes per
// channel, channel after channel, the final block padded with zero bytes.
// Decoded chunks need not line up with the blocks; a partial block waits here
// for the next chunk.
class DsdBlockPacker {
 public:
  static constexpr uint32_t kBlockBytes = 4096;

  // Starts a file. The buffer grows only when a file has more channels than
  // any before it.
  void Reset(int channels, bool reverseBits);

  // frames frames of interleaved samples, one DSD byte each.
  void Add(const int32_t* samples, uint32_t frames, Md5Context& digest);

  // Pads and digests the final partial block, if any.
  void Finish(Md5Context& digest);

 private:
  void DigestBlock(Md5Context& digest);

  std::vector<unsigned char> block_;
  int channels_ = 0;
  uint32_t framesInBlock_ = 0;
  bool reverseBits_ = false;
};
