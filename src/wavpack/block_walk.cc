#include "wavpack/block_walk.h"

#include <wavpack/wavpack.h>

#include <cstring>
#include <string>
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
  Walk(WavpackStream& stream, int channels, CheckProgress& progress)
      : stream_(stream), channels_(channels), progress_(progress) {}

  StreamBlocks Run() {
    if (!stream_.SeekTo(0)) return found_;
    for (;;) {
      if (!progress_.Reached(found_.frames)) {
        found_.stopped = true;
        return found_;
      }
      const bool adjoining = FindHeader();
      // What follows the last block is a tag, never damage.
      if (atEnd_) return Ended();
      // Bytes before the first block (a tag, or a lost beginning) are the
      // order's concern: the first block must begin at frame 0.
      if (!adjoining && seenBlock_) ++found_.badBlocks;
      if (!TakeBlock()) return Ended();
    }
  }

 private:
  // A last frame whose final block never came is incomplete.
  StreamBlocks Ended() {
    if (inFrame_) ++found_.badBlocks;
    inFrame_ = false;
    return found_;
  }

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
    if (sound && HoldsTheSum()) found_.sumFound = true;
    return true;
  }

  // A frame is a run of blocks, one a stream, from its initial block to its
  // final one: a block with audio begins where the frame before ended (the
  // first at frame 0); the further blocks of a frame stand where its first
  // does and are as long; its streams hold the file's channels, in the first
  // frame's order of mono and stereo streams. A frame that lost, gained or
  // exchanged a stream of another shape is out of order.
  bool InOrder() {
    if (header_.block_samples == 0) return true;
    const int64_t index = GET_BLOCK_INDEX(header_);
    const char streamChannels = (header_.flags & MONO_FLAG) != 0 ? '1' : '2';
    bool sound = true;
    if ((header_.flags & INITIAL_BLOCK) != 0) {
      sound = !inFrame_ && index == nextFrame_;
      inFrame_ = true;
      shape_.clear();
      frameStart_ = index;
      frameLength_ = header_.block_samples;
      nextFrame_ = index + header_.block_samples;
      found_.frames += header_.block_samples;
    } else {
      sound = inFrame_ && index == frameStart_ && header_.block_samples == frameLength_;
    }
    shape_ += streamChannels;
    if ((header_.flags & FINAL_BLOCK) != 0) {
      if (firstShape_.empty()) firstShape_ = shape_;
      sound = sound && inFrame_ && Channels(shape_) == channels_ && shape_ == firstShape_;
      inFrame_ = false;
    }
    return sound;
  }

  static int Channels(const std::string& shape) {
    int channels = 0;
    for (char stream : shape) channels += stream - '0';
    return channels;
  }

  // Whether the block holds the stored MD5 sum of the audio.
  bool HoldsTheSum() const {
    const unsigned char* at = block_.data() + kHeaderSize;
    const unsigned char* end = block_.data() + header_.ckSize + 8;
    while (end - at >= 2) {
      const unsigned char id = at[0];
      size_t length = static_cast<size_t>(at[1]) << 1;
      at += 2;
      if ((id & ID_LARGE) != 0) {
        if (end - at < 2) return false;
        length += (static_cast<size_t>(at[0]) << 9) + (static_cast<size_t>(at[1]) << 17);
        at += 2;
      }
      if (static_cast<size_t>(end - at) < length) return false;
      // Files made from AIFF, CAF or DSD sources keep it as the alternative sum.
      const int unique = id & ID_UNIQUE;
      if ((unique == (ID_MD5_CHECKSUM & ID_UNIQUE) || unique == (ID_ALT_MD5_CHECKSUM & ID_UNIQUE)) && length >= 16)
        return true;
      at += length;
    }
    return false;
  }

  WavpackStream& stream_;
  const int channels_;
  CheckProgress& progress_;
  StreamBlocks found_;
  WavpackHeader header_{};
  std::vector<unsigned char> block_ = std::vector<unsigned char>(static_cast<size_t>(kHeaderSize));
  bool atEnd_ = false;
  bool seenBlock_ = false;
  int64_t nextFrame_ = 0;
  int64_t frameStart_ = -1;
  uint32_t frameLength_ = 0;
  bool inFrame_ = false;   // the frame's final block is still to come
  std::string shape_;      // the frame's streams so far: '1' mono, '2' stereo
  std::string firstShape_;
};

}  // namespace

StreamBlocks WalkBlocks(WavpackStream& stream, int channels, CheckProgress& progress) {
  return Walk(stream, channels, progress).Run();
}
