/*
 * Lets Windows allocate the message text, copies it into a UTF-8 string without its closing, and
 * frees the system's buffer before returning.
 */
#include "platform/win32/system_message.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/text.h"
#include "platform/win32/wide_text.h"

std::string SystemMessage(unsigned long errorCode) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the call stores a pointer in text, hence the cast; IGNORE_INSERTS leaves
  // placeholders such as %1 alone, since no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, errorCode,
      0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(errorCode);
  const std::string message = MessageWithoutClosing(Utf8FromWide(text));
  LocalFree(text);
  return message;
}
