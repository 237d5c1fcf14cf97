/*
 * Makes WavPack files for tests from a FixtureShape and damages them in chosen ways.
 * WriteWavpackFixture generates samples, takes the MD5 of their source-file bytes, and drives the
 * encoder, whose blocks reach disk through WriteBlock. FindBlocks later reads the block layout
 * back from the file, and DamageBlockAudio relies on it to find its target. Failures of files or
 * the encoder are thrown as std::runtime_error.
 */
#include "common/wavpack_fixture.h"

#include <openssl/evp.h>
#include <unistd.h>
#include <wavpack/wavpack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const double kPi = 3.14159265358979323846;

// Where the encoder's blocks go: one file, and whether every write worked.
struct BlockSink {
  FILE* file = nullptr;
  // Once set it stays set, so one check after closing covers every write.
  bool failed = false;
};

// The encoder's output callback: id is the BlockSink given at opening, and a result of 0 tells the
// encoder that the write failed.
int WriteBlock(void* id, void* data, int32_t byteCount) {
  BlockSink* sink = static_cast<BlockSink*>(id);
  if (fwrite(data, 1, byteCount, sink->file) != static_cast<size_t>(byteCount)) sink->failed = true;
  return !sink->failed;
}

// A linear congruential step modulo 2^32, so a seed gives the same noise on every run. The lowest
// 8 bits are dropped because they repeat in short cycles.
uint32_t NextNoise(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

uint32_t ReadLittle32(const unsigned char* bytes) {
  // The top byte is cast first: as a promoted int, a value of 0x80 or more would be shifted into
  // the sign bit.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void Fail(const std::string& what) { throw std::runtime_error(what); }

std::string HexOf(const unsigned char* bytes, size_t count) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  return hex;
}

void Md5Of(const void* bytes, size_t length, unsigned char digest[16]) {
  unsigned int digestLength = 0;
  if (!EVP_Digest(bytes, length, digest, &digestLength, EVP_md5(), nullptr) || digestLength != 16)
    Fail("MD5 failed");
}

}  // namespace

// Gives interleaved samples, one sine per channel (440 Hz, 550 Hz, and so on) plus seeded noise,
// so equal shapes give equal samples.
std::vector<int32_t> FixtureSamples(const FixtureShape& shape) {
  std::vector<int32_t> samples;
  samples.reserve(static_cast<size_t>(shape.frames) * shape.channels);
  uint32_t noise = shape.seed;
  int containerBits = shape.bytesPerSample * 8;
  double fullScale = std::ldexp(1.0, containerBits - 1);
  // Samples of fewer bits than the container are left-justified in it, as
  // in a WAV file: the low bits stay zero.
  int64_t unusedBitsMask = (int64_t{1} << (containerBits - shape.bitsPerSample)) - 1;
  for (int64_t frame = 0; frame < shape.frames; ++frame) {
    for (int channel = 0; channel < shape.channels; ++channel) {
      double phase = 2 * kPi * (440.0 + 110.0 * channel) * frame / shape.sampleRate + channel;
      // The remainder runs from 0 to 2000, which makes jitter run from -1 to 1.
      double jitter = (static_cast<double>(NextNoise(&noise) % 2001) - 1000.0) / 1000.0;
      if (shape.floatData) {
        float value = static_cast<float>(0.5 * std::sin(phase) + 0.002 * jitter);
        int32_t bits;
        // Float samples travel as their bit pattern in an int32_t, so the bits are copied, not
        // converted.
        std::memcpy(&bits, &value, sizeof bits);
        samples.push_back(bits);
        continue;
      }
      // At 16 bits the noise reaches about 33 steps; at 8 bits a thousandth of full scale would be
      // below one step, so the minimum of 4 applies.
      double noiseSteps = std::max(4.0, fullScale / 1000.0);
      int64_t value = std::llround(0.5 * fullScale * std::sin(phase) + noiseSteps * jitter);
      value = std::min<int64_t>(std::max<int64_t>(value, -fullScale), fullScale - 1);
      // With 12 bits in 2 bytes the mask is 15, so 1003 becomes 992.
      samples.push_back(static_cast<int32_t>(value & ~unusedBitsMask));
    }
  }
  return samples;
}

