#include "platform/process_start.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include "platform/descriptors.h"
#include "platform/interruption.h"

namespace {

// A descriptor 0-2 that the caller closed (`sonaudit DIR >&-`) would be the
// next file opened: the report would take descriptor 1 and receive the
// console log. Each is opened on /dev/null instead, in order, so that each
// open takes the lowest free number, the one missing.
void OpenClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
}

// The library allocates each block's buffers as it decodes it and frees them
// after; at the top of the heap glibc hands that memory back to the system
// and asks for it again for every block, a page fault per page each time
// (some 15 % of a 6-channel check). Memory freed is kept for the next block
// instead; what a check holds stays a few megabytes whatever the file.
void KeepFreedMemoryForTheNextBlock() { mallopt(M_TRIM_THRESHOLD, 16 << 20); }

}  // namespace

// The console log is the show and the report the record: a reader that goes
// away (`sonaudit DIR | head -1`) must not end the check, so a write to a
// closed pipe fails with EPIPE instead of killing the program.
void PrepareProcess() {
  OpenClosedStandardStreams();
  KeepFreedMemoryForTheNextBlock();
  // A common soft limit (1,024) is far below the hard one; many jobs need
  // descriptors of their own.
  RaiseOpenFileLimit();
  signal(SIGPIPE, SIG_IGN);
  WatchInterruptions();
}
