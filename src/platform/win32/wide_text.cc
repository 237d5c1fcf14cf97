/*
 * Converts between UTF-8 and UTF-16 with two system calls each way: the first measures, the second
 * fills a string resized to that measure. Lengths are passed explicitly, so no terminator is
 * counted or written. Null or empty text, or a failed measure, gives an empty string.
 */
#include "platform/win32/wide_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>

static std::wstring Widened(const char* text, size_t length, DWORD flags) {
  std::wstring wide;
  // The system call takes its length as an int and fails on 0, so both limits are checked before
  // the cast.
  if (text == nullptr || length == 0 || length > INT_MAX) return wide;
  const int units = MultiByteToWideChar(CP_UTF8, flags, text, static_cast<int>(length), nullptr, 0);
  if (units <= 0) return wide;
  wide.resize(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, flags, text, static_cast<int>(length), &wide[0], units);
  return wide;
}

std::wstring WideFromUtf8(const char* text) {
  // With this flag one ill-formed byte makes the measuring call fail, and the whole text comes
  // back empty.
  return Widened(text, text != nullptr ? std::strlen(text) : 0, MB_ERR_INVALID_CHARS);
}

std::wstring WideForDisplay(const char* text, size_t length) { return Widened(text, length, 0); }

std::string Utf8FromWide(const wchar_t* text) {
  std::string utf8;
  const size_t length = text != nullptr ? std::wcslen(text) : 0;
  if (length == 0 || length > INT_MAX) return utf8;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return utf8;
  utf8.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}
