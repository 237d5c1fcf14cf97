#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/interruption.h"
#include "platform/posix/terminal_echo.h"
#include "platform/posix/terminal_key_wait.h"
#include "platform/posix/write_all.h"

namespace {

// Whether a colour sequence has reached the terminal, so that an
// interruption knows to leave it in its own colour again.
volatile sig_atomic_t colourSent = 0;
// Whether the terminal's own title was pushed onto its stack and the
// program's set, so that every end pops it back.
volatile sig_atomic_t titlePushed = 0;

// xterm's title stack (window and icon title): saved before the program
// sets its own, restored when it ends, so that the shell's window does not
// keep "Sonaudit" after the run.
const char kPushTitle[] = "\x1b[22;0t";
const char kPopTitle[] = "\x1b[23;0t";

// Writes to the terminal from the interruption handler: async-signal-safe.
void WriteFromHandler(const char* text, size_t length) {
  if (write(STDOUT_FILENO, text, length) < 0) {
    // A terminal that went away needs nothing back.
  }
}

// What an interruption (Ctrl+C, SIGTERM, a closed terminal) undoes of the
// console: the key wait's raw input, the echo, the colour of the text and
// the title.
class TerminalRestore : public InterruptionStep {
 public:
  void UndoOnInterruption() override {
    RestoreTerminalAfterWait();
    RestoreTerminalEcho();
    if (colourSent) WriteFromHandler("\x1b[0m", 4);
    if (titlePushed) WriteFromHandler(kPopTitle, sizeof kPopTitle - 1);
    titlePushed = 0;
  }
};

TerminalRestore terminalRestore;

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
  PosixConsole() : isTerminal_(isatty(STDOUT_FILENO) == 1), colour_(ColourWanted(isTerminal_)) {
    AddInterruptionStep(&terminalRestore);
  }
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

  void WriteError(const char* text, size_t length) override { WriteAll(STDERR_FILENO, text, length); }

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
      colourSent = 1;
    }
    fflush(stdout);
  }

  void Flush() override { fflush(stdout); }

  // The title is a terminal sequence too: not sent where colours are not
  // (a dumb terminal shows it as text). The echo is off while the run
  // lasts where a person types at the terminal; a run in the background
  // leaves the terminal's settings alone.
  void PrepareWindow(const char* title, int) override {
    if (KeyCanCome()) TurnTerminalEchoOff();
    if (!colour_) return;
    fprintf(stdout, "%s\x1b]0;%s\x07", kPushTitle, title);
    fflush(stdout);
    titlePushed = 1;
  }

  void SetTitle(const char* title) override {
    if (!titlePushed) return;
    fprintf(stdout, "\x1b]0;%s\x07", title);
    fflush(stdout);
  }

  void RestoreWindow() override {
    RestoreTerminalEcho();
    if (!titlePushed) return;
    titlePushed = 0;
    fputs(kPopTitle, stdout);
    fflush(stdout);
  }

  // One bell to the controlling terminal; never into standard output, which
  // may be a log file.
  void ChooseAlarm() override {}

  void SoundAlarm() override {
    if (bell_ == -2) bell_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (bell_ >= 0 && write(bell_, "\a", 1) < 0) {
      // A terminal that went away takes the bell with it.
    }
  }

  bool OutputIsInteractive() override { return isTerminal_; }

  // A key can come only from a terminal, and the prompt is seen only on
  // one: with output redirected (`sonaudit DIR > log.txt`) the prompt went
  // into the file, and a wait would look like a hang. A run in the
  // background (`sonaudit DIR &`) gets no key either: the shell reads the
  // terminal, and a change of its settings would stop the job.
  bool KeyCanCome() override {
    return isTerminal_ && isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
  }

  void WaitForKey() override {
    if (KeyCanCome()) WaitForKeyOnTerminal();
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
