#include "platform/reachable_path.h"

// Windows paths are held to 259 characters before they get here; the path
// is opened as it stands.
ReachablePath::ReachablePath(const char* path) : text_(path) {}

ReachablePath::~ReachablePath() = default;
