#pragma once
#include <cstdint>

// Hears how far a check has come: once as decoding starts, before every
// decode call, and once as it ends. The spinner on the console listens to a
// check on the run's own thread; a check on a thread of its own is followed
// from there through its shared count.
class CheckProgress {
 public:
  virtual ~CheckProgress() = default;
  // totalFrames is 4,294,967,295 when the file does not declare its length.
  virtual void Started(uint64_t totalFrames) = 0;
  // False when the run is ending: the check stops where it is.
  virtual bool Reached(uint64_t decodedFrames) = 0;
  virtual void Ended() = 0;
};
