#pragma once

// A request from outside a run for one line of its progress: SIGUSR1 on
// Linux, as dd answers it (`kill -USR1 PID`); nothing asks on Windows.

// Installs the handler (restarting the system calls it interrupts), so
// that the signal no longer ends the program. Called once, at the start.
void WatchProgressRequests();

// Whether a request came since the last call; forgets it.
bool TakeProgressRequest();
