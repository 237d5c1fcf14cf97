/*
 * Supplies the POSIX value of kLineEnd, a single line feed.
 */
#include "log/bad_files_report.h"

const char BadFilesReport::kLineEnd[] = "\n";
