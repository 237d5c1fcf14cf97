#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/device_turns.h"
#include "platform/file_system.h"

// A file read in long pieces, whatever the size of the requests made of it:
// a decoder asks for a block header, then a block of some tens of KB, and
// each request is served from the piece in memory. A piece is read in the
// device's turn, so that the device reads one file's piece in one run
// while other checks decode theirs.
//
// A reader alone on its device has no one to take turns with, and nothing
// would keep the disk busy while it decodes: it reads short pieces and asks
// the system to read a piece ahead of them meanwhile, so that the disk and
// the processor work together, as with the system's own readahead.
//
// A piece whose read fails is not a fault of the file: the request that
// needed it is read again by itself, as are all later requests that touch
// that piece's bytes, so the fault is found (and its sector named) where
// the request reaches it, and a bad sector no request reaches is never
// found at all.
class PieceReader : public ReadableFile {
 public:
  // reader: the check reading, one for its file and its correction file.
  // piece: the memory for the pieces, kept from file to file by the
  // check (taking it anew for each file cost a tenth of the time a file in
  // the page cache takes to check); it outlives the reader.
  PieceReader(std::unique_ptr<ReadableFile> file, DeviceTurns& turns, const void* reader, size_t pieceSize,
              std::vector<unsigned char>* piece);
  ~PieceReader() override;
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  bool Read(void* bytes, size_t length, size_t* count, std::string* message) override;
  bool Seek(uint64_t offset) override;
  uint64_t Size() override { return file_->Size(); }
  uint64_t Device() override { return device_; }

 private:
  // A piece starts on such a boundary, also after a seek.
  static constexpr uint64_t kAlignment = 4096;
  // The piece of a reader alone on its device: long enough for a read to
  // cost little, short enough that the first decode soon begins.
  static constexpr uint64_t kAlonePiece = 256 * 1024;

  bool InPiece(uint64_t offset) const { return offset >= pieceStart_ && offset < pieceStart_ + pieceLength_; }
  bool InFailedStretch(uint64_t offset) const { return offset >= failedFrom_ && offset < failedTo_; }
  // Reads the piece that holds offset; false when its read failed.
  bool LoadPiece(uint64_t offset);
  void KeepReadingAhead(uint64_t end);
  // Reads a request's bytes by themselves, in the device's turn.
  bool ReadAlone(uint64_t offset, void* bytes, size_t length, size_t* count, std::string* message);

  std::unique_ptr<ReadableFile> file_;
  DeviceTurns& turns_;
  const void* reader_;
  uint64_t device_;
  // The longest piece: as given, or the whole file when shorter.
  uint64_t longest_;
  std::vector<unsigned char>& piece_;  // grown to the longest piece read so far
  uint64_t pieceStart_ = 0;
  size_t pieceLength_ = 0;  // 0: no piece held
  uint64_t position_ = 0;
  // The bytes of a piece whose read failed: requests there are read alone.
  uint64_t failedFrom_ = 0;
  uint64_t failedTo_ = 0;
  uint64_t readAheadTo_ = 0;  // how far the system was asked to read ahead
  uint64_t endAt_ = UINT64_MAX;  // where a piece's read found the file's end
};
