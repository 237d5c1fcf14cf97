/*
 * Serves each request by copying from the piece in memory, loading the next piece when the
 * position leaves it. When a load fails, or the position lies where one failed before, the rest of
 * the request goes straight to the file. LoadPiece and ReadAlone both seek first, so neither
 * relies on where the other left the file.
 */
#include "check/piece_reader.h"

#include <algorithm>
#include <cstring>

PieceReader::PieceReader(std::unique_ptr<ReadableFile> file, DeviceTurns& turns, const void* reader,
                         size_t pieceSize, std::vector<unsigned char>* piece)
    : file_(std::move(file)), turns_(turns), reader_(reader), device_(file_->Device()), piece_(*piece) {
  // At least one byte, so that a file of size 0 is still read once to find its end.
  longest_ = std::min<uint64_t>(pieceSize, std::max<uint64_t>(file_->Size(), 1));
  turns_.Enter(device_, reader_);
}

PieceReader::~PieceReader() { turns_.Leave(device_, reader_); }

bool PieceReader::Seek(uint64_t offset) {
  position_ = offset;
  return true;
}

bool PieceReader::Read(void* bytes, size_t length, size_t* count, std::string* message) {
  unsigned char* into = static_cast<unsigned char*>(bytes);
  *count = 0;
  while (*count < length) {
    const size_t wanted = length - *count;
    if (position_ >= endAt_) break;
    if (!InPiece(position_) && (InFailedStretch(position_) || !LoadPiece(position_))) {
      size_t got = 0;
      const bool read = ReadAlone(position_, into + *count, wanted, &got, message);
      position_ += got;
      *count += got;
      // Ends the request even when fewer bytes came than were wanted; count includes those copied
      // from pieces before.
      return read;
    }
    if (!InPiece(position_)) break;  // at the file's end
    const size_t offsetInPiece = static_cast<size_t>(position_ - pieceStart_);
    const size_t taken = std::min(wanted, pieceLength_ - offsetInPiece);
    std::memcpy(into + *count, piece_.data() + offsetInPiece, taken);
    position_ += taken;
    *count += taken;
  }
  return true;
}

bool PieceReader::LoadPiece(uint64_t offset) {
  // Offset 10,000 loads from 8,192.
  uint64_t start = offset - offset % kAlignment;
  const bool alone = turns_.Alone(device_, reader_);
  uint64_t length = alone ? std::min(kAlonePiece, longest_) : longest_;
  // A piece neither begins in nor runs into a stretch whose read failed
  // before: that is read in its requests alone.
  if (start < failedTo_ && offset >= failedTo_) start = failedTo_;
  if (start < failedFrom_ && start + length > failedFrom_) length = failedFrom_ - start;
  // The read overwrites the old piece's memory, so a failed one must leave no piece held.
  pieceLength_ = 0;
  if (piece_.size() < length) piece_.resize(static_cast<size_t>(length));
  DeviceTurns::Turn turn(turns_, device_);
  size_t got = 0;
  std::string message;
  if (!file_->Seek(start) || !file_->Read(piece_.data(), static_cast<size_t>(length), &got, &message)) {
    // One range covers all failures, so sound bytes between two failed pieces are read alone too.
    failedFrom_ = failedTo_ > failedFrom_ ? std::min(failedFrom_, start) : start;
    failedTo_ = std::max(failedTo_, start + length);
    return false;
  }
  pieceStart_ = start;
  pieceLength_ = got;
  if (got < length) endAt_ = start + got;
  if (alone && got == length) KeepReadingAhead(start + got);
  return true;
}

// Asks for the bytes up to a piece beyond end, once less than half a piece
// is asked for there.
void PieceReader::KeepReadingAhead(uint64_t end) {
  const uint64_t wanted = end + longest_;
  // With 8 MiB pieces, a first short piece ending at 256 KiB asks up to 8.25 MiB; the next request
  // comes once a piece ends beyond 4.25 MiB.
  if (readAheadTo_ >= end + longest_ / 2) return;
  const uint64_t from = std::max(end, readAheadTo_);
  file_->ReadAhead(from, wanted - from);
  readAheadTo_ = wanted;
}

bool PieceReader::ReadAlone(uint64_t offset, void* bytes, size_t length, size_t* count, std::string* message) {
  DeviceTurns::Turn turn(turns_, device_);
  *count = 0;
  return file_->Seek(offset) && file_->Read(bytes, length, count, message);
}
