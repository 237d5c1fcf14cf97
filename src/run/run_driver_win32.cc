#include "run/run_driver.h"

// A Windows status holds 911 whole.
const int RunDriver::kExitAborted = 911;
