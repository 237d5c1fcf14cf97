#include "platform/progress_request.h"

#include <signal.h>

namespace {

volatile sig_atomic_t requested = 0;

void Request(int) { requested = 1; }

}  // namespace

void WatchProgressRequests() {
  struct sigaction action = {};
  action.sa_handler = Request;
  sigemptyset(&action.sa_mask);
  // A read interrupted by the request goes on as if none had come.
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

bool TakeProgressRequest() {
  if (requested == 0) return false;
  requested = 0;
  return true;
}
