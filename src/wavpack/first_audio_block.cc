#include "wavpack/first_audio_block.h"

#include <algorithm>
#include <cstring>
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

// Whether the encoder's configuration, kept in the metadata of a file's
// first block, says a correction file was written beside it. Only what was
// read of the block is looked at.
bool SaysCorrectionFileWritten(const std::vector<unsigned char>& bytes, size_t blockStart,
                               const WavpackHeader& header) {
  const size_t blockEnd = std::min(bytes.size(), blockStart + 8 + static_cast<size_t>(header.ckSize));
  size_t at = blockStart + kHeaderSize;
  while (at + 2 <= blockEnd) {
    const unsigned char id = bytes[at];
    const bool large = (id & ID_LARGE) != 0;
    if (large && at + 4 > blockEnd) break;
    const size_t words = large ? bytes[at + 1] | (bytes[at + 2] << 8) | (static_cast<size_t>(bytes[at + 3]) << 16)
                               : bytes[at + 1];
    const size_t data = at + (large ? 4 : 2);
    if ((id & ID_UNIQUE) == ID_CONFIG_BLOCK && data + 3 <= blockEnd)
      return (bytes[data + 1] & (CONFIG_CREATE_WVC >> 16)) != 0;
    at = data + words * 2;
  }
  return false;
}

}  // namespace

bool FindFirstAudioBlock(WavpackStream& stream, WavpackHeader* header, bool* correctionFileWritten) {
  std::vector<unsigned char> bytes;
  size_t next = 0;  // the first offset not yet tried
  bool found = false;
  while (!found && bytes.size() < kSearchLimit) {
    const size_t had = bytes.size();
    bytes.resize(had + kChunkSize);
    const int32_t got = stream.Read(bytes.data() + had, kChunkSize);
    bytes.resize(had + static_cast<size_t>(got));
    // WavPack 1 to 3 files begin with their RIFF header.
    if (had == 0 && got > 0 && bytes[0] == 'R') break;
    for (; !found && next + kHeaderSize <= bytes.size(); ++next) found = AcceptedAudioHeader(&bytes[next], header);
    if (got < kChunkSize) break;
  }
  stream.SeekTo(0);
  if (correctionFileWritten != nullptr)
    *correctionFileWritten = found && SaysCorrectionFileWritten(bytes, next - 1, *header);
  return found;
}
