/*
 * Gathers interleaved samples into one stretch of bytes per channel and digests each block as it
 * fills. Reset comes before a file's first Add, Finish after its last, as only Finish digests a
 * remainder.
 */
#include "check/dsd_block_packer.h"

#include <cstring>

#include "check/bit_reversal.h"
#include "support/md5_context.h"

void DsdBlockPacker::Reset(int channels, bool reverseBits) {
  channels_ = channels;
  reverseBits_ = reverseBits;
  framesInBlock_ = 0;
  const size_t needed = static_cast<size_t>(channels) * kBlockBytes;
  if (block_.size() < needed) block_.resize(needed);
}

void DsdBlockPacker::Add(const int32_t* samples, uint32_t frames, Md5Context& digest) {
  for (uint32_t frame = 0; frame < frames; ++frame) {
    // With two channels, frame 5 goes to bytes 5 and 4,101.
    unsigned char* column = block_.data() + framesInBlock_;
    for (int channel = 0; channel < channels_; ++channel)
      column[static_cast<size_t>(channel) * kBlockBytes] = static_cast<unsigned char>(*samples++);
    if (++framesInBlock_ == kBlockBytes) DigestBlock(digest);
  }
}

void DsdBlockPacker::Finish(Md5Context& digest) {
  if (framesInBlock_ == 0) return;
  for (int channel = 0; channel < channels_; ++channel)
    memset(block_.data() + static_cast<size_t>(channel) * kBlockBytes + framesInBlock_, 0,
           kBlockBytes - framesInBlock_);
  DigestBlock(digest);
}

void DsdBlockPacker::DigestBlock(Md5Context& digest) {
  // Counted from channels_, as block_ may still be larger from an earlier file with more channels.
  const size_t bytes = static_cast<size_t>(channels_) * kBlockBytes;
  if (reverseBits_) ReverseBits(block_.data(), bytes);
  digest.Update(block_.data(), static_cast<uint32_t>(bytes));
  framesInBlock_ = 0;
}
