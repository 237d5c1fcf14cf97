/*
 * Turns the run log's output into calls on one shared Console: text is formatted whole before it
 * is written, and a colour stays set until the next change. PrepareWindow has to precede the
 * banner, and CloseLog ends the log.
 */
#include "log/console_style.h"

#include <cstdarg>
#include <string>

#include "support/formatted_text.h"

void ConsoleStyle::SetColour(int attribute) { console_.SetTextAttribute(attribute); }

void ConsoleStyle::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormatTextV(format, args);
  va_end(args);
  console_.Write(text.data(), text.size());
}

// Both come from the build, which writes the project's version and the
// icon's resource id once.
static constexpr char kRelease[] = SONAUDIT_RELEASE;
static constexpr int kIconResource = SONAUDIT_ICON_RESOURCE;

void ConsoleStyle::PrepareWindow() { console_.PrepareWindow("Sonaudit", kIconResource); }

void ConsoleStyle::DetectPlatform() { console_.ChooseAlarm(); }

void ConsoleStyle::PrintBanner(const char* libraryVersion) {
  SetColour(kWhite);
  Print("\n- Sonaudit v%s -  ", kRelease);
  SetColour(kGrey);
  Print("by the ");
  SetColour(kLightCyan);
  Print("S");
  SetColour(kGrey);
  Print("onaudit developers");
  SetColour(kWhite);
  Print("     %s", kEditionLabel);
  Print("\n");
  // Grey stays set after the banner, so the next text starts in the normal colour.
  SetColour(kGrey);
  Print("    WavPack format and tools: www.wavpack.com\n");
  Print("    built with Wavpack %s\n", libraryVersion);
  Print(" __\n\n");
}

// The message is on the console before the alarm sounds.
void ConsoleStyle::SoundAlarm() {
  console_.Flush();
  if (console_.OutputIsInteractive()) console_.SoundAlarm();
}

void ConsoleStyle::CloseLog() {
  if (console_.KeyCanCome()) {
    Print("\a\nPress any key to exit. ");
    // The prompt ends without a line break, so a buffered stream could hold it back while the run
    // already waits for the key.
    console_.Flush();
    console_.WaitForKey();
    Print("\n");
  }
  console_.Flush();
  console_.RestoreWindow();
}
