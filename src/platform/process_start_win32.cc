#include "platform/process_start.h"

#include "platform/interruption.h"

// Windows hands a console program valid (if empty) standard handles and
// reports a write to a closed pipe as a failed write, so only the
// interruption handlers are needed.
void PrepareProcess() { WatchInterruptions(); }
