#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "check/device_turns.h"
#include "platform/file_system.h"

// What the checks of a run share to read their files in pieces: the turns
// of the devices and the memory the pieces may take. Each decoder joins it
// for its life; a piece is as long as the memory allows for every member's
// file and correction file at once, never longer than kLongestPiece: many
// jobs read in shorter pieces, never in more memory.
class PieceReading {
 public:
  static constexpr size_t kLongestPiece = 8u << 20;
  static constexpr size_t kShortestPiece = 64u << 10;
  static constexpr size_t kMemory = 256u << 20;
  static constexpr int kFilesOfACheck = 2;  // the audio and its correction file

  // Joins for as long as the object lives.
  class Member {
   public:
    explicit Member(PieceReading& reading) : reading_(reading) { ++reading_.members_; }
    ~Member() { --reading_.members_; }
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    // The file, read in pieces from now on; until it is closed, no other
    // audio file (or correction file) of the member is.
    std::unique_ptr<ReadableFile> InPieces(std::unique_ptr<ReadableFile> file, bool correctionFile);

   private:
    PieceReading& reading_;
    std::vector<unsigned char> pieces_[kFilesOfACheck];  // an audio file's, a correction file's
  };

  // memory: what the pieces of all members may take together.
  explicit PieceReading(size_t memory = kMemory) : memory_(memory) {}

  size_t PieceSize() const;

 private:
  size_t memory_;
  DeviceTurns turns_;
  std::atomic<int> members_{0};
};
