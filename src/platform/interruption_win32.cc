#include "platform/interruption.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Runs on a thread of its own. FALSE hands the event on to the default
// handler, which ends the program as it would without this one.
BOOL WINAPI UndoAndPassOn(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RunInterruptionSteps();
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

void WatchInterruptions() { SetConsoleCtrlHandler(UndoAndPassOn, TRUE); }
