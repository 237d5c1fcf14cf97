#pragma once

// Makes the process safe to run before anything else happens: the standard
// streams open, a closed output pipe no reason to end, and the handlers that
// undo the program's changes when it is interrupted (interruption.h); on
// Linux also an allocator that keeps freed memory for the next block, and
// the limit of open files raised as far as it may go.
void PrepareProcess();
