#pragma once
#include "platform/console.h"

// The run log's look: colours by console attribute number, formatted text,
// and the alarm after a failure.
class ConsoleStyle {
 public:
  // The colours the log uses, by their console text attribute.
  enum Colour {
    kCyan = 3,
    kRed = 4,
    kDarkYellow = 6,
    kGrey = 7,  // the normal colour
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kWhite = 15,
  };

  explicit ConsoleStyle(Console& console) : console_(console) {}

  // Applies a colour to the text that follows; what was printed before it
  // reaches the console first.
  void SetColour(int attribute);

  void Print(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  // Sounded once after each failure message of a file.
  void SoundAlarm();

  void Flush() { console_.Flush(); }

 private:
  Console& console_;
};
