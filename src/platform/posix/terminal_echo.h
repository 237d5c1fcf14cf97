#pragma once

// The terminal's echo while files are checked: off, so that keys typed
// meanwhile do not land in the middle of the log's lines. Only the echo
// changes; line editing stays, and the closing key wait discards what was
// typed. Changes nothing unless standard input is a terminal.
void TurnTerminalEchoOff();

// Gives the terminal its echo back, if TurnTerminalEchoOff took it.
// Async-signal-safe: the interruption handler calls it.
void RestoreTerminalEcho();
