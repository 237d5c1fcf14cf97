#include "platform/win32/system_message.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform/text.h"
#include "platform/win32/wide_text.h"

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length != 0 && text != nullptr ? Utf8FromWide(text) : std::string();
  if (text != nullptr) LocalFree(text);
  message = WithoutClosingPeriod(message);
  return message.empty() ? "error " + std::to_string(code) : message;
}
