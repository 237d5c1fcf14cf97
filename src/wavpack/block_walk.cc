#include "wavpack/block_walk.h"

#include <wavpack/wavpack.h>

#include <cstring>
#include <vector>

#include "check/check_progress.h"
#include "wavpack/wavpack_stream.h"

namespace {

constexpr int32_t kHeaderSize = static_cast<int32_t>(sizeof(WavpackHeader));
// The longest block the library takes (its header's size field is below 2^24).
constexpr uint32_t kLongestBlock = 1u << 24;

// The tests libwavpack makes of a header before it reads the block.
bool PlausibleHeader(const WavpackHeader& header) {
  return memcmp(header.ckID, "wvpk", 4) == 0 && (header.ckSize & 1) == 0 && header.ckSize < kLongestBlock &&
         header.ckSize + 8 >= static_cast<uint32_t>(kHeaderSize) && header.version >= MIN_STREAM_VERS &&
         header.version <= MAX_STREAM_VERS;
}

// Where in bytes[0, count) a block's signature may begin after offset 0: a
// whole "wvpk", or a part of one cut off by the end.
int32_t NextSignature(const unsigned char* bytes, int32_t count) {
  for (int32_t at = 1; at < count; ++at) {
    const int32_t room = count - at < 4 ? count - at : 4;
    if (memcmp(bytes + at, "wvpk", static_cast<size_t>(room)) == 0) return at;
  }
  return count;
}

class Walk {
 public:
  Walk(WavpackStream& stream, CheckProgress& progress) : stream_(stream), progress_(progress) {}

  StreamBlocks Run() {
    if (!stream_.SeekTo(0)) return found_;
    for (;;) {
      if (!progress_.Reached(found_.frames)) {
        found_.stopped = true;
        return found_;
      }
      const bool adjoining = FindHeader();
      // What follows the last block is a tag, never damage.
      if (atEnd_) return found_;
      // Bytes before the first block (a tag, or a lost beginning) are the
      // order's concern: the first block must begin at frame 0.
      if (!adjoining && seenBlock_) ++found_.badBlocks;
      if (!TakeBlock()) return found_;
    }
  }

 private:
  // Reads up to the next plausible header, leaving it in header_ and the
  // stream after it; false when bytes had to be passed over to reach it.
  // atEnd_ tells that the stream ended before one.
  bool FindHeader() {
    bool passedOver = false;
    unsigned char bytes[kHeaderSize];
    int32_t held = 0;
    for (;;) {
      const int32_t got = stream_.Read(bytes + held, kHeaderSize - held);
      held += got;
      if (held < kHeaderSize) {
        atEnd_ = true;
        return false;
      }
      memcpy(&header_, bytes, sizeof header_);
      WavpackLittleEndianToNative(&header_, const_cast<char*>(WavpackHeaderFormat));
      if (PlausibleHeader(header_)) {
        memcpy(block_.data(), bytes, sizeof header_);
        return !passedOver;
      }
      passedOver = true;
      const int32_t next = NextSignature(bytes, kHeaderSize);
      memmove(bytes, bytes + next, static_cast<size_t>(kHeaderSize - next));
      held = kHeaderSize - next;
    }
  }

  // Reads the block whose header was found and judges it.
  bool TakeBlock() {
    const uint32_t length = header_.ckSize + 8;
    if (block_.size() < length) block_.resize(length);
    const int32_t rest = static_cast<int32_t>(length) - kHeaderSize;
    if (stream_.Read(block_.data() + kHeaderSize, rest) != rest) {
      // A cut last block, or a failed read (the stream keeps its fault).
      ++found_.badBlocks;
      return false;
    }
    seenBlock_ = true;
    WavpackLittleEndianToNative(block_.data(), const_cast<char*>(WavpackHeaderFormat));
    const bool sound = (header_.flags & HAS_CHECKSUM) != 0 && WavpackVerifySingleBlock(block_.data(), 1) != 0;
    // A damaged block still holds its frames' place, as a decode mutes them.
    const bool inOrder = InOrder();
    if (!sound || !inOrder) ++found_.badBlocks;
    return true;
  }

  // A block with audio begins where the one before ended (the first at frame
  // 0); the further blocks of a frame of several streams stand where its
  // first does and are as long.
  bool InOrder() {
    if (header_.block_samples == 0) return true;
    const int64_t index = GET_BLOCK_INDEX(header_);
    if ((header_.flags & INITIAL_BLOCK) != 0) {
      const bool follows = index == nextFrame_;
      frameStart_ = index;
      frameLength_ = header_.block_samples;
      nextFrame_ = index + header_.block_samples;
      found_.frames += header_.block_samples;
      return follows;
    }
    return index == frameStart_ && header_.block_samples == frameLength_;
  }

  WavpackStream& stream_;
  CheckProgress& progress_;
  StreamBlocks found_;
  WavpackHeader header_{};
  std::vector<unsigned char> block_ = std::vector<unsigned char>(static_cast<size_t>(kHeaderSize));
  bool atEnd_ = false;
  bool seenBlock_ = false;
  int64_t nextFrame_ = 0;
  int64_t frameStart_ = -1;
  uint32_t frameLength_ = 0;
};

}  // namespace

StreamBlocks WalkBlocks(WavpackStream& stream, CheckProgress& progress) { return Walk(stream, progress).Run(); }
