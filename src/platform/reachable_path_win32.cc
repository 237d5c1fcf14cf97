#include "platform/reachable_path.h"

// The Windows program opens every path as it stands: the ANSI calls take
// up to 259 characters, and a longer path fails to open, and is reported,
// like any other file that cannot be opened.
ReachablePath::ReachablePath(const char* path) : text_(path) {}

ReachablePath::~ReachablePath() = default;
