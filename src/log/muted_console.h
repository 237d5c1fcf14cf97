#pragma once
#include <cstddef>

#include "platform/console.h"

// The console of a run whose standard output carries its result for a
// program (--json): the log goes nowhere, no colour, title, alarm or prompt
// is set off, and no person is taken to sit at it; standard error still
// reaches the real console, for words a person reads.
class MutedConsole : public Console {
 public:
  explicit MutedConsole(Console& real) : real_(real) {}

  void Write(const char*, size_t) override {}
  void WriteError(const char* text, size_t length) override { real_.WriteError(text, length); }
  void SetTextAttribute(int) override {}
  void Flush() override {}
  void PrepareWindow(const char*, int) override {}
  void RestoreWindow() override {}
  void ChooseAlarm() override {}
  void SoundAlarm() override {}
  bool OutputIsInteractive() override { return false; }
  bool KeyCanCome() override { return false; }
  void WaitForKey() override {}

 private:
  Console& real_;
};
