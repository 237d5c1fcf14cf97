/*
 * Shares the memory out evenly among the members' files; a reader keeps the piece size computed
 * when it was made, even if members join later.
 */
#include "check/piece_reading.h"

#include "check/piece_reader.h"

size_t PieceReading::PieceSize() const {
  const size_t members = static_cast<size_t>(members_.load() > 0 ? members_.load() : 1);
  // By default, 32 members get 256 MiB / 64 = 4 MiB.
  const size_t share = memory_ / (members * kFilesOfACheck);
  return share > kLongestPiece ? kLongestPiece : share < kShortestPiece ? kShortestPiece : share;
}

std::unique_ptr<ReadableFile> PieceReading::Member::InPieces(std::unique_ptr<ReadableFile> file, bool correctionFile) {
  return std::unique_ptr<ReadableFile>(new PieceReader(std::move(file), reading_.turns_, this, reading_.PieceSize(),
                                                       &pieces_[correctionFile ? 1 : 0]));
}
