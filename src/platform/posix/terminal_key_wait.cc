#include "platform/posix/terminal_key_wait.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

termios savedTerminal;
volatile sig_atomic_t terminalChanged = 0;

void SleepMilliseconds(long ms) {
  timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// Ctrl+Z: the terminal gets its settings back before the program stops, so
// that the shell the user returns to has its line editing and echo. Raw
// input comes back by the wait's own loop once the program continues.
void RestoreTerminalAndStop(int) {
  const int savedErrno = errno;
  RestoreTerminalAfterWait();
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  struct sigaction own;
  sigaction(SIGTSTP, &stop, &own);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the program stops here until SIGCONT
  sigaction(SIGTSTP, &own, nullptr);
  errno = savedErrno;
}

bool RawInput(const termios& settings) { return (settings.c_lflag & (ICANON | ECHO)) == 0; }

// Raw input again when it was lost. The flag is set first, so that an
// interruption right between restores the settings all the same.
void KeepRawInput(const termios& raw) {
  termios now;
  if (tcgetattr(STDIN_FILENO, &now) != 0 || RawInput(now)) return;
  terminalChanged = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

// How many bytes a read takes at once without waiting: in raw input every
// byte typed, in line mode only whole lines. -1 when the terminal is gone.
int WaitingBytes() {
  int waiting = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 ? waiting : -1;
}

// The key, with the rest of its sequence: everything that is waiting.
void TakeWaitingInput() {
  char bytes[64];
  int waiting;
  while ((waiting = WaitingBytes()) > 0) {
    const size_t size = static_cast<size_t>(waiting) < sizeof bytes ? static_cast<size_t>(waiting) : sizeof bytes;
    if (read(STDIN_FILENO, bytes, size) <= 0 && errno != EINTR) return;
  }
}

}  // namespace

void RestoreTerminalAfterWait() {
  if (terminalChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  terminalChanged = 0;
}

void WaitForKeyOnTerminal() {
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  termios raw = savedTerminal;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  struct sigaction stop = {};
  stop.sa_handler = RestoreTerminalAndStop;
  sigemptyset(&stop.sa_mask);
  struct sigaction previousStop;
  sigaction(SIGTSTP, &stop, &previousStop);

  // A key pressed while the files were checked answers no prompt: left in
  // the terminal's input queue it would end the wait at once and close a
  // window opened from the folder menu as the results appear. It is read
  // and dropped, not flushed: tcflush also drops what the terminal has not
  // handled yet, and a Ctrl+C typed as the run ends (on a busy machine the
  // kernel handles typed bytes a moment later) would then never interrupt.
  KeepRawInput(raw);
  TakeWaitingInput();

  for (;;) {
    KeepRawInput(raw);
    const int waiting = WaitingBytes();
    if (waiting < 0) break;  // the terminal is gone: no key can come
    if (waiting > 0) {
      TakeWaitingInput();
      break;
    }
    SleepMilliseconds(10);
  }

  RestoreTerminalAfterWait();
  sigaction(SIGTSTP, &previousStop, nullptr);
}
