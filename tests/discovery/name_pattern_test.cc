#include "discovery/name_pattern.h"

#include <gtest/gtest.h>

namespace {

// Windows' own matching, as dir shows it. (Letters beyond A-Z fold only
// where the file system folds them: the Windows program's end-to-end cases.)
TEST(NamePattern, MatchesAsWindowsDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      // "*.*" is every name, with an extension or without.
      {"*.*", "CD2", true},
      {"*.*", "a.wv", true},
      {"*.*", ".hidden", true},
      {"*.*", "a.b.c", true},
      {"CD*.*", "CD2", true},
      {"CD*.*", "CD2.flac", true},
      {"CD*.*", "Disc", false},
      // A trailing dot: names without an extension.
      {"CD?.", "CD2", true},
      {"CD?.", "cd2", true},
      {"CD?.", "CD2.wv", false},
      {"CD?.", "CD", false},
      {"CD?.", "CD12", false},
      {"*.", "CD2", true},
      {"*.", "a.wv", false},
      {"*.", "a.b.wv", false},
      // "?" is one character, however many bytes it takes.
      {"?.wv", "é.wv", true},
      {"?.wv", "日.wv", true},
      {"?.wv", "🎵.wv", true},
      {"?.wv", "x.wv", true},
      {"?.wv", "ab.wv", false},
      {"?.wv", ".wv", false},
      {"??.wv", "é.wv", false},
      {"a?c", "a日c", true},
      // The plain forms.
      {"*.wv", "a.WV", true},
      {"*.wv", "a.b.wv", true},
      {"*.wv", "a.wvc", false},
      {"*.wv", "a.wv.bak", false},
      {"*.tar.gz", "a.tar.gz", true},
      {"*", "CD2", true},
      {"0?*", "01 a.wv", true},
      {"*a*b", "xaxxb", true},
      {"*a*b", "xaxxbx", false},
      {"*.w?", "a", false},
      {"x*", "x", true},
      {"x*", "yx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.matches, MatchesNamePattern(c.name, c.pattern)) << c.pattern << " " << c.name;
}

// A hostile name against a pattern of many runs ends at once: no
// backtracking that doubles with each run.
TEST(NamePattern, ManyRunsAgainstALongNameEnd) {
  const std::string name(250, 'a');
  EXPECT_FALSE(MatchesNamePattern(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesNamePattern((name + "b").c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
