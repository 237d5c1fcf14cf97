#pragma once
#include <cstdint>

#include "check/check_progress.h"

// A check's progress that nobody follows: the check runs to its end.
class NoProgress : public CheckProgress {
 public:
  void Started(uint64_t) override {}
  bool Reached(uint64_t) override { return true; }
  void Ended() override {}
};
