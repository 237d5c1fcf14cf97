#include "platform/interruption.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/recursive_lock.h"

namespace {

// Taken by the main thread while it writes a line, and by the handler
// before its steps: the handler waits for the line to end.
RecursiveLock& HoldLock() {
  static RecursiveLock& lock = *new RecursiveLock;
  return lock;
}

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
      HoldLock().Enter();
      RunInterruptionSteps();
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void WatchInterruptions() {
  HoldLock();  // set up before a handler can want it
  SetConsoleCtrlHandler(UndoAndEnd, TRUE);
}

int InterruptedExitStatus() { return static_cast<int>(STATUS_CONTROL_C_EXIT); }

void WriteOutputOnInterruption(const char* text, size_t length) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  for (size_t start = 0; start < length;) {
    size_t end = start;
    while (end < length && text[end] != '\n') ++end;
    if (end > start && !WriteFile(output, text + start, static_cast<DWORD>(end - start), &written, nullptr)) return;
    if (end < length && !WriteFile(output, "\r\n", 2, &written, nullptr)) return;
    start = end + 1;
  }
}

InterruptionHold::InterruptionHold() { HoldLock().Enter(); }

InterruptionHold::~InterruptionHold() { HoldLock().Leave(); }
