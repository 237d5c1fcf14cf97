#include "platform/posix/terminal_echo.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t echoTaken = 0;

}  // namespace

// The flag is set before the change, so that an interruption right between
// gives the echo back all the same.
void TurnTerminalEchoOff() {
  termios settings;
  if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &settings) != 0 || (settings.c_lflag & ECHO) == 0) return;
  echoTaken = 1;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) echoTaken = 0;
}

// Only the echo is given back: whatever else the terminal's settings are
// now (another program on the same terminal may have changed them) stays.
void RestoreTerminalEcho() {
  // A job sent to the background meanwhile leaves the terminal to the
  // shell, which has its own settings back; a change from there would stop
  // the program (SIGTTOU).
  if (!echoTaken || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  echoTaken = 0;
  termios settings;
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
  settings.c_lflag |= ECHO;
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}
