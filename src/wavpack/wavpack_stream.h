#pragma once
#include <wavpack/wavpack.h>

#include <cstdint>
#include <memory>

#include "check/audio_decoder.h"
#include "platform/file_system.h"

// A file as libwavpack reads it: the library asks for bytes, positions and
// the length through a table of callbacks, and never opens a file by name.
// The first read the disk fails is kept in the fault shared by a file and its
// correction file; from then on both streams deliver nothing, so the
// library stops as at an end of file and the check ends there.
class WavpackStream {
 public:
  WavpackStream(std::unique_ptr<ReadableFile> file, bool correctionFile, DiskFault* fault)
      : file_(std::move(file)), correctionFile_(correctionFile), fault_(fault) {}
  WavpackStream(const WavpackStream&) = delete;
  WavpackStream& operator=(const WavpackStream&) = delete;

  // The callbacks, for WavpackOpenFileInputEx64 with a WavpackStream* as id.
  static WavpackStreamReader64* Reader();

  int32_t Read(void* bytes, int32_t count);
  int64_t Position() const { return position_ - (pushedBack_ >= 0 ? 1 : 0); }
  bool SeekTo(int64_t position);
  int PushBack(int byte);
  int64_t Length() { return static_cast<int64_t>(file_->Size()); }

 private:
  static constexpr uint64_t kSectorSize = 512;

  uint64_t FirstFailingSector(uint64_t from, size_t length);

  std::unique_ptr<ReadableFile> file_;
  bool correctionFile_;
  DiskFault* fault_;
  int64_t position_ = 0;  // of the file, after the bytes read so far
  int pushedBack_ = -1;   // a byte the library gave back, -1 when none
};
