#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small WavPack files written through libwavpack's own encoder, for tests
// that need a file of a particular shape, and helpers that damage them.
// Every failure throws std::runtime_error, which fails the calling test.

// The MD5 sum a fixture carries.
enum class StoredMd5 {
  None,      // no sum, no MD5 flag
  Correct,   // the sum of the audio in the file's byte layout
  Wrong,     // a sum that differs from the audio's (every byte inverted)
  FlagOnly,  // the MD5 flag is set in the header, but no sum is written
};

struct FixtureShape {
  int channels = 2;
  int bitsPerSample = 16;  // significant bits; the rest of the container is zero
  int bytesPerSample = 2;
  bool floatData = false;  // 32-bit IEEE float, values within +/-1.0
  int sampleRate = 44100;
  int64_t frames = 44100;
  float hybridBitsPerSample = 0;  // above 0: lossy hybrid at this bitrate
  bool writeCorrection = false;   // hybrid only: also write path + "c"
  StoredMd5 md5 = StoredMd5::Correct;
  bool lengthDeclared = true;     // false: the header says "unknown length"
  int64_t declaredFrames = -1;    // 0 or more: the header claims this count instead
  int qualifyMode = 0;            // QMODE_BIG_ENDIAN, QMODE_SIGNED_BYTES, QMODE_UNSIGNED_WORDS
  int32_t blockSamples = 4410;    // frames per block (0: the library's choice)
  uint32_t seed = 1;              // of the noise in the signal
};

// A shape of the given sample format and length, the rest as the defaults.
FixtureShape ShapeOf(int channels, int bitsPerSample, int bytesPerSample, int64_t frames = 44100);

// A tenth of a second (4,410 frames) of the default shape, its stored sum
// right or wrong: the file of a run that needs one that passes or fails.
FixtureShape ShortShape(StoredMd5 md5);

struct WavpackFixture {
  std::string path;            // the .wv file
  std::string correctionPath;  // the .wvc file; empty when none was written
  std::string dataMd5;         // 32 hex digits: MD5 of the audio in the file's layout
  std::string storedMd5;       // 32 hex digits of the stored sum; empty when none
};

// The interleaved samples of a shape, as given to the encoder: a sine per
// channel plus a little seeded noise, so that even lossless packing needs
// several blocks. Float samples are the bit patterns of the float values.
std::vector<int32_t> FixtureSamples(const FixtureShape& shape);

// The bytes an MD5 sum of these samples covers, in the byte layout of a source
// file of this shape: little-endian WAV unless the qualify mode says
// otherwise, 8-bit audio unsigned (+128), the container's bytes per sample.
std::vector<unsigned char> FixtureDigestBytes(const FixtureShape& shape,
                                              const std::vector<int32_t>& samples);

// Writes a file of this shape to path (and its correction file to path + "c").
WavpackFixture WriteWavpackFixture(const std::string& path, const FixtureShape& shape);

// 32 lower-case hex digits of an MD5 sum, computed with OpenSSL.
std::string Md5Hex(const void* bytes, size_t length);

// One WavPack block of a file: where it starts and how many bytes it spans.
struct BlockSpan {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t frames = 0;  // 0 for a block that carries only metadata
};

// The blocks of a file, found by their "wvpk" magic and size field.
std::vector<BlockSpan> FindBlocks(const std::string& path);

// Cuts the file to its first `length` bytes.
void TruncateFile(const std::string& path, uint64_t length);

// Inverts `count` bytes in the middle of the compressed audio of the file's
// block number blockIndex (0 = first), so that block fails its checksum.
void DamageBlockAudio(const std::string& path, size_t blockIndex, size_t count = 4);

// Appends bytes to the end of the file.
void AppendBytes(const std::string& path, const std::string& bytes);

// Reads or writes a whole file (the report, a text file posing as .wv, ...).
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
