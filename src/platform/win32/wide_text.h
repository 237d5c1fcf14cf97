#pragma once
#include <string>

// Inside the program every path and text is UTF-8; the Windows calls that take
// or give names speak UTF-16. These convert at that seam, whole and without
// any code page in between, so that no name is lost to the ANSI code page.
// Ill-formed input (never made by the program itself) gives the empty text.
std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);

// For showing only: length bytes, each ill-formed sequence shown as U+FFFD
// rather than the whole text lost.
std::wstring WideForDisplay(const char* text, size_t length);

// A text from a wide call that fills a buffer and answers with the length it
// wrote (terminator not counted), or with the room it needs when the buffer
// is too small: asked again with that room, so that the text is had whole.
// False when the call fails (answers 0).
template <typename Call>
bool WholeWideText(Call call, std::wstring* text) {
  std::wstring room(260, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const unsigned long length = call(static_cast<unsigned long>(room.size()), &room[0]);
    if (length == 0) return false;
    if (length < room.size()) {
      text->assign(room.c_str(), length);
      return true;
    }
    room.assign(length, L'\0');  // the text may grow between the calls: try again
  }
  return false;
}
