#pragma once
#include <string>

#include "platform/console.h"
#include "platform/printf_like.h"

// The run log's look: colours by console attribute number, formatted text,
// and the alarm after a failure.
class ConsoleStyle {
 public:
  // The colours the log uses, by their console text attribute.
  enum Colour {
    kCyan = 3,
    kRed = 4,
    kDarkYellow = 6,
    kGrey = 7,  // the normal colour
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kWhite = 15,
  };

  explicit ConsoleStyle(Console& console) : console_(console) {}

  // Code page, title and icon of the window, before anything is printed.
  void PrepareWindow();
  // Learns which alarm the system sounds, before the first one.
  void DetectPlatform();
  // The banner, naming the WavPack library's version.
  void PrintBanner(const char* libraryVersion);

  // Applies a colour to the text that follows; what was printed before it
  // reaches the console first.
  void SetColour(int attribute);

  void Print(const char* format, ...) PRINTF_LIKE(2, 3);

  // A whole message on standard error, apart from the log.
  void PrintError(const std::string& text) { console_.WriteError(text.data(), text.size()); }

  // Sounded once after each failure message of a file, where a person at
  // the console hears it: never in a scheduled task or a script's loop.
  void SoundAlarm();

  void Flush() { console_.Flush(); }

  // The console itself, for a run that mutes its log (MutedConsole).
  Console& Device() { return console_; }

  // Whether a person sits at the run: a key can answer its prompt. Only
  // then is the report opened on the desktop.
  bool Interactive() { return console_.KeyCanCome(); }
  // Whether the log is seen as it comes, at the interactive console or
  // terminal: only there is drawing in place (the spinner) of any use.
  bool OutputInteractive() { return console_.OutputIsInteractive(); }

  // The end of every run's log: where a key can come, the closing prompt
  // and the wait for a new key; then the window's own title back. The log's
  // last line always ends with a line break, so a shell's prompt starts a
  // line of its own.
  void CloseLog();
  // The window's own title back, for an end without the closing prompt.
  void RestoreWindow() { console_.RestoreWindow(); }
  void SetTitle(const char* title) { console_.SetTitle(title); }

 private:
  // The banner's edition label: each platform's own (console_style_posix.cc,
  // console_style_win32.cc).
  static const char kEditionLabel[];

  Console& console_;
};
