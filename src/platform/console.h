#pragma once
#include <cstddef>

// The console the run log goes to. One real implementation per platform and
// a recording fake for the tests.
class Console {
 public:
  virtual ~Console() = default;

  // Ordinary text, in the colour last set.
  virtual void Write(const char* text, size_t length) = 0;

  // Sends everything written so far to the device, then applies a console
  // text attribute (3, 4, 6, 7, 10, 11, 12 or 15) to what follows. Where the
  // output is not a console or terminal the colour is simply not applied.
  virtual void SetTextAttribute(int attribute) = 0;

  // Makes everything written so far reach the device.
  virtual void Flush() = 0;
};

// The console of the platform the program was built for (standard output).
Console& SystemConsole();
