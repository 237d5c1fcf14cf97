#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The terminal's settings while the key wait has it in raw mode, restored on
// the way out, also when a signal ends the program during the wait.
termios savedTerminal;
volatile sig_atomic_t terminalChanged = 0;

void RestoreTerminal() {
  if (terminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  terminalChanged = 0;
}

void RestoreTerminalAndResignal(int signalNumber) {
  RestoreTerminal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void SleepMilliseconds(long ms) {
  timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// Colour as Linux tools give it: on a terminal, unless NO_COLOR is set (and
// not empty) or the terminal says it is dumb.
bool ColourWanted(bool isTerminal) {
  const char* noColour = getenv("NO_COLOR");
  const char* terminal = getenv("TERM");
  return isTerminal && (noColour == nullptr || noColour[0] == '\0') &&
         (terminal == nullptr || strcmp(terminal, "dumb") != 0);
}

// Standard output; colours and title as terminal sequences, only when it is
// a terminal, so that a redirected run's bytes are the plain text.
class PosixConsole : public Console {
 public:
  PosixConsole() : isTerminal_(isatty(STDOUT_FILENO) == 1), colour_(ColourWanted(isTerminal_)) {}
  ~PosixConsole() override {
    if (bell_ >= 0) close(bell_);
  }

  // On a terminal each piece of text shows as soon as it is written (the
  // spinner's step must be seen while its chunk decodes); redirected output
  // keeps the stream's buffer.
  void Write(const char* text, size_t length) override {
    fwrite(text, 1, length, stdout);
    if (isTerminal_) fflush(stdout);
  }

  // Every change after the first starts from a reset, so that the bold of
  // colour 15 never carries into the next colour.
  void SetTextAttribute(int attribute) override {
    if (colour_) {
      const int code = SgrCode(attribute);
      if (code == 0 || !coloured_) {
        fprintf(stdout, "\x1b[%dm", code);
      } else {
        fprintf(stdout, "\x1b[0;%dm", code);
      }
      coloured_ = true;
    }
    fflush(stdout);
  }

  void Flush() override { fflush(stdout); }

  void PrepareWindow(const char* title, int) override {
    if (isTerminal_) fprintf(stdout, "\x1b]0;%s\x07", title);
  }

  // One bell to the controlling terminal; never into standard output, which
  // may be a log file.
  void DetectPlatform() override {}

  void SoundAlarm() override {
    if (bell_ == -2) bell_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (bell_ >= 0 && write(bell_, "\a", 1) < 0) {
      // A terminal that went away takes the bell with it.
    }
  }

  void WaitForKey() override {
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
    termios raw = savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    struct sigaction restore = {};
    restore.sa_handler = RestoreTerminalAndResignal;
    const int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    constexpr int kSignals = sizeof signals / sizeof signals[0];
    struct sigaction previous[kSignals];
    for (int i = 0; i < kSignals; ++i) sigaction(signals[i], &restore, &previous[i]);
    terminalChanged = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    // The key that ends the wait is read, with the rest of its sequence (an
    // arrow key sends several bytes), so that the shell does not receive it.
    char key[16];
    for (;;) {
      const ssize_t got = read(STDIN_FILENO, key, sizeof key);
      if (got > 0) {
        while (read(STDIN_FILENO, key, sizeof key) > 0) {
        }
        break;
      }
      if (got < 0 && errno != EINTR && errno != EAGAIN) break;  // the terminal is gone
      SleepMilliseconds(10);
    }

    RestoreTerminal();
    for (int i = 0; i < kSignals; ++i) sigaction(signals[i], &previous[i], nullptr);
  }

 private:
  static int SgrCode(int attribute) {
    switch (attribute) {
      case 3: return 36;
      case 4: return 31;
      case 6: return 33;
      case 10: return 92;
      case 11: return 96;
      case 12: return 91;
      case 15: return 1;  // bold in the terminal's own colour: bright white vanishes on a light theme
      default: return 0;  // 7, the normal colour
    }
  }

  bool isTerminal_;
  bool colour_;
  bool coloured_ = false;  // a colour change has been written
  int bell_ = -2;  // not opened yet
};

}  // namespace

Console& SystemConsole() {
  static PosixConsole console;
  return console;
}