// Lays the samples out as the source file would hold them, since the stored MD5 covers those bytes
// and not the decoder's int32_t values.
std::vector<unsigned char> FixtureDigestBytes(const FixtureShape& shape,
                                              const std::vector<int32_t>& samples) {
  std::vector<unsigned char> bytes;
  bytes.reserve(samples.size() * shape.bytesPerSample);
  bool bigEndian = shape.qualifyMode & QMODE_BIG_ENDIAN;
  for (int32_t sample : samples) {
    uint32_t value = static_cast<uint32_t>(sample);
    if (shape.bytesPerSample == 1) {
      // Bytes are unsigned in a WAV file, so -3 is written as 125, unless the mode says signed.
      if (!(shape.qualifyMode & QMODE_SIGNED_BYTES)) value += 0x80;
    } else if (!shape.floatData && (shape.qualifyMode & QMODE_UNSIGNED_WORDS)) {
      value += uint32_t{1} << (shape.bytesPerSample * 8 - 1);
    }
    for (int i = 0; i < shape.bytesPerSample; ++i) {
      // For 3 big-endian bytes the shifts are 16, 8, 0; otherwise 0, 8, 16.
      int byteIndex = bigEndian ? shape.bytesPerSample - 1 - i : i;
      bytes.push_back(static_cast<unsigned char>(value >> (8 * byteIndex)));
    }
  }
  return bytes;
}

std::string Md5Hex(const void* bytes, size_t length) {
  unsigned char digest[16];
  Md5Of(bytes, length, digest);
  return HexOf(digest, sizeof digest);
}

WavpackFixture WriteWavpackFixture(const std::string& path, const FixtureShape& shape) {
  WavpackFixture fixture;
  fixture.path = path;
  bool hybrid = shape.hybridBitsPerSample > 0;
  bool withCorrection = hybrid && shape.writeCorrection;
  if (withCorrection) fixture.correctionPath = path + "c";

  BlockSink main, correction;
  main.file = fopen(path.c_str(), "wb");
  if (!main.file) Fail("cannot create " + path);
  if (withCorrection) {
    correction.file = fopen(fixture.correctionPath.c_str(), "wb");
    if (!correction.file) {
      // Fail throws, so the file already open is closed first.
      fclose(main.file);
      Fail("cannot create " + fixture.correctionPath);
    }
  }

  WavpackContext* context = WavpackOpenFileOutput(WriteBlock, &main, withCorrection ? &correction : nullptr);
  WavpackConfig config;
  std::memset(&config, 0, sizeof config);
  config.num_channels = shape.channels;
  // Mono is front centre and stereo front left and right; more channels take the lowest bits, so 6
  // give 0x3F.
  config.channel_mask = shape.channels <= 2 ? (shape.channels == 1 ? 0x4 : 0x3) : (1 << shape.channels) - 1;
  config.sample_rate = shape.sampleRate;
  config.bits_per_sample = shape.bitsPerSample;
  config.bytes_per_sample = shape.bytesPerSample;
  config.block_samples = shape.blockSamples;
  config.qmode = shape.qualifyMode;
  if (shape.floatData) config.float_norm_exp = 127;  // values within +/-1.0
  // The flag is set for every kind but None, while a sum is stored below only for Correct and
  // Wrong.
  if (shape.md5 != StoredMd5::None) config.flags |= CONFIG_MD5_CHECKSUM;
  if (hybrid) {
    config.flags |= CONFIG_HYBRID_FLAG;
    config.bitrate = shape.hybridBitsPerSample;
    if (withCorrection) config.flags |= CONFIG_CREATE_WVC;
  }
  // -1 tells the encoder that the length is unknown. A declaredFrames of 0 or more is declared in
  // place of the real count, so the header can disagree with the audio.
  int64_t declared = !shape.lengthDeclared ? -1 : shape.declaredFrames >= 0 ? shape.declaredFrames : shape.frames;

  std::vector<int32_t> samples = FixtureSamples(shape);
  std::vector<unsigned char> digestBytes = FixtureDigestBytes(shape, samples);
  unsigned char digest[16];
  Md5Of(digestBytes.data(), digestBytes.size(), digest);
  fixture.dataMd5 = HexOf(digest, sizeof digest);

  // Errors are gathered here and thrown only after the context and both files are closed.
  std::string error;
  if (!WavpackSetConfiguration64(context, &config, declared, nullptr) || !WavpackPackInit(context)) {
    error = WavpackGetErrorMessage(context);
  } else {
    // Packed in pieces, as an encoder reading a source file would.
    const int64_t piece = 10000;
    // 25000 frames go in as 10000, 10000 and 5000.
    for (int64_t done = 0; done < shape.frames && error.empty(); done += piece) {
      uint32_t count = static_cast<uint32_t>(std::min(piece, shape.frames - done));
      if (!WavpackPackSamples(context, samples.data() + done * shape.channels, count))
        error = WavpackGetErrorMessage(context);
    }
    // Writes out the last, partly filled block, so that the audio comes before the sum.
    if (error.empty() && !WavpackFlushSamples(context)) error = WavpackGetErrorMessage(context);
    if (error.empty() && (shape.md5 == StoredMd5::Correct || shape.md5 == StoredMd5::Wrong)) {
      unsigned char stored[16];
      // Wrong inverts every bit, so the stored sum can never equal the real one.
      for (int i = 0; i < 16; ++i) stored[i] = shape.md5 == StoredMd5::Wrong ? ~digest[i] : digest[i];
      fixture.storedMd5 = HexOf(stored, 16);
      // The sum goes into a block of its own, written by the next flush.
      if (!WavpackStoreMD5Sum(context, stored) || !WavpackFlushSamples(context))
        error = WavpackGetErrorMessage(context);
    }
  }
  // The encoder is closed before the files it writes to.
  WavpackCloseFile(context);
  bool writeFailed = main.failed || correction.failed;
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  if (fclose(main.file) != 0) writeFailed = true;
  if (correction.file && fclose(correction.file) != 0) writeFailed = true;
  if (!error.empty()) Fail("encoder: " + error);
  if (writeFailed) Fail("cannot write " + path);
  return fixture;
}

