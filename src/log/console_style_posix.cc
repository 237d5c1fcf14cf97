/*
 * Holds the edition label that PrintBanner shows on this platform.
 */
#include "log/console_style.h"

const char ConsoleStyle::kEditionLabel[] = "Linux";
