#pragma once
#include <cstddef>

#include "log/muted_console.h"

// Where a run whose standard output carries its result (--json) says what a
// person reads beside it: why it aborted, a setting it ignored. Every line
// goes to standard error as plain text, without colour; nothing else of the
// console is touched.
class NoteConsole : public MutedConsole {
 public:
  explicit NoteConsole(Console& device) : MutedConsole(&device), device_(device) {}

  void Write(const char* text, size_t length) override { device_.WriteError(text, length); }

 private:
  Console& device_;
};
