#pragma once
#include <stdlib.h>

#include <string>

// Sets an environment variable (or unsets it, for nullptr) for the life of a
// test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name(name) {
    const char* old = getenv(name);
    hadValue = old != nullptr;
    if (hadValue) oldValue = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (hadValue)
      setenv(name.c_str(), oldValue.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name;
  bool hadValue;
  std::string oldValue;
};
