#include "log/progress_spinner.h"

#include "log/console_style.h"

namespace {

const char kFrames[] = "*\\|/-";
constexpr int kFrameCount = 5;
constexpr int kTurnsPerColour = 4;
constexpr uint32_t kDigitAfterMs = 2000;
constexpr int kHighestDigitToStart = 5;

}  // namespace

ProgressSpinner::ProgressSpinner(ConsoleStyle& console, ClockSource& clockSource)
    : console_(console), fileClock_(clockSource) {}

void ProgressSpinner::Reset(uint64_t totalFrames) {
  totalFrames_ = totalFrames;
  framePosition_ = 0;
  fullTurns_ = 0;
  bright_ = true;
  digitShown_ = false;
  fileClock_.Restart();
}

int ProgressSpinner::TenthsDigit(uint64_t decodedFrames, uint64_t totalFrames) {
  if (totalFrames == 0) return decodedFrames == 0 ? 0 : 9;
  if (decodedFrames >= totalFrames) return 9;
  // Below the total, ten times the count fits 64 bits for any real file.
  if (decodedFrames > UINT64_MAX / 10) {
    const uint64_t digit = decodedFrames / (totalFrames / 10);
    return digit > 9 ? 9 : static_cast<int>(digit);
  }
  return static_cast<int>(10 * decodedFrames / totalFrames);
}

// A log written to a file or a pipe holds the listing lines and reasons
// only: no frames, no backspaces.
void ProgressSpinner::Draw(uint64_t decodedFrames) {
  if (!console_.OutputInteractive()) return;
  const int digit = TenthsDigit(decodedFrames, totalFrames_);
  // The clock is read only until the digit shows; after that never again.
  if (!digitShown_ && fileClock_.ElapsedMs() >= kDigitAfterMs && digit <= kHighestDigitToStart)
    digitShown_ = true;
  if (digitShown_) {
    console_.SetColour(ConsoleStyle::kCyan);
    console_.Print("%i ", digit);
  }
  console_.SetColour(bright_ ? ConsoleStyle::kLightCyan : ConsoleStyle::kCyan);
  console_.Print(digitShown_ ? "%c\b\b\b" : "%c\b", kFrames[framePosition_]);
  if (++framePosition_ == kFrameCount) {
    framePosition_ = 0;
    if (++fullTurns_ == kTurnsPerColour) {
      fullTurns_ = 0;
      bright_ = !bright_;
    }
  }
}

void ProgressSpinner::Erase() {
  if (console_.OutputInteractive()) console_.Print(" \b");
}
