#pragma once
#include <cstddef>
#include <cstdint>

#include "check/audio_decoder.h"

// The byte layout of the audio that a file's stored MD5 sum covers: the
// layout of the source file the encoder was given.
struct SampleLayout {
  int bytesPerSample = 2;
  bool mostSignificantFirst = false;  // big-endian sources (AIFF, some CAF)
  uint32_t offset = 0;                // added to every sample: signed to unsigned
  bool reverseBits = false;           // DSD stored least significant bit first
  bool dsdBlocks = false;             // DSD held in 4,096-byte blocks per channel
};

SampleLayout DigestLayoutOf(const AudioFormat& format);

// Rewrites count decoded samples, in place at the front of samples, as the
// bytes of the layout; returns how many bytes that is.
size_t PackSamples(int32_t* samples, size_t count, const SampleLayout& layout);
