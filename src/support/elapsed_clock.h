#pragma once
#include <cstdint>

class ClockSource;

// Whole milliseconds since a start mark. Reads the system's high-resolution
// counter when there is one and the millisecond tick count otherwise; the
// choice is made once per process, by the first clock started.
class ElapsedClock {
 public:
  ElapsedClock();  // on the system's clock source
  explicit ElapsedClock(ClockSource& source);

  void Restart();
  // Milliseconds since the mark; wraps after 2^32 ms.
  uint32_t ElapsedMs();

  // The process-wide choice of source and divisor.
  struct Calibration {
    bool done = false;
    bool counterPresent = false;
    uint64_t countsPerMs = 0;
  };
  static const Calibration& CurrentCalibration() { return calibration_; }
  // Tests only: lets the next clock started make the choice again.
  static void ForgetCalibrationForTests() { calibration_ = Calibration(); }

 private:
  void SetUpOnce();

  static Calibration calibration_;
  ClockSource& source_;
  uint64_t mark_ = 0;
};
