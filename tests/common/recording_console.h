#pragma once
#include <regex>
#include <string>
#include <vector>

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
  void SetTitle(const char* title) override { titles.push_back(title); }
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
  std::vector<std::string> titles;  // every title set after the window's own
  int alarms = 0;
  int keyWaits = 0;

  const std::string& Styled() const { return styled_; }
  const std::string& Text() const { return plain_; }
  const std::string& Errors() const { return errors_; }  // standard error

  // Styled() without the spinner's in-place drawing: its frame characters
  // (with the tenths digit where shown) and their backspaces, and the erase.
  std::string StyledWithoutSpinner() const {
    static const std::regex draw("(\\{3\\}[0-9] )?\\{(3|11)\\}[*\\\\|/-]\b(\b\b)?");
    return std::regex_replace(std::regex_replace(styled_, draw, ""), std::regex(" \b"), "");
  }
  std::string TextWithoutSpinner() const {
    return std::regex_replace(StyledWithoutSpinner(), std::regex("\\{[0-9]+\\}"), "");
  }
  void Clear() {
    styled_.clear();
    plain_.clear();
  }

 private:
  std::string styled_;
  std::string plain_;
  std::string errors_;
};
