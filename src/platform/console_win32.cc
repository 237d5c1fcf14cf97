#include "platform/console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

// Standard output through the runtime's stream (text mode: "\n" leaves as
// CR LF, as from any Windows console program); colours as console text
// attributes on the output handle. When standard output is a file or a pipe
// SetConsoleTextAttribute fails and the bytes stay the plain text.
class Win32Console : public Console {
 public:
  Win32Console() : output(GetStdHandle(STD_OUTPUT_HANDLE)) {}

  void Write(const char* text, size_t length) override { fwrite(text, 1, length, stdout); }

  void SetTextAttribute(int attribute) override {
    // The text before the change must reach the console in the old colour.
    fflush(stdout);
    SetConsoleTextAttribute(output, static_cast<WORD>(attribute));
  }

  void Flush() override { fflush(stdout); }

 private:
  HANDLE output;
};

Console& SystemConsole() {
  static Win32Console console;
  return console;
}
