#include "log/interrupted_summary.h"

#include <cstdint>

#include "support/elapsed_clock.h"

namespace {

// The digits of a value: the end of their text in a buffer of at least 12.
char* IntegerText(int64_t value, char* buffer) {
  char reversed[24];
  int count = 0;
  const bool negative = value < 0;
  uint64_t left = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    reversed[count++] = static_cast<char>('0' + left % 10);
    left /= 10;
  } while (left != 0);
  if (negative) *buffer++ = '-';
  while (count != 0) *buffer++ = reversed[--count];
  return buffer;
}

// Seconds with three decimals, as the summary of a finished run has them.
char* SecondsText(uint32_t ms, char* buffer) {
  buffer = IntegerText(ms / 1000, buffer);
  *buffer++ = '.';
  const uint32_t fraction = ms % 1000;
  *buffer++ = static_cast<char>('0' + fraction / 100);
  *buffer++ = static_cast<char>('0' + fraction / 10 % 10);
  *buffer++ = static_cast<char>('0' + fraction % 10);
  return buffer;
}

// Where a member's value begins and ends; npos when the key is not there.
// The key's quotes are the line's own: a quote inside a string is escaped.
void FindValue(const std::string& line, const char* key, size_t* at, size_t* end) {
  const std::string named = std::string("\"") + key + "\":";
  *at = line.find(named);
  if (*at == std::string::npos) return;
  *at += named.size();
  *end = line.find_first_of(",}", *at);
}

}  // namespace

void InterruptedSummary::Prepare(const std::string& line) {
  size_t statusAt = 0, statusEnd = 0, secondsAt = 0, secondsEnd = 0;
  FindValue(line, "exit_status", &statusAt, &statusEnd);
  FindValue(line, "seconds", &secondsAt, &secondsEnd);
  if (statusAt == std::string::npos || secondsAt == std::string::npos || secondsAt < statusEnd) return;
  line_ = line;
  statusAt_ = statusAt;
  statusEnd_ = statusEnd;
  secondsAt_ = secondsAt;
  secondsEnd_ = secondsEnd;
}

void InterruptedSummary::Arm() { AddInterruptionStep(this); }

void InterruptedSummary::Disarm() { RemoveInterruptionStep(this); }

void InterruptedSummary::UndoOnInterruption() {
  if (line_.empty()) return;
  char status[24];
  char seconds[24];
  const char* statusEnd = IntegerText(InterruptedExitStatus(), status);
  const char* secondsEnd = SecondsText(clock_.ElapsedMs(), seconds);
  const char* line = line_.data();
  WriteOutputOnInterruption(line, statusAt_);
  WriteOutputOnInterruption(status, static_cast<size_t>(statusEnd - status));
  WriteOutputOnInterruption(line + statusEnd_, secondsAt_ - statusEnd_);
  WriteOutputOnInterruption(seconds, static_cast<size_t>(secondsEnd - seconds));
  WriteOutputOnInterruption(line + secondsEnd_, line_.size() - secondsEnd_);
}
