/*
 * Builds complete audio files in memory from a SourceShape and writes them to disk as test input.
 * WriteAudioSourceFile has SourceFileBytes pick the builder for the container; the builder makes
 * the audio payload from SignalValue and puts the headers around it. SourceAudioBytes returns that
 * same payload alone, so a test can know a file's audio bytes without parsing the file. This holds
 * because the signal depends on nothing but channel, index and rate, and no state is kept between
 * calls. Chunk bodies are built before their headers, since each header states its body's size.
 */
#include "common/audio_source_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

typedef std::vector<uint8_t> Bytes;

// ---- Byte writers ---------------------------------------------------------

// Each writer grows the buffer first and then fills what it added: an
// insert or push_back into a vector that starts empty misleads GCC 12's
// -Wstringop-overflow into a warning about a region of size 0.
static uint8_t* Grown(Bytes& out, size_t bytes) {
  out.resize(out.size() + bytes);
  // Points at the first added byte. The pointer is good only until the buffer grows again, so each
  // writer fills its bytes before the next call.
  return out.data() + out.size() - bytes;
}

// Copies exactly four characters and no terminator, which is why shorter names are padded with
// spaces, as in "fmt ".
static void PutTag(Bytes& out, const char* fourCharacters) { std::memcpy(Grown(out, 4), fourCharacters, 4); }

