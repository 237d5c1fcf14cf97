#include "wavpack/wavpack_stream.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

WavpackStream* StreamOf(void* id) { return static_cast<WavpackStream*>(id); }

int32_t ReadBytes(void* id, void* bytes, int32_t count) { return StreamOf(id)->Read(bytes, count); }
int32_t WriteBytes(void*, void*, int32_t) { return 0; }
int64_t GetPosition(void* id) { return StreamOf(id)->Position(); }
int SetPositionAbsolute(void* id, int64_t position) { return StreamOf(id)->SeekTo(position) ? 0 : -1; }

int SetPositionRelative(void* id, int64_t delta, int mode) {
  WavpackStream* stream = StreamOf(id);
  // Position() counts a byte given back as unread: after 10 bytes read and one given back, a delta
  // of 5 leads to 14.
  const int64_t base = mode == SEEK_SET ? 0 : mode == SEEK_END ? stream->Length() : stream->Position();
  return stream->SeekTo(base + delta) ? 0 : -1;
}

int PushBackByte(void* id, int byte) { return StreamOf(id)->PushBack(byte); }
int64_t GetLength(void* id) { return StreamOf(id)->Length(); }
int CanSeek(void*) { return 1; }
int TruncateHere(void*) { return -1; }
// Closes nothing, since the decoder owns the stream and OpenAgain reads through it after the
// library's context is closed.
int CloseStream(void*) { return 0; }

WavpackStreamReader64 kReader = {ReadBytes,    WriteBytes, GetPosition, SetPositionAbsolute, SetPositionRelative,
                                 PushBackByte, GetLength,  CanSeek,     TruncateHere,        CloseStream};

}  // namespace

WavpackStreamReader64* WavpackStream::Reader() { return &kReader; }

int32_t WavpackStream::Read(void* bytes, int32_t count) {
  if (count <= 0 || fault_->kind != DiskFault::Kind::None) return 0;
  unsigned char* into = static_cast<unsigned char*>(bytes);
  int32_t done = 0;
  if (pushedBack_ >= 0) {
    into[done++] = static_cast<unsigned char>(pushedBack_);
    pushedBack_ = -1;
  }
  size_t got = 0;
  std::string message;
  if (!file_->Read(into + done, static_cast<size_t>(count - done), &got, &message)) {
    fault_->kind = DiskFault::Kind::ReadFailed;
    fault_->inCorrectionFile = correctionFile_;
    // position_ moves only after a successful read, so it is still where this one began; a byte
    // given back is not part of the range.
    fault_->offset = FirstFailingSector(static_cast<uint64_t>(position_), static_cast<size_t>(count - done));
    fault_->message = message;
    return 0;
  }
  position_ += static_cast<int64_t>(got);
  return done + static_cast<int32_t>(got);
}

// A read of many sectors fails as a whole; the sectors are read again one by
// one, so that the fault is named where it lies, not where the read began:
// at the start of its 512-byte sector, also when the read began inside it.
// Where the failure does not come again (or the file ends first) the sector
// the read began in is named.
uint64_t WavpackStream::FirstFailingSector(uint64_t from, size_t length) {
  const uint64_t end = from + length;
  unsigned char sector[kSectorSize];
  for (uint64_t at = from; at < end;) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(kSectorSize - at % kSectorSize, end - at));
    size_t got = 0;
    std::string message;
    if (!file_->Seek(at)) break;
    if (!file_->Read(sector, piece, &got, &message)) return at - at % kSectorSize;
    if (got < piece) break;
    at += piece;
  }
  return from - from % kSectorSize;
}

bool WavpackStream::SeekTo(int64_t position) {
  if (position < 0 || !file_->Seek(static_cast<uint64_t>(position))) return false;
  position_ = position;
  pushedBack_ = -1;
  return true;
}

int WavpackStream::PushBack(int byte) {
  if (pushedBack_ >= 0 || byte < 0) return EOF;
  pushedBack_ = byte & 0xFF;
  return byte;
}
