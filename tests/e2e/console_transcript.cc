#include "e2e/console_transcript.h"

#include "e2e/program_runner.h"

#include <wavpack/wavpack.h>

#include <cstdio>
#include <regex>

#include "gtest/gtest.h"

const char kTitleSequence[] = "\x1b[22;0t\x1b]0;Sonaudit\x07";
const char kTitleRestore[] = "\x1b[23;0t";
const char kProgressTitleStart[] = "\x1b]0;Sonaudit - ";

// The first change is the code alone; every later one starts from a reset,
// except the reset itself.
std::string SgrFor(int attribute, bool first) {
  int code = 0;  // 7, the normal colour, is the terminal's default
  switch (attribute) {
    case 3: code = 36; break;
    case 4: code = 31; break;
    case 6: code = 33; break;
    case 10: code = 92; break;
    case 11: code = 96; break;
    case 12: code = 91; break;
    case 15: code = 1; break;  // bold, in the terminal's own colour
  }
  return std::string("\x1b[") + (first || code == 0 ? "" : "0;") + std::to_string(code) + "m";
}

ExpectedConsole& ExpectedConsole::Title() {
  if (terminal_) bytes_ += kTitleSequence;
  return *this;
}

ExpectedConsole& ExpectedConsole::Colour(int attribute) {
  if (terminal_) bytes_ += SgrFor(attribute, !coloured_);
  coloured_ = true;
  return *this;
}

ExpectedConsole& ExpectedConsole::Text(const std::string& text) {
  bytes_ += text;
  return *this;
}

// The bell goes to the terminal, never into standard output.
ExpectedConsole& ExpectedConsole::Alarm() {
  if (terminal_) bytes_ += "\a";
  return *this;
}

ExpectedConsole& ExpectedConsole::Banner() {
  Colour(15).Text("\n- Sonaudit v1.1 -  ");
  Colour(7).Text("by the ").Colour(11).Text("S").Colour(7).Text("onaudit developers");
  Colour(15).Text(ProgramUnderTest().windows ? "     Win98\n" : "     Linux\n");
  Colour(7).Text("    WavPack format and tools: www.wavpack.com\n");
  Text(std::string("    built with Wavpack ") + WavpackGetLibraryVersionString() + "\n");
  return Text(" __\n\n");
}

// The first twenty draws of a file are bright. A log to a file or a pipe
// holds none of it.
ExpectedConsole& ExpectedConsole::Spinner(int draws) {
  if (!terminal_) return *this;
  static const char kFrames[] = "*\\|/-";
  for (int draw = 0; draw < draws; ++draw) {
    Colour(draw / 20 % 2 == 0 ? 11 : 3);
    Text(std::string(1, kFrames[draw % 5]) + "\b");
  }
  return Text(" \b");
}

ExpectedConsole& ExpectedConsole::FolderHeader(const std::string& folder) {
  return Colour(15).Text("\n> " + folder + ":\n");
}

ExpectedConsole& ExpectedConsole::ListingLine(int number, int count, const std::string& name) {
  char counter[16];
  snprintf(counter, sizeof counter, "% 4i", number);
  Colour(15).Text(counter);
  return Colour(7).Text("/" + std::to_string(count) + ":  " + name + "  ");
}

ExpectedConsole& ExpectedConsole::PassedVerdict() { return Colour(10).Text("OK \n").Colour(7); }

ExpectedConsole& ExpectedConsole::Md5MismatchVerdict(const std::string& storedMd5, const std::string& dataMd5) {
  Text("   \n");
  Colour(3).Text("\t\t  md5: " + storedMd5 + "\n\t\t data: " + dataMd5 + "\n");
  Colour(12).Text("\t\tData didn't match stored MD5 hash.\n");
  return Alarm().Colour(7);
}

ExpectedConsole& ExpectedConsole::Summary(int files, int badFiles, const std::string& reportPath) {
  Colour(7).Text("____________________________________________\n\n");
  if (badFiles == 0) return Colour(10).Text(files == 1 ? " File checks out.\n" : " All files check out.\n");
  Colour(12).Text("* " + std::to_string(badFiles) + (badFiles == 1 ? " file is bad.\n" : " files are bad.\n"));
  // Both builds name the report, whether or not a desktop opens it.
  return Colour(7).Text(ReportNotice(reportPath));
}

ExpectedConsole& ExpectedConsole::End() { return Colour(7); }

ExpectedConsole& ExpectedConsole::Prompt() { return Text("\a\nPress any key to exit. "); }

// The title's progress ("Sonaudit - 37% - 1 h 12 min left") changes with
// the run's pace: no transcript holds it.
std::string WithoutProgressTitles(const std::string& raw) {
  std::string text;
  size_t from = 0;
  for (size_t at = raw.find(kProgressTitleStart); at != std::string::npos; at = raw.find(kProgressTitleStart, from)) {
    const size_t end = raw.find('\x07', at);
    if (end == std::string::npos) break;
    text.append(raw, from, at - from);
    from = end + 1;
  }
  return text + raw.substr(from);
}

std::string ComparableTerminalText(const std::string& terminalBytes) {
  const std::string raw = WithoutProgressTitles(terminalBytes);
  std::string text;
  std::string shown;    // the colour change last written to text
  std::string pending;  // a colour change not yet followed by text
  for (size_t at = 0; at < raw.size();) {
    if (raw.compare(at, 2, "\x1b[") == 0) {
      // A colour change only: the title stack's sequences stay as text.
      size_t end = raw.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && raw[end] == 'm') {
        pending = raw.substr(at, end + 1 - at);
        at = end + 1;
        continue;
      }
    }
    if (!pending.empty() && pending != shown) {
      text += pending;
      shown = pending;
    }
    pending.clear();
    if (raw.compare(at, 2, "\r\n") == 0) ++at;
    text += raw[at++];
  }
  if (!pending.empty() && pending != shown) text += pending;
  return text;
}

std::string WithoutScanTime(const std::string& out) {
  static const std::regex kScanTime(
      "\n Scan time:  ([0-9,]+ (days?|hours?|mins?|secs?)(, )?)+\\.\n");
  size_t at = out.find("\n Scan time:  ");
  if (at == std::string::npos) return out;
  size_t lineEnd = out.find('\n', at + 1);
  size_t length = lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - at;
  std::string line = out.substr(at, length);
  EXPECT_TRUE(std::regex_match(line, kScanTime)) << "a malformed scan-time line: " << testing::PrintToString(line);
  return out.substr(0, at) + (length == std::string::npos ? "" : out.substr(at + length));
}
