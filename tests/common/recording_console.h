#pragma once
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
  void SetTextAttribute(int attribute) override {
    styled_ += "{" + std::to_string(attribute) + "}";
  }
  void Flush() override {}

  const std::string& Styled() const { return styled_; }
  const std::string& Text() const { return plain_; }
  void Clear() {
    styled_.clear();
    plain_.clear();
  }

 private:
  std::string styled_;
  std::string plain_;
};
