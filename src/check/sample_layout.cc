#include "check/sample_layout.h"

#include <cstring>

#include "check/bit_reversal.h"

SampleLayout DigestLayoutOf(const AudioFormat& format) {
  SampleLayout layout;
  if (format.dsd) {
    // DSD: each sample is one byte of the bitstream, digested as it is.
    layout.bytesPerSample = 1;
    layout.reverseBits = format.dsdLsbFirst;
    layout.dsdBlocks = format.dsdInBlocks;
    return layout;
  }
  if (format.bitsPerSample == 32) {
    layout.bytesPerSample = 4;  // integer and floating point alike
  } else if (format.bitsPerSample == 8 || format.bytesPerSample == 1) {
    // One-byte WAV audio is unsigned whatever its significant bits (a 4-bit
    // file too, as the library's own verifier digests it); AIFF and some CAF
    // sources held it signed.
    layout.bytesPerSample = 1;
    if (!format.signedBytes) layout.offset = 0x80;
  } else {
    layout.bytesPerSample = format.bytesPerSample;
  }
  if (layout.bytesPerSample >= 2 && format.unsignedWords) layout.offset = 1u << (8 * layout.bytesPerSample - 1);
  layout.mostSignificantFirst = format.bigEndian;
  return layout;
}

namespace {

constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Byte i of each packed sample is written only after the sample has been read,
// and never beyond it, so packing in place is safe.
template <int kBytes, bool kMostSignificantFirst>
size_t PackByBytes(int32_t* samples, size_t count, uint32_t offset) {
  unsigned char* out = reinterpret_cast<unsigned char*>(samples);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t value = static_cast<uint32_t>(samples[i]) + offset;
    for (int b = 0; b < kBytes; ++b) {
      const int shift = kMostSignificantFirst ? 8 * (kBytes - 1 - b) : 8 * b;
      out[b] = static_cast<unsigned char>(value >> shift);
    }
    out += kBytes;
  }
  return count * kBytes;
}

// The same for a little-endian layout on a little-endian host, with one
// whole-word store a sample instead of one store a byte: the word's bytes
// beyond the sample's own land where the next sample's bytes go, still
// before any sample not yet read (sample i + 1 starts at byte 4i + 4), and
// the last word ends inside the buffer. Pairs of 16-bit samples share a word.
template <int kBytes>
size_t PackByWords(int32_t* samples, size_t count, uint32_t offset) {
  unsigned char* out = reinterpret_cast<unsigned char*>(samples);
  size_t i = 0;
  if (kBytes == 2) {
    for (; i + 1 < count; i += 2, out += 4) {
      const uint32_t low = static_cast<uint32_t>(samples[i]) + offset;
      const uint32_t high = static_cast<uint32_t>(samples[i + 1]) + offset;
      const uint32_t pair = (low & 0xFFFF) | high << 16;
      std::memcpy(out, &pair, 4);
    }
  }
  for (; i < count; ++i, out += kBytes) {
    const uint32_t value = static_cast<uint32_t>(samples[i]) + offset;
    std::memcpy(out, &value, 4);
  }
  return count * kBytes;
}

template <int kBytes, bool kMostSignificantFirst>
size_t Pack(int32_t* samples, size_t count, uint32_t offset) {
  if (kHostIsLittleEndian && !kMostSignificantFirst) return PackByWords<kBytes>(samples, count, offset);
  return PackByBytes<kBytes, kMostSignificantFirst>(samples, count, offset);
}

template <bool kMostSignificantFirst>
size_t PackWidth(int32_t* samples, size_t count, const SampleLayout& layout) {
  switch (layout.bytesPerSample) {
    case 1: return Pack<1, kMostSignificantFirst>(samples, count, layout.offset);
    case 2: return Pack<2, kMostSignificantFirst>(samples, count, layout.offset);
    case 3: return Pack<3, kMostSignificantFirst>(samples, count, layout.offset);
    default: return Pack<4, kMostSignificantFirst>(samples, count, layout.offset);
  }
}

}  // namespace

size_t PackSamples(int32_t* samples, size_t count, const SampleLayout& layout) {
  const size_t bytes = layout.mostSignificantFirst ? PackWidth<true>(samples, count, layout)
                                                   : PackWidth<false>(samples, count, layout);
  if (layout.reverseBits) ReverseBits(reinterpret_cast<unsigned char*>(samples), bytes);
  return bytes;
}
