#pragma once
#include <cstdint>

#include "support/elapsed_clock.h"

class ClockSource;
class ConsoleStyle;

// Shows on a file's line that decoding goes on: a turning character, one
// step before every decode call, 20 draws bright and 20 dim; once a file has
// decoded for 2 seconds with at most 5 tenths done, the decoded share in
// tenths stands in front of it for the rest of the file. Drawn only at the
// interactive console or terminal.
class ProgressSpinner {
 public:
  ProgressSpinner(ConsoleStyle& console, ClockSource& clockSource);

  // Starts a file whose declared length is totalFrames (4,294,967,295 when
  // unknown). Writes nothing.
  void Reset(uint64_t totalFrames);
  void Draw(uint64_t decodedFrames);
  // Blanks the column under the cursor.
  void Erase();

  // The tenths digit for decoded frames of a total, 0 to 9. A total of 0
  // gives 0 until a frame is decoded and 9 after: more than declared.
  static int TenthsDigit(uint64_t decodedFrames, uint64_t totalFrames);

 private:
  ConsoleStyle& console_;
  ElapsedClock fileClock_;
  uint64_t totalFrames_ = 0;
  int framePosition_ = 0;
  int fullTurns_ = 0;
  bool bright_ = true;
  bool digitShown_ = false;
};
