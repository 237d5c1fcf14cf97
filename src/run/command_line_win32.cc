/*
 * Supplies the same constants in their Windows wording, with %NAME% left unexpanded.
 */
#include "run/command_line.h"

const char PlatformUsage::kTemporaryFolder[] = "%TEMP%";
const char PlatformUsage::kEnvironment[] =
    "  TEMP             the temporary folder: the report of a file or of several paths\n"
    "  LOCALAPPDATA     where the history of checks is kept by default\n";
const char PlatformUsage::kManual[] = "The manual: README.txt beside sonaudit.exe.\n";
// Each doubled backslash prints as one; the parenthesis is opened by preceding text.
const char PlatformUsage::kHistoryPlace[] = "                %LOCALAPPDATA%\\Sonaudit\\history.sqlite):\n";