// Writes the low bytes of the value, lowest first: 0x123456 in 3 bytes gives 56 34 12. Higher
// bytes are dropped, and bytes may be at most 8, as a shift by 64 is undefined.
static void PutLittle(Bytes& out, uint64_t value, int bytes) {
  uint8_t* to = Grown(out, static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) to[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The same low bytes in the opposite order: 0x1234 in 2 bytes gives 12 34.
static void PutBig(Bytes& out, uint64_t value, int bytes) {
  uint8_t* to = Grown(out, static_cast<size_t>(bytes));
  for (int i = 0; i < bytes; ++i) to[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

static void PutBytes(Bytes& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Looks at the size of the whole buffer, not of the last chunk, so the buffer itself must land at
// an even offset in the file.
static void PadToEven(Bytes& out) {
  if (out.size() % 2 != 0) out.push_back(0);
}

// AIFF keeps its sample rate as an 80-bit IEEE extended number.
static void PutExtendedRate(Bytes& out, uint32_t rate) {
  // 16383 is the exponent's bias, and 63 the weight of the mantissa's top bit when it is read as
  // an integer. Each shift that brings the leading one to the top lowers the exponent by one:
  // 44100 is 0xAC44, takes 48 shifts, and ends as exponent 0x400E with a mantissa starting AC 44.
  int exponent = 16383 + 63;
  uint64_t mantissa = rate;
  while (mantissa != 0 && !(mantissa & 0x8000000000000000ull)) {
    mantissa <<= 1;
    --exponent;
  }
  // Zero has no leading one to shift up, and is written with an exponent of zero too.
  if (mantissa == 0) exponent = 0;
  PutBig(out, static_cast<uint64_t>(exponent), 2);
  PutBig(out, mantissa, 8);
}

// ---- The signal -----------------------------------------------------------

static uint64_t Mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A sine of its own frequency per channel plus noise from a fixed seed, so
// that every bit of every sample varies and each run writes the same file.
// Peaks stay below 0.7, so no width clips.
static double SignalValue(int channel, uint64_t index, double rate) {
  const double pi = 3.14159265358979323846;
  const double seconds = static_cast<double>(index) / rate;
  const double tone = 0.6 * std::sin(2 * pi * (330.0 + 110.0 * channel) * seconds + channel);
  const uint64_t seed = 0x5EED0000ull + static_cast<uint64_t>(channel);
  // The channel's seed fills the upper 32 bits and the index the lower, so no two samples share a
  // noise input while indexes stay below 2^32. The shift keeps 53 bits, as many as a double holds
  // exactly, and the division by 2^53 brings them into 0 up to but not including 1.
  const double noise = static_cast<double>(Mix(seed * 0x100000000ull ^ index) >> 11) / 9007199254740992.0;
  return tone + 0.05 * (2 * noise - 1);
}

// ---- PCM payloads ---------------------------------------------------------

struct PcmLayout {
  bool bigEndian;
  // Silence is stored as half the range, 0x80 in 8 bits, instead of as 0.
  bool unsignedSamples;
};

static PcmLayout PcmLayoutOf(const SourceShape& shape) {
  switch (shape.container) {
    case SourceContainer::Wav:
    case SourceContainer::WavExtensible:
    case SourceContainer::Wave64:
      return {false, shape.bitsPerSample == 8 && !shape.isFloat};  // 8-bit WAV is unsigned
    case SourceContainer::Aiff:
    case SourceContainer::AiffCFloat:
    case SourceContainer::CafBigEndian:
    case SourceContainer::RawSignedBigEndian:
      return {true, false};
    case SourceContainer::RawUnsignedLittleEndian:
      return {false, true};
    // The little-endian AIFF-C and CAF forms end here: signed samples, lowest byte first.
    default:
      return {false, false};
  }
}

static int SignificantBits(const SourceShape& shape) {
  // A validBits of 0, or one not below the container width, means that every bit counts: 24 in a
  // 32-bit container gives 24, while 0 gives 32.
  return shape.validBits > 0 && shape.validBits < shape.bitsPerSample ? shape.validBits : shape.bitsPerSample;
}

static void PutPcmSample(Bytes& out, double value, const SourceShape& shape, PcmLayout layout) {
  const int bytes = shape.bitsPerSample / 8;
  uint64_t word;
  // Floats are single precision and skip scaling, justification and offset, so isFloat goes with a
  // bitsPerSample of 32. The copy through memcpy gets at the bits without breaking the aliasing
  // rules.
  if (shape.isFloat) {
    const float single = static_cast<float>(value);
    uint32_t bits;
    memcpy(&bits, &single, sizeof bits);
    word = bits;
  } else {
    const int significant = SignificantBits(shape);
    // The largest positive sample, 32767 for 16 bits. Scaling by it keeps positive and negative
    // peaks alike within range.
    const int64_t fullScale = (int64_t{1} << (significant - 1)) - 1;
    int64_t sample = std::llround(value * static_cast<double>(fullScale));
    // With 12 significant bits in 16, a value of 0.5 becomes 1024 of 2047 and is stored as 1024 *
    // 16 = 0x4000. It multiplies because shifting a negative number left is undefined before
    // C++20.
    sample *= int64_t{1} << (shape.bitsPerSample - significant);  // left-justified
    // Added after the justification, since the offset is half of the container's range: in 8 bits,
    // -1 becomes 0x7F.
    if (layout.unsignedSamples) sample += int64_t{1} << (shape.bitsPerSample - 1);
    // A negative sample wraps to its two's complement here, so its low bytes are right at any
    // width: -2 in 16 bits is 0xFFFE.
    word = static_cast<uint64_t>(sample);
  }
  if (layout.bigEndian)
    PutBig(out, word, bytes);
  else
    PutLittle(out, word, bytes);
}

// Here length counts frames, and each frame holds one sample per channel, side by side. In the DSD
// payloads length counts bytes per channel.
static Bytes PcmAudioBytes(const SourceShape& shape) {
  const PcmLayout layout = PcmLayoutOf(shape);
  Bytes out;
  // Widening length first keeps the product from being computed in 32 bits.
  out.reserve(static_cast<size_t>(shape.length) * shape.channels * (shape.bitsPerSample / 8));
  for (uint32_t frame = 0; frame < shape.length; ++frame)
    for (int channel = 0; channel < shape.channels; ++channel)
      PutPcmSample(out, SignalValue(channel, frame, shape.sampleRate), shape, layout);
  return out;
}

// ---- DSD payloads ---------------------------------------------------------

// One channel's 1-bit stream from a first-order sigma-delta modulator,
// packed eight samples a byte, the earliest sample in the chosen end bit.
static Bytes DsdChannelBytes(int channel, uint32_t byteCount, bool leastSignificantFirst) {
  Bytes out(byteCount, 0);
  double integrator = 0;
  double previous = 0;
  for (uint32_t byte = 0; byte < byteCount; ++byte) {
    uint8_t packed = 0;
    for (int bit = 0; bit < 8; ++bit) {
      // The index counts 1-bit samples, eight to a byte. Halving the signal keeps it well inside
      // the modulator's output of -1 and 1.
      const double input = 0.5 * SignalValue(channel, uint64_t{byte} * 8 + bit, kDsdSampleRate);
      // The integrator carries the error between the input and the bits put out so far. A steady
      // input of 0.5 gives 1, 1, 0, 1 over and over: three ones in four, whose mean as -1 and 1 is
      // 0.5.
      integrator += input - previous;
      const bool one = integrator >= 0;
      previous = one ? 1.0 : -1.0;
      if (one) packed |= static_cast<uint8_t>(leastSignificantFirst ? 1 << bit : 0x80 >> bit);
    }
    out[byte] = packed;
  }
  return out;
}

static Bytes DsfAudioBytes(const SourceShape& shape) {
  const bool leastSignificantFirst = shape.container != SourceContainer::DsfMsbFirst;
  // Each stream is made whole before it is cut into blocks, because the modulator's state runs on
  // from byte to byte and a restart at a block border would change the bits.
  std::vector<Bytes> channels;
  for (int channel = 0; channel < shape.channels; ++channel)
    channels.push_back(DsdChannelBytes(channel, shape.length, leastSignificantFirst));
  // Rounds up, so a length one byte over a full block takes two blocks.
  const uint32_t blocks = (shape.length + kDsfBlockBytes - 1) / kDsfBlockBytes;
  Bytes out;
  for (uint32_t block = 0; block < blocks; ++block) {
    // One block of each channel in turn, then the next block of each.
    for (const Bytes& stream : channels) {
      const uint32_t start = block * kDsfBlockBytes;
      const uint32_t end = std::min<uint32_t>(start + kDsfBlockBytes, shape.length);
      out.insert(out.end(), stream.begin() + start, stream.begin() + end);
      out.resize(out.size() + (kDsfBlockBytes - (end - start)), 0);  // the last block is padded
    }
  }
  return out;
}

// DFF interleaves the channels byte by byte, has the earliest sample in the top bit, and needs no
// block padding.
static Bytes DffAudioBytes(const SourceShape& shape) {
  std::vector<Bytes> channels;
  for (int channel = 0; channel < shape.channels; ++channel)
    channels.push_back(DsdChannelBytes(channel, shape.length, false));
  Bytes out;
  out.reserve(static_cast<size_t>(shape.length) * shape.channels);
  for (uint32_t byte = 0; byte < shape.length; ++byte)
    for (const Bytes& stream : channels) out.push_back(stream[byte]);
  return out;
}

// ---- Containers -----------------------------------------------------------

// The speaker mask of the usual layout for a channel count (front left and
// right, centre, LFE, back left and right, in Microsoft order).
static uint32_t ChannelMask(int channels) {
  // Indexed by channel count. Four channels give 0x33, the front and back pairs; six give 0x3F,
  // which adds centre and LFE. A mask of 0 assigns no speakers.
  static const uint32_t masks[] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F};
  return channels >= 1 && channels <= 6 ? masks[channels] : 0;
}

// The body of a WAVEFORMATEX (plain) or WAVEFORMATEXTENSIBLE fmt chunk.
static Bytes WaveFormatBody(const SourceShape& shape, bool extensible) {
  const int blockAlign = shape.channels * (shape.bitsPerSample / 8);
  const int plainTag = shape.isFloat ? 3 : 1;  // WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM
  Bytes body;
  // 0xFFFE marks the extensible form, whose real coding stands in the sub-format below.
  PutLittle(body, extensible ? 0xFFFE : plainTag, 2);
  PutLittle(body, shape.channels, 2);
  PutLittle(body, shape.sampleRate, 4);
  PutLittle(body, uint64_t{shape.sampleRate} * blockAlign, 4);
  PutLittle(body, blockAlign, 2);
  // A plain fmt chunk names the significant bits and leaves the container
  // width to the block alignment; the extensible one names both.
  PutLittle(body, extensible ? shape.bitsPerSample : SignificantBits(shape), 2);
  if (extensible) {
    // The bytes that follow this field: 2 for the valid bits, 4 for the speaker mask and 16 for
    // the GUID.
    PutLittle(body, 22, 2);
    PutLittle(body, SignificantBits(shape), 2);
    PutLittle(body, ChannelMask(shape.channels), 4);
    PutLittle(body, plainTag, 4);  // sub-format GUID: the tag, then the fixed tail
    static const uint8_t tail[] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), tail, tail + sizeof tail);
  } else if (shape.isFloat) {
    PutLittle(body, 0, 2);  // cbSize, required for every non-PCM tag
  }
  return body;
}

static Bytes WavFile(const SourceShape& shape, bool extensible) {
  const Bytes format = WaveFormatBody(shape, extensible);
  const Bytes audio = PcmAudioBytes(shape);
  Bytes chunks;
  PutTag(chunks, "WAVE");
  PutTag(chunks, "fmt ");
  PutLittle(chunks, format.size(), 4);
  PutBytes(chunks, format);
  PutTag(chunks, "data");
  // The data size leaves out the pad byte, while the RIFF size below counts it. Five frames of
  // 8-bit mono give a data size of 5 and a RIFF size of 4 + 8 + 16 + 8 + 5 + 1 = 42. Both fields
  // have 32 bits, so the audio must stay under 4 GiB.
  PutLittle(chunks, audio.size(), 4);
  PutBytes(chunks, audio);
  PadToEven(chunks);
  Bytes file;
  PutTag(file, "RIFF");
  PutLittle(file, chunks.size(), 4);
  PutBytes(file, chunks);
  return file;
}

// Wave64 names its chunks with GUIDs; "riff" and the others share a tail.
static void PutWave64Guid(Bytes& out, const char* name) {
  static const uint8_t riffTail[] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
  static const uint8_t otherTail[] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  PutTag(out, name);
  const uint8_t* tail = strcmp(name, "riff") == 0 ? riffTail : otherTail;
  out.insert(out.end(), tail, tail + 12);
}

// Chunks start at multiples of 8, and the size leaves the padding out: an 18-byte body has size 42
// and takes 48 bytes. Measuring the padding on out works because the 24-byte file header put
// before it later is itself a multiple of 8.
static void PutWave64Chunk(Bytes& out, const char* name, const Bytes& body) {
  PutWave64Guid(out, name);
  PutLittle(out, body.size() + 24, 8);  // the size counts the 24-byte header
  PutBytes(out, body);
  while (out.size() % 8 != 0) out.push_back(0);
}

static Bytes Wave64File(const SourceShape& shape) {
  Bytes chunks;
  PutWave64Guid(chunks, "wave");
  // More than two channels need the extensible form, which carries the speaker mask.
  PutWave64Chunk(chunks, "fmt ", WaveFormatBody(shape, shape.channels > 2));
  PutWave64Chunk(chunks, "data", PcmAudioBytes(shape));
  Bytes file;
  PutWave64Guid(file, "riff");
  // Counts this GUID and the size field as well, so it equals the length of the whole file.
  PutLittle(file, chunks.size() + 24, 8);
  PutBytes(file, chunks);
  return file;
}

// A length byte, the text, then a zero if the two together are odd. The length must fit in one
// byte, so the text may have at most 255 characters.
static void PutPascalText(Bytes& out, const char* text) {
  const size_t length = strlen(text);
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), text, text + length);
  if ((length + 1) % 2 != 0) out.push_back(0);
}

