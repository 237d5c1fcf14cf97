#include "run/command_line.h"

const char PlatformUsage::kTemporaryFolder[] = "%TEMP%";
const char PlatformUsage::kEnvironment[] =
    "  TEMP             the temporary folder, for the report of a single file\n";
const char PlatformUsage::kManual[] = "The manual: README.txt beside sonaudit.exe.\n";
