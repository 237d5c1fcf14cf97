#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The uncompressed file types the wavpack encoder reads. Each fixes how a
// sample is laid out in bytes, which is the layout the encoder's MD5 covers.
enum class SourceContainer {
  Wav,                      // RIFF WAVE, plain fmt chunk (PCM or IEEE float); 8-bit unsigned
  WavExtensible,            // RIFF WAVE with a WAVE_FORMAT_EXTENSIBLE fmt chunk
  Wave64,                   // Sony Wave64: WAV's layout in GUID-named chunks
  Aiff,                     // big-endian PCM; 8-bit signed
  AiffCLittleEndian,        // AIFF-C 'sowt': little-endian PCM
  AiffCFloat,               // AIFF-C 'fl32': big-endian 32-bit float
  CafBigEndian,             // Core Audio 'lpcm', big-endian; 8-bit signed
  CafLittleEndian,          // Core Audio 'lpcm', little-endian; 8-bit signed
  RawSignedBigEndian,       // headerless; the layout goes on the encoder's command line
  RawUnsignedLittleEndian,  // headerless, every width unsigned (offset binary)
  Dsf,                      // Sony DSD stream: 4,096-byte blocks per channel, LSB first
  DsfMsbFirst,              // the rarer DSF with 8 bits per sample: blocks, MSB first
  Dff,                      // Philips DSDIFF: interleaved bytes, MSB first
};

struct SourceShape {
  SourceContainer container = SourceContainer::Wav;
  int channels = 2;
  int bitsPerSample = 16;  // 8, 16, 24 or 32; DSD containers always hold 1-bit samples
  bool isFloat = false;    // 32-bit IEEE float instead of integers
  // Integers narrower than their bytes (20 bits in 3 bytes), held
  // left-justified; WAV, Wave64 and AIFF headers name the narrower width,
  // the others the full one. 0: every bit is significant.
  int validBits = 0;
  // PCM: frames. DSD: bytes of each channel's bitstream (8 samples a byte).
  uint32_t length = 13230;
  uint32_t sampleRate = 44100;  // DSD containers use 2,822,400 (DSD64) regardless
};

// A PCM shape of the given container, channels, bits and length in frames.
SourceShape SourceShapeOf(SourceContainer container, int channels, int bitsPerSample, uint32_t length);

constexpr uint32_t kDsdSampleRate = 2822400;
constexpr uint32_t kDsfBlockBytes = 4096;

bool IsDsd(SourceContainer container);

// A short name of the container, usable in a test name ("AiffCFloat").
const char* SourceContainerName(SourceContainer container);

// The extension by which the encoder recognises the container, with its dot.
const char* SourceExtension(SourceContainer container);

// The encoder options a headerless source needs ("--raw-pcm=..."); empty for
// every other container.
std::string RawPcmOption(const SourceShape& shape);

// The audio payload exactly as the container stores it: the bytes the
// encoder digests for its stored MD5 (DSF: whole blocks, the last one padded).
std::vector<uint8_t> SourceAudioBytes(const SourceShape& shape);

// Writes a complete source file holding a deterministic signal (a sine per
// channel plus seeded noise). Returns false when the file cannot be written.
bool WriteAudioSourceFile(const std::string& path, const SourceShape& shape);