static Bytes AiffFile(const SourceShape& shape) {
  // Every container but plain Aiff becomes an AIFC file, with a version chunk. Only the
  // little-endian and float forms add a compression type to COMM.
  const bool compressedForm = shape.container != SourceContainer::Aiff;
  const Bytes audio = PcmAudioBytes(shape);
  Bytes common;
  PutBig(common, shape.channels, 2);
  PutBig(common, shape.length, 4);
  PutBig(common, SignificantBits(shape), 2);
  PutExtendedRate(common, shape.sampleRate);
  if (shape.container == SourceContainer::AiffCLittleEndian) {
    PutTag(common, "sowt");
    PutPascalText(common, "");
  } else if (shape.container == SourceContainer::AiffCFloat) {
    PutTag(common, "fl32");
    PutPascalText(common, "32-bit floating point");
  }
  Bytes chunks;
  PutTag(chunks, compressedForm ? "AIFC" : "AIFF");
  if (compressedForm) {
    PutTag(chunks, "FVER");
    PutBig(chunks, 4, 4);
    PutBig(chunks, 0xA2805140u, 4);  // the AIFF-C version 1 time stamp
  }
  PutTag(chunks, "COMM");
  // The plain fields make 18 bytes, and PutPascalText keeps whatever follows even, so COMM never
  // needs a pad byte.
  PutBig(chunks, common.size(), 4);
  PutBytes(chunks, common);
  PutTag(chunks, "SSND");
  // The 8 extra bytes are the offset and block size fields. As in WAV, a pad byte is counted in
  // the FORM size alone.
  PutBig(chunks, audio.size() + 8, 4);
  PutBig(chunks, 0, 4);  // offset
  PutBig(chunks, 0, 4);  // block size
  PutBytes(chunks, audio);
  PadToEven(chunks);
  Bytes file;
  PutTag(file, "FORM");
  PutBig(file, chunks.size(), 4);
  PutBytes(file, chunks);
  return file;
}

