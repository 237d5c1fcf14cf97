#include "run/first_audio_block.h"

#include <cstring>
#include <vector>

#include "run/wavpack_stream.h"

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

}  // namespace

bool FindFirstAudioBlock(WavpackStream& stream, WavpackHeader* header) {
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
  return found;
}
