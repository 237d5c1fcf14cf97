#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "check/audio_decoder.h"

// An AudioDecoder that plays back a script: the format it reports, the chunks
// of samples it decodes, its CRC-error count and its stored sum. It reaches
// what no real file would show, such as 0 channels or 2^32 frames.
class ScriptedDecoder : public AudioDecoder {
 public:
  AudioFormat format;
  // Format() reports a stored sum once decoding has ended: a file that lost
  // its first block, whose sum the library learns of only at the end.
  bool storesSumAtEnd = false;
  bool opens = true;
  std::string openError = "not a valid WavPack file!";
  // Each Unpack call returns the next chunk's frame count; the samples it
  // fills come from sampleSource (frame-interleaved, repeated as needed);
  // with an empty source the buffer is left as it is.
  std::vector<uint32_t> chunkFrames;
  std::vector<int32_t> sampleSource = {0};
  std::function<void()> onUnpack;  // runs at every Unpack call (to move a fake clock)
  std::function<void(const char* path)> onOpen;  // runs at every Open by name (to script each file)
  int crcErrors = 0;
  // A disk fault: at Open when faultAtChunk is 0, else from that Unpack call
  // on (1: the first), which then gives no frames.
  DiskFault fault;
  size_t faultAtChunk = 0;
  bool hasStoredMd5 = true;
  unsigned char storedMd5[16] = {};

  int openCalls = 0;
  int closeCalls = 0;
  std::vector<uint32_t> requestedFrames;

  bool Open(const char* path, char* errorText) override {
    if (path != nullptr && onOpen) onOpen(path);
    ++openCalls;
    nextChunk_ = 0;
    sourceIndex_ = 0;
    ended_ = false;
    faulted_ = fault.kind != DiskFault::Kind::None && faultAtChunk == 0;
    if (faulted_) return false;
    if (!opens) snprintf(errorText, kErrorTextSize, "%s", openError.c_str());
    return opens;
  }
  // Opening again counts as an open, never by name.
  bool OpenAgain(char* errorText) override { return Open(nullptr, errorText); }
  const DiskFault& Fault() override { return faulted_ ? fault : noFault_; }
  AudioFormat Format() override {
    AudioFormat reported = format;
    if (ended_ && storesSumAtEnd) reported.storesSum = true;
    return reported;
  }
  uint32_t Unpack(int32_t* samples, uint32_t frames) override {
    requestedFrames.push_back(frames);
    if (onUnpack) onUnpack();
    if (fault.kind != DiskFault::Kind::None && nextChunk_ + 1 >= faultAtChunk) faulted_ = true;
    if (faulted_) return 0;
    if (nextChunk_ >= chunkFrames.size()) {
      ended_ = true;
      return 0;
    }
    const uint32_t delivered = chunkFrames[nextChunk_++];
    const size_t count = static_cast<size_t>(delivered) * static_cast<size_t>(format.channels);
    for (size_t i = 0; !sampleSource.empty() && i < count && i < static_cast<size_t>(frames) * format.channels; ++i)
      samples[i] = sampleSource[sourceIndex_++ % sampleSource.size()];
    return delivered;
  }
  int CrcErrors() override { return crcErrors; }
  bool StoredMd5(unsigned char digest[16]) override {
    if (hasStoredMd5) memcpy(digest, storedMd5, 16);
    return hasStoredMd5;
  }
  void Close() override { ++closeCalls; }
  const char* LibraryVersion() override { return "5.6.0"; }

 private:
  size_t nextChunk_ = 0;
  size_t sourceIndex_ = 0;
  bool ended_ = false;
  bool faulted_ = false;
  DiskFault noFault_;
};
