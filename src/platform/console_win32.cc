#include "platform/console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

#include "platform/interruption.h"
#include "platform/win32/interactive_console.h"
#include "platform/win32/wide_text.h"

namespace {

// Ctrl+C, Ctrl+Break or a closed window: the console is left in the normal
// colour, as a run that ends does.
class ColourRestore : public InterruptionStep {
 public:
  void UndoOnInterruption() override { SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), 7); }
};

ColourRestore colourRestore;

// Standard output. The program's text is UTF-8: at a console it is written
// as UTF-16 with WriteConsoleW, so that every name shows as it is whatever
// the code page; redirected to a file or a pipe it goes through the
// runtime's stream as UTF-8 bytes (text mode: "\n" leaves as CR LF, as from
// any Windows console program). Colours are console text attributes on the
// output handle; on a file or a pipe SetConsoleTextAttribute fails and the
// bytes stay the plain text.
class Win32Console : public Console {
 public:
  Win32Console() : output(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode;
    isConsole = GetConsoleMode(output, &mode) != 0;
    if (isConsole) AddInterruptionStep(&colourRestore);
  }

  // On a console each piece of text shows as soon as it is written (the
  // spinner's step must be seen while its chunk decodes).
  void Write(const char* text, size_t length) override {
    if (!isConsole) {
      fwrite(text, 1, length, stdout);
      return;
    }
    // Each write is whole formatted text, so no character is split here.
    const std::wstring wide = WideForDisplay(text, length);
    DWORD written = 0;
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  void WriteError(const char* text, size_t length) override {
    fwrite(text, 1, length, stderr);
    fflush(stderr);
  }

  void SetTextAttribute(int attribute) override {
    // The text before the change must reach the console in the old colour.
    fflush(stdout);
    SetConsoleTextAttribute(output, static_cast<WORD>(attribute));
  }

  void Flush() override { fflush(stdout); }

  // The console's output code page is left as it was found: the program's
  // text reaches a console as UTF-16 and a file as UTF-8, so no code page
  // serves it, and one set here would outlive the run and garble the OEM
  // text of whatever the user runs next in that window. The icon goes to
  // the program's own console window, never to the window in front, which
  // may be another program's when the run was started from a script.
  void PrepareWindow(const char* title, int iconResource) override {
    SetConsoleTitleW(WideFromUtf8(title).c_str());
    HWND window = GetConsoleWindow();
    if (window == nullptr) return;
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconResource));
    if (icon == nullptr) return;
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }

  void SetTitle(const char* title) override { SetConsoleTitleW(WideFromUtf8(title).c_str()); }

  // cmd gives its window its own title back when a program ends.
  void RestoreWindow() override {}

  void ChooseAlarm() override {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;  // 148
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&version)) windows9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
#pragma GCC diagnostic pop
  }

  // Windows 9x: one low beep; the NT family: 48 short alternating ones.
  void SoundAlarm() override {
    if (windows9x) {
      Beep(50, 250);
      return;
    }
    for (int round = 0; round < 24; ++round) {
      Beep(50, 10);
      Beep(51, 10);
    }
  }

  // Only a console can deliver a key, and the prompt is seen only there:
  // with input or output redirected (a script, a scheduled task, a log
  // file) the wait would never end or look like a hang. The key is read, so
  // that it does not reach the cmd prompt after the program. The read waits
  // for each event and takes it from the input; Wine's console passes on
  // what is typed at its terminal only to a waiting read, never to a poll of
  // the input's count.
  bool OutputIsInteractive() override { return isConsole; }

  bool KeyCanCome() override { return AtInteractiveConsole(); }

  // A key pressed while the files were checked answers no prompt: left in
  // the console's input it would end the wait at once and close a window
  // opened from Explorer as the results appear. It is discarded first.
  void WaitForKey() override {
    if (!AtInteractiveConsole()) return;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    DiscardWaitingInput(input);
    for (;;) {
      INPUT_RECORD event;
      DWORD taken = 0;
      if (!ReadConsoleInputW(input, &event, 1, &taken)) return;
      if (taken == 1 && IsKeyPress(event)) return;
    }
  }

 private:
  // Wine's console hands on what was typed at its terminal only once a read
  // waits for it, so the flush alone finds nothing there: whatever arrives
  // within a moment of the prompt was typed before it and is read away.
  static void DiscardWaitingInput(HANDLE input) {
    while (WaitForSingleObject(input, 150) == WAIT_OBJECT_0) {
      INPUT_RECORD events[64];
      DWORD taken = 0;
      if (!ReadConsoleInputW(input, events, 64, &taken) || taken == 0) return;
    }
  }

  // A key that types a character or an extended key (an arrow, F1); Shift,
  // Ctrl or Alt alone, the mouse and the window's own events are no answer.
  static bool IsKeyPress(const INPUT_RECORD& event) {
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return false;
    switch (event.Event.KeyEvent.wVirtualKeyCode) {
      case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
      case VK_LWIN: case VK_RWIN:
        return false;
      default:
        return true;
    }
  }

  HANDLE output;
  bool isConsole = false;
  bool windows9x = false;
};

}  // namespace

Console& SystemConsole() {
  static Win32Console console;
  return console;
}
