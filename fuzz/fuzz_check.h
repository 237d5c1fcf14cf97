#pragma once
#include <cstdio>
#include <cstdlib>

// A failed check is a crash for libFuzzer: it keeps the input that caused it.
// Unlike assert, this stays on in optimised builds.
#define FUZZ_CHECK(condition, what)                                              \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, \
                   #condition, what);                                            \
      std::abort();                                                              \
    }                                                                            \
  } while (0)
