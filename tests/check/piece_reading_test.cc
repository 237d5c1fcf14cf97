#include "check/piece_reading.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// However many checks read at once, their pieces (a file's and its
// correction file's) fit in the memory given them, and up to a machine's
// usual count of cores each reads in the longest pieces.
TEST(PieceReading, PiecesOfEveryCheckFitInTheMemory) {
  PieceReading reading;
  std::vector<std::unique_ptr<PieceReading::Member>> members;
  for (int count = 1; count <= 1025; ++count) {
    members.emplace_back(new PieceReading::Member(reading));
    SCOPED_TRACE(count);
    if (count <= 16) {
      EXPECT_EQ(PieceReading::kLongestPiece, reading.PieceSize());
    }
    if (count * 2 * PieceReading::kShortestPiece <= PieceReading::kMemory) {
      EXPECT_LE(count * 2 * reading.PieceSize(), PieceReading::kMemory);
    }
    EXPECT_GE(reading.PieceSize(), PieceReading::kShortestPiece);
  }
}

}  // namespace
