#include "run/run_driver.h"

// A shell keeps a status's low 8 bits: 911 would read as 143, the status of a
// process killed by SIGTERM.
const int RunDriver::kExitAborted = 3;
