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

  static constexpr int kIconResource = 101;

  explicit ConsoleStyle(Console& console) : console_(console) {}

  // Code page, title and icon of the window, before anything is printed.
  void PrepareWindow();
  void DetectPlatform();
  // The banner, naming the WavPack library's version.
  void PrintBanner(const char* libraryVersion);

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

  // The closing prompt, then a wait for a key where one can come.
  void WaitForKey();

 private:
  Console& console_;
};
