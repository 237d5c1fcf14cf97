#include "platform/interruption.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Runs on a thread of its own. Once the steps are undone the process ends
// here, with the status Windows gives an interrupted console program, so
// that no script reads an interrupted run as complete (Wine's default
// handling ends it with 0). TerminateProcess rather than ExitProcess: the
// main thread may hold the runtime's stream lock mid-write, and the exit
// handlers would wait for it for ever.
BOOL WINAPI UndoAndEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      RunInterruptionSteps();
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void WatchInterruptions() { SetConsoleCtrlHandler(UndoAndEnd, TRUE); }
