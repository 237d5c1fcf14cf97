#pragma once
#include <cctype>
#include <cstring>
#include <string>

#include "platform/console.h"

// A console that keeps what was written. Colour changes are recorded inline
// as "{n}" so that a test can see which text came in which colour; Text()
// gives the plain bytes a redirected run would write.
class RecordingConsole : public Console {
 public:
  void Write(const char* text, size_t length) override {
    styled_.append(text, length);
    plain_.append(text, length);
  }
  void WriteError(const char* text, size_t length) override { errors_.append(text, length); }
  void SetTextAttribute(int attribute) override {
    styled_ += "{" + std::to_string(attribute) + "}";
  }
  void Flush() override {}
  void PrepareWindow(const char*, int) override { ++windowsPrepared; }
  void RestoreWindow() override { ++windowsRestored; }
  void ChooseAlarm() override {}
  void SoundAlarm() override { ++alarms; }
  bool OutputIsInteractive() override { return outputInteractive; }
  bool KeyCanCome() override { return outputInteractive && inputInteractive; }
  void WaitForKey() override { ++keyWaits; }

  // Where standard output and standard input go: the interactive console
  // (as a person at a terminal sees it) unless a test says otherwise.
  bool outputInteractive = true;
  bool inputInteractive = true;

  int windowsPrepared = 0;
  int windowsRestored = 0;
  int alarms = 0;
  int keyWaits = 0;

  const std::string& Styled() const { return styled_; }
  const std::string& Text() const { return plain_; }
  const std::string& Errors() const { return errors_; }  // standard error

  // Styled() without the spinner's in-place drawing: its frame characters
  // (with the tenths digit where shown) and their backspaces, and the erase.
  // Matched by hand: std::regex trips GCC 12's -Wmaybe-uninitialized in the
  // sanitized builds.
  std::string StyledWithoutSpinner() const { return Without(Without(styled_, SpinnerDrawAt), EraseAt); }
  std::string TextWithoutSpinner() const { return Without(StyledWithoutSpinner(), ColourAt); }
  void Clear() {
    styled_.clear();
    plain_.clear();
  }

 private:
  // Each takes the length of its piece at text[at], 0 when there is none.
  using PieceAt = size_t (*)(const std::string& text, size_t at);

  static std::string Without(const std::string& text, PieceAt piece) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
      const size_t length = piece(text, at);
      if (length != 0) {
        at += length;
      } else {
        kept += text[at++];
      }
    }
    return kept;
  }

  // A frame: "{3}" or "{11}", one of * \ | / -, a backspace, and two more
  // where the tenths digit stood.
  static size_t FrameAt(const std::string& text, size_t at) {
    size_t length = text.compare(at, 3, "{3}") == 0 ? 3 : text.compare(at, 4, "{11}") == 0 ? 4 : 0;
    if (length == 0 || at + length + 1 >= text.size()) return 0;
    const char frame = text[at + length];
    if (frame == '\0' || std::strchr("*\\|/-", frame) == nullptr || text[at + length + 1] != '\b') return 0;
    length += 2;
    if (text.compare(at + length, 2, "\b\b") == 0) length += 2;
    return length;
  }

  // A frame with the tenths digit before it ("{3}7 "), or without.
  static size_t SpinnerDrawAt(const std::string& text, size_t at) {
    if (text.compare(at, 3, "{3}") == 0 && at + 4 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[at + 3])) && text[at + 4] == ' ') {
      const size_t frame = FrameAt(text, at + 5);
      if (frame != 0) return 5 + frame;
    }
    return FrameAt(text, at);
  }

  static size_t EraseAt(const std::string& text, size_t at) { return text.compare(at, 2, " \b") == 0 ? 2 : 0; }

  // A colour change, "{n}".
  static size_t ColourAt(const std::string& text, size_t at) {
    if (text[at] != '{') return 0;
    size_t end = at + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end > at + 1 && end < text.size() && text[end] == '}' ? end + 1 - at : 0;
  }

  std::string styled_;
  std::string plain_;
  std::string errors_;
};
