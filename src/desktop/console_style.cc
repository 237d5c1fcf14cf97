/*
 * Formats the log's text in full before handing it to the console in one write, and passes colour
 * numbers on unchanged.
 */
#include "desktop/console_style.h"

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

void ConsoleStyle::SoundAlarm() {}
