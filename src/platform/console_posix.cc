#include "platform/console.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Standard output; colours as SGR sequences, only when it is a terminal so
// that a redirected run's bytes are the plain text.
class PosixConsole : public Console {
 public:
  PosixConsole() : isTerminal_(isatty(STDOUT_FILENO) == 1) {}

  void Write(const char* text, size_t length) override { fwrite(text, 1, length, stdout); }

  void SetTextAttribute(int attribute) override {
    if (isTerminal_) fprintf(stdout, "\x1b[%dm", SgrCode(attribute));
    fflush(stdout);
  }

  void Flush() override { fflush(stdout); }

 private:
  static int SgrCode(int attribute) {
    switch (attribute) {
      case 3: return 36;
      case 4: return 31;
      case 6: return 33;
      case 10: return 92;
      case 11: return 96;
      case 12: return 91;
      case 15: return 97;
      default: return 0;  // 7, the normal colour
    }
  }

  bool isTerminal_;
};

}  // namespace

Console& SystemConsole() {
  static PosixConsole console;
  return console;
}
