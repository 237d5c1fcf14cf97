/*
 * Windows has no such signal here, so no request is reported.
 */
#include "platform/progress_request.h"

void WatchProgressRequests() {}

bool TakeProgressRequest() { return false; }