static Bytes CafFile(const SourceShape& shape) {
  const bool littleEndian = shape.container == SourceContainer::CafLittleEndian;
  const Bytes audio = PcmAudioBytes(shape);
  const double rate = shape.sampleRate;
  uint64_t rateBits;
  // CAF stores the rate as a big-endian double. Taking its bits as an integer lets PutBig order
  // the bytes.
  memcpy(&rateBits, &rate, sizeof rateBits);
  Bytes file;
  PutTag(file, "caff");
  PutBig(file, 1, 2);  // version
  PutBig(file, 0, 2);  // flags
  PutTag(file, "desc");
  // The description is 32 bytes: the 8-byte rate and six 4-byte fields.
  PutBig(file, 32, 8);
  PutBig(file, rateBits, 8);
  PutTag(file, "lpcm");
  // Bit 0 marks float samples, bit 1 little-endian ones.
  PutBig(file, (shape.isFloat ? 1 : 0) | (littleEndian ? 2 : 0), 4);
  PutBig(file, shape.channels * (shape.bitsPerSample / 8), 4);  // bytes per packet
  PutBig(file, 1, 4);                                            // frames per packet
  PutBig(file, shape.channels, 4);
  // The container width; validBits shapes the samples but is not recorded in a CAF file.
  PutBig(file, shape.bitsPerSample, 4);
  PutTag(file, "data");
  // Includes the 4 bytes of the edit count.
  PutBig(file, audio.size() + 4, 8);
  PutBig(file, 0, 4);  // edit count
  PutBytes(file, audio);
  return file;
}

