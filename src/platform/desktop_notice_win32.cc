#include "platform/desktop_notice.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/win32/interactive_console.h"
#include "platform/win32/wide_text.h"

// A modal box blocks until someone clicks it: shown only at an interactive
// console.
void ShowDesktopNotice(const char* title, const char* text) {
  if (!AtInteractiveConsole()) {
    fprintf(stderr, "%s %s", title, text);
    fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(),
              MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}