std::vector<BlockSpan> FindBlocks(const std::string& path) {
  std::string bytes = ReadWholeFile(path);
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::vector<BlockSpan> blocks;
  size_t at = 0;
  // A block header takes 32 bytes; a shorter tail cannot hold one.
  while (at + 32 <= bytes.size()) {
    if (std::memcmp(data + at, "wvpk", 4) != 0) {
      ++at;  // not a block start: search on, as the library does
      continue;
    }
    BlockSpan block;
    block.offset = at;
    // The size field leaves out the first 8 bytes: 1000 there means a block of 1008. A block cut
    // off by the file's end is still listed with its full size.
    block.size = uint64_t{ReadLittle32(data + at + 4)} + 8;
    // This is 0 for a block without audio, such as one that holds only the MD5 sum.
    block.frames = ReadLittle32(data + at + 20);
    blocks.push_back(block);
    at += block.size;
  }
  return blocks;
}

void TruncateFile(const std::string& path, uint64_t length) {
  if (truncate(path.c_str(), static_cast<off_t>(length)) != 0) Fail("cannot truncate " + path);
}

// Inverts count bytes in the middle of a block's compressed audio. The header, the item sizes and
// the file length stay as they were, so the block is still found.
void DamageBlockAudio(const std::string& path, size_t blockIndex, size_t count) {
  std::vector<BlockSpan> blocks = FindBlocks(path);
  if (blockIndex >= blocks.size()) Fail("no block " + std::to_string(blockIndex) + " in " + path);
  std::string bytes = ReadWholeFile(path);
  const BlockSpan& block = blocks[blockIndex];
  // Walk the block's metadata items to the compressed audio (ID_WV_BITSTREAM).
  const size_t kHeaderSize = 32;
  size_t at = block.offset + kHeaderSize;
  size_t end = block.offset + block.size;
  while (at + 2 <= end) {
    unsigned char id = bytes[at];
    // Item sizes count 16-bit words. A large item has three size bytes, lowest first: 0x34, 0x12,
    // 0 make 4660 words, or 9320 bytes.
    size_t words = static_cast<unsigned char>(bytes[at + 1]);
    size_t itemHeader = 2;
    if (id & ID_LARGE) {
      words |= static_cast<size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 3])) << 16;
      itemHeader = 4;
    }
    size_t dataStart = at + itemHeader;
    size_t dataSize = words * 2;
    // The mask takes off the flag bits, such as ID_LARGE, which would spoil the comparison.
    if ((id & ID_UNIQUE) == ID_WV_BITSTREAM) {
      if (dataSize < count + 2 || dataStart + dataSize > end) Fail("audio of block too small in " + path);
      size_t middle = dataStart + dataSize / 2;
      // Inverting changes every byte whatever it held.
      for (size_t i = 0; i < count; ++i) bytes[middle + i] = static_cast<char>(~bytes[middle + i]);
      WriteWholeFile(path, bytes);
      return;
    }
    at = dataStart + dataSize;
  }
  Fail("block " + std::to_string(blockIndex) + " of " + path + " carries no audio");
}

void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
  // Flushed here because the stream's destructor would hide a failed write.
  if (!out.flush()) Fail("cannot append to " + path);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::ostringstream text;
  // An empty file sets the fail state of text alone, and the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) Fail("cannot write " + path);
}

// Fields not set here, or in ShapeOf, keep FixtureShape's defaults.
FixtureShape ShortShape(StoredMd5 md5) {
  FixtureShape shape;
  shape.frames = 4410;
  shape.md5 = md5;
  return shape;
}

FixtureShape ShapeOf(int channels, int bitsPerSample, int bytesPerSample, int64_t frames) {
  FixtureShape shape;
  shape.channels = channels;
  shape.bitsPerSample = bitsPerSample;
  shape.bytesPerSample = bytesPerSample;
  shape.frames = frames;
  return shape;
}