static Bytes DsfFile(const SourceShape& shape) {
  // DSF's channel-type codes; 4 channels are taken as quad (front and back pairs).
  static const uint32_t channelTypes[] = {0, 1, 2, 3, 4, 6, 7};
  const Bytes audio = DsfAudioBytes(shape);
  // The DSD chunk, the fmt chunk, the data chunk's header, then the audio with its block padding.
  // Unlike in RIFF, DSF chunk sizes include their own 12-byte headers, hence the 28, 52 and 12
  // written below.
  const uint64_t fileSize = 28 + 52 + 12 + audio.size();
  Bytes file;
  PutTag(file, "DSD ");
  PutLittle(file, 28, 8);
  PutLittle(file, fileSize, 8);
  PutLittle(file, 0, 8);  // no metadata chunk
  PutTag(file, "fmt ");
  PutLittle(file, 52, 8);
  PutLittle(file, 1, 4);  // format version
  PutLittle(file, 0, 4);  // DSD raw
  // The table ends at six channels; a larger count gets 0 instead of reading past it.
  PutLittle(file, shape.channels <= 6 ? channelTypes[shape.channels] : 0, 4);
  PutLittle(file, shape.channels, 4);
  PutLittle(file, kDsdSampleRate, 4);
  // The "bits per sample" field gives the bit order: 1 least, 8 most significant first.
  PutLittle(file, shape.container == SourceContainer::DsfMsbFirst ? 8 : 1, 4);
  // The true length, without block padding, tells a reader where the zeros at the end of the last
  // block begin.
  PutLittle(file, uint64_t{shape.length} * 8, 8);  // samples per channel
  PutLittle(file, kDsfBlockBytes, 4);
  PutLittle(file, 0, 4);
  PutTag(file, "data");
  PutLittle(file, 12 + audio.size(), 8);
  PutBytes(file, audio);
  return file;
}

