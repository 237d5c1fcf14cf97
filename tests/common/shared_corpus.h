#pragma once
#include <string>

// The shared corpus: real WavPack files made by other people, kept beside the
// repository (../shared/corpus), not in it. A clone of the repository alone
// has none; the tests that read it then skip, naming the folder. Where
// SONAUDIT_REQUIRE_CORPUS is set and not empty (.ci/run sets it) its absence
// fails them instead, so that CI never passes without them.

// The folder, absolute; empty when it is absent.
std::string SharedCorpusFolder();

// Why the corpus cannot be read (empty when it can).
std::string SharedCorpusMissing();

bool SharedCorpusRequired();

// In a test that reads the corpus: skips it, or fails it where the corpus is
// required, when the corpus is absent.
#define REQUIRE_SHARED_CORPUS()                                     \
  do {                                                              \
    const std::string corpusMissing = SharedCorpusMissing();        \
    if (!corpusMissing.empty()) {                                   \
      if (SharedCorpusRequired()) FAIL() << corpusMissing;          \
      GTEST_SKIP() << corpusMissing;                                \
    }                                                               \
  } while (0)
