#include "wavpack/first_audio_block.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "wavpack/wavpack_stream.h"

namespace {

constexpr size_t kHeaderSize = sizeof(WavpackHeader);
constexpr int32_t kChunkSize = 4096;
constexpr size_t kSearchLimit = 1024 * 1024 + kHeaderSize;

// The checks libwavpack makes before it takes bytes for a block header, and
// that the block carries audio.
bool AcceptedAudioHeader(const unsigned char* bytes, WavpackHeader* header) {
  if (std::memcmp(bytes, "wvpk", 4) != 0) return false;
  std::memcpy(header, bytes, kHeaderSize);
  WavpackLittleEndianToNative(header, const_cast<char*>(WavpackHeaderFormat));
  return (header->ckSize & 1) == 0 && header->ckSize >= 24 && header->ckSize < (16u << 20) &&
         header->version >= 0x402 && header->version <= 0x410 && header->block_samples != 0;
}

// The first block with audio of a stream, read from where the stream stands,
// with as much of it as was read on the way.
struct FoundBlock {
  bool found = false;
  WavpackHeader header{};
  std::vector<unsigned char> bytes;
  size_t start = 0;  // of the block's header in bytes
};

bool ReadChunk(WavpackStream& stream, std::vector<unsigned char>& bytes) {
  const size_t had = bytes.size();
  bytes.resize(had + kChunkSize);
  const int32_t got = stream.Read(bytes.data() + had, kChunkSize);
  bytes.resize(had + static_cast<size_t>(std::max(got, 0)));
  return got == kChunkSize;
}

FoundBlock SearchFirstAudioBlock(WavpackStream& stream) {
  FoundBlock block;
  size_t next = 0;  // the first offset not yet tried
  while (!block.found && block.bytes.size() < kSearchLimit) {
    const bool more = ReadChunk(stream, block.bytes);
    // WavPack 1 to 3 files begin with their RIFF header.
    if (next == 0 && !block.bytes.empty() && block.bytes[0] == 'R') break;
    for (; !block.found && next + kHeaderSize <= block.bytes.size(); ++next)
      block.found = AcceptedAudioHeader(&block.bytes[next], &block.header);
    if (!more) break;
  }
  block.start = block.found ? next - 1 : 0;
  return block;
}

// Calls visit with the id and the data's offset of each metadata item of the
// block, as far as it was read; stops where visit returns false.
void ForEachMetadata(const FoundBlock& block, const std::function<bool(unsigned char, size_t)>& visit) {
  const std::vector<unsigned char>& bytes = block.bytes;
  const size_t blockEnd = std::min(bytes.size(), block.start + 8 + static_cast<size_t>(block.header.ckSize));
  size_t at = block.start + kHeaderSize;
  while (at + 2 <= blockEnd) {
    const unsigned char id = bytes[at];
    const bool large = (id & ID_LARGE) != 0;
    if (large && at + 4 > blockEnd) break;
    const size_t words = large ? bytes[at + 1] | (bytes[at + 2] << 8) | (static_cast<size_t>(bytes[at + 3]) << 16)
                               : bytes[at + 1];
    const size_t data = at + (large ? 4 : 2);
    if (!visit(id & ID_UNIQUE, data)) return;
    at = data + words * 2;
  }
}

// Whether the encoder's configuration, kept in the metadata of a file's
// first block, says a correction file was written beside it. Only what was
// read of the block is looked at.
bool SaysCorrectionFileWritten(const FoundBlock& block) {
  bool written = false;
  ForEachMetadata(block, [&](unsigned char id, size_t data) {
    if (id != ID_CONFIG_BLOCK) return true;
    written = data + 3 <= block.bytes.size() && (block.bytes[data + 1] & (CONFIG_CREATE_WVC >> 16)) != 0;
    return false;
  });
  return written;
}

// What only a .wv file's own blocks hold: the lossy audio and what decodes
// it. A correction block holds the correction bitstream (and the noise
// shaping it needs) alone.
bool HoldsAudioOfItsOwn(const FoundBlock& block) {
  bool own = false;
  ForEachMetadata(block, [&](unsigned char id, size_t) {
    own = id == ID_WV_BITSTREAM || id == ID_ENTROPY_VARS || id == ID_DECORR_TERMS || id == ID_HYBRID_PROFILE;
    return !own;
  });
  return own;
}

}  // namespace

bool FindFirstAudioBlock(WavpackStream& stream, WavpackHeader* header, bool* correctionFileWritten) {
  const FoundBlock block = SearchFirstAudioBlock(stream);
  stream.SeekTo(0);
  if (block.found) *header = block.header;
  if (correctionFileWritten != nullptr) *correctionFileWritten = block.found && SaysCorrectionFileWritten(block);
  return block.found;
}

bool IsCorrectionFileOf(WavpackStream& correction, int64_t fileFirstFrame, uint32_t fileFirstFrames) {
  const int64_t resume = correction.Position();
  correction.SeekTo(0);
  FoundBlock block = SearchFirstAudioBlock(correction);
  // The whole block is read, so that no item of it is missed.
  const size_t blockEnd = block.start + 8 + static_cast<size_t>(block.header.ckSize);
  while (block.found && block.bytes.size() < blockEnd && ReadChunk(correction, block.bytes)) {
  }
  correction.SeekTo(resume);
  if (!block.found || (block.header.flags & HYBRID_FLAG) == 0 || HoldsAudioOfItsOwn(block)) return false;
  // A .wv file that lost its beginning starts later than its correction
  // file; one that starts earlier than its correction file has a correction
  // file that lost its own.
  const int64_t index = GET_BLOCK_INDEX(block.header);
  if (index > fileFirstFrame) return false;
  return index < fileFirstFrame || block.header.block_samples == fileFirstFrames;
}