static void PutDffChunk(Bytes& out, const char* name, const Bytes& body) {
  PutTag(out, name);
  PutBig(out, body.size(), 8);  // the size leaves out the pad byte
  PutBytes(out, body);
  PadToEven(out);
}

static Bytes DffFile(const SourceShape& shape) {
  // Row n - 1 names the speakers of n channels. Shorter rows end in null pointers, which the loop
  // below never reaches because it stops at the channel count. More than six channels get blank
  // names.
  static const char* const layouts[][6] = {
      {"C   "},
      {"SLFT", "SRGT"},
      {"MLFT", "MRGT", "C   "},
      {"MLFT", "MRGT", "LS  ", "RS  "},
      {"MLFT", "MRGT", "C   ", "LS  ", "RS  "},
      {"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "},
  };
  Bytes version;
  PutBig(version, 0x01050000, 4);
  Bytes rate;
  PutBig(rate, kDsdSampleRate, 4);
  Bytes channels;
  PutBig(channels, shape.channels, 2);
  for (int channel = 0; channel < shape.channels; ++channel)
    PutTag(channels, shape.channels <= 6 ? layouts[shape.channels - 1][channel] : "    ");
  Bytes compression;
  PutTag(compression, "DSD ");
  const char name[] = "not compressed";
  // Tag, length byte and 14 characters make 19 bytes, so PutDffChunk states 19 and adds a pad
  // byte.
  compression.push_back(static_cast<uint8_t>(strlen(name)));
  compression.insert(compression.end(), name, name + strlen(name));
  Bytes properties;
  PutTag(properties, "SND ");
  // These chunks nest inside PROP, after its 4-byte type, so each is padded within the properties
  // before PROP's own size is taken.
  PutDffChunk(properties, "FS  ", rate);
  PutDffChunk(properties, "CHNL", channels);
  PutDffChunk(properties, "CMPR", compression);
  Bytes chunks;
  PutTag(chunks, "DSD ");
  PutDffChunk(chunks, "FVER", version);
  PutDffChunk(chunks, "PROP", properties);
  PutDffChunk(chunks, "DSD ", DffAudioBytes(shape));
  Bytes file;
  PutTag(file, "FRM8");
  // Counts all that follows this 12-byte header, pad bytes of the inner chunks included.
  PutBig(file, chunks.size(), 8);
  PutBytes(file, chunks);
  return file;
}

// ---- Public entry points --------------------------------------------------

bool IsDsd(SourceContainer container) {
  return container == SourceContainer::Dsf || container == SourceContainer::DsfMsbFirst ||
         container == SourceContainer::Dff;
}

const char* SourceContainerName(SourceContainer container) {
  switch (container) {
    case SourceContainer::Wav: return "Wav";
    case SourceContainer::WavExtensible: return "WavExtensible";
    case SourceContainer::Wave64: return "Wave64";
    case SourceContainer::Aiff: return "Aiff";
    // Named after the compression tag that AiffFile writes, not after the enumerator.
    case SourceContainer::AiffCLittleEndian: return "AiffCSowt";
    case SourceContainer::AiffCFloat: return "AiffCFloat";
    case SourceContainer::CafBigEndian: return "CafBigEndian";
    case SourceContainer::CafLittleEndian: return "CafLittleEndian";
    case SourceContainer::RawSignedBigEndian: return "RawSignedBigEndian";
    case SourceContainer::RawUnsignedLittleEndian: return "RawUnsignedLittleEndian";
    case SourceContainer::Dsf: return "Dsf";
    case SourceContainer::DsfMsbFirst: return "DsfMsbFirst";
    case SourceContainer::Dff: return "Dff";
  }
  // Reached only by a value outside the cases above. With no default label, compilers that check
  // enum switches can report a container left out.
  return "Unknown";
}

