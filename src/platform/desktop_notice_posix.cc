/*
 * Joins title and text with a space, adds no newline and ignores a failed write.
 */
#include "platform/desktop_notice.h"

#include <unistd.h>

#include <string>

#include "platform/posix/write_all.h"

void ShowDesktopNotice(const char* title, const char* text) {
  const std::string notice = std::string(title) + " " + text;
  WriteAll(STDERR_FILENO, notice.data(), notice.size());
}
