/*
 * Calls write on the remaining bytes until none are left; a call interrupted before it wrote
 * anything is repeated unchanged.
 */
#include "platform/posix/write_all.h"

#include <errno.h>
#include <unistd.h>

bool WriteAll(int descriptor, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(descriptor, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}