const char* SourceExtension(SourceContainer container) {
  switch (container) {
    case SourceContainer::Wav:
    case SourceContainer::WavExtensible: return ".wav";
    case SourceContainer::Wave64: return ".w64";
    case SourceContainer::Aiff:
    case SourceContainer::AiffCLittleEndian:
    case SourceContainer::AiffCFloat: return ".aif";
    case SourceContainer::CafBigEndian:
    case SourceContainer::CafLittleEndian: return ".caf";
    case SourceContainer::RawSignedBigEndian:
    case SourceContainer::RawUnsignedLittleEndian: return ".raw";
    case SourceContainer::Dsf:
    case SourceContainer::DsfMsbFirst: return ".dsf";
    case SourceContainer::Dff: return ".dff";
  }
  return "";
}

// A raw file has no header, so the option states its format: 44100 Hz, 24-bit big-endian stereo
// gives "--raw-pcm=44100,24s,2,be". Containers that describe themselves get an empty string.
std::string RawPcmOption(const SourceShape& shape) {
  const bool bigEndian = shape.container == SourceContainer::RawSignedBigEndian;
  if (!bigEndian && shape.container != SourceContainer::RawUnsignedLittleEndian) return "";
  const char* coding = shape.isFloat ? "f" : bigEndian ? "s" : "u";
  char option[80];
  snprintf(option, sizeof option, "--raw-pcm=%u,%d%s,%d,%s", shape.sampleRate, shape.bitsPerSample,
           coding, shape.channels, bigEndian ? "be" : "le");
  return option;
}

// The bytes as they stand in the file, with its byte order, sample offset and justification, and
// for DSF the zero padding of the last blocks. Container pad bytes are not part of them.
std::vector<uint8_t> SourceAudioBytes(const SourceShape& shape) {
  switch (shape.container) {
    case SourceContainer::Dsf:
    case SourceContainer::DsfMsbFirst: return DsfAudioBytes(shape);
    case SourceContainer::Dff: return DffAudioBytes(shape);
    default: return PcmAudioBytes(shape);
  }
}

static Bytes SourceFileBytes(const SourceShape& shape) {
  switch (shape.container) {
    case SourceContainer::Wav: return WavFile(shape, false);
    case SourceContainer::WavExtensible: return WavFile(shape, true);
    case SourceContainer::Wave64: return Wave64File(shape);
    case SourceContainer::Aiff:
    case SourceContainer::AiffCLittleEndian:
    case SourceContainer::AiffCFloat: return AiffFile(shape);
    case SourceContainer::CafBigEndian:
    case SourceContainer::CafLittleEndian: return CafFile(shape);
    case SourceContainer::RawSignedBigEndian:
    case SourceContainer::RawUnsignedLittleEndian: return PcmAudioBytes(shape);
    case SourceContainer::Dsf:
    case SourceContainer::DsfMsbFirst: return DsfFile(shape);
    case SourceContainer::Dff: return DffFile(shape);
  }
  return Bytes();
}

bool WriteAudioSourceFile(const std::string& path, const SourceShape& shape) {
  const Bytes bytes = SourceFileBytes(shape);
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered bytes may fail to reach the disk only then. A failure can leave
  // a partial file at the path.
  return fclose(file) == 0 && written;
}

// Sets four fields only; isFloat, validBits and sampleRate stay as SourceShape itself leaves them,
// for the caller to change.
SourceShape SourceShapeOf(SourceContainer container, int channels, int bitsPerSample, uint32_t length) {
  SourceShape shape;
  shape.container = container;
  shape.channels = channels;
  shape.bitsPerSample = bitsPerSample;
  shape.length = length;
  return shape;
}
