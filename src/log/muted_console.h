#pragma once
#include <cstddef>

#include "platform/console.h"

// The console of a run whose standard output carries its result for a
// program (--json): the log goes nowhere, no colour, title, alarm or prompt
// is set off, and no person is taken to sit at it. Standard error still
// reaches the console given, for words a person reads; without one
// (nullptr) nothing is written at all.
class MutedConsole : public Console {
 public:
  explicit MutedConsole(Console* errors) : errors_(errors) {}

  void Write(const char*, size_t) override {}
  void WriteError(const char* text, size_t length) override {
    if (errors_ != nullptr) errors_->WriteError(text, length);
  }
  void SetTextAttribute(int) override {}
  void Flush() override {}
  void PrepareWindow(const char*, int) override {}
  void RestoreWindow() override {}
  void SetTitle(const char*) override {}
  void ChooseAlarm() override {}
  void SoundAlarm() override {}
  bool OutputIsInteractive() override { return false; }
  bool KeyCanCome() override { return false; }
  void WaitForKey() override {}

 private:
  Console* errors_;
};
