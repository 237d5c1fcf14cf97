#include "log/shown_text.h"

#include <gtest/gtest.h>

#include <string>

// Every name the console shows or the report keeps: valid UTF-8 passes as it
// is; what could break a line, command a terminal or make the text invalid
// is escaped so that it reads one way.
TEST(ShownTextTest, EscapesControlsInvalidBytesAndBackslash) {
  struct Case {
    const char* name;
    const char* text;
    const char* shown;
  } cases[] = {
      {"plain", "/music/01 Intro.wv", "/music/01 Intro.wv"},
      {"UTF-8 of every length", "K\xC3\xBCnstler \xE6\x97\xA5 \xF0\x9F\x8E\xB5", "K\xC3\xBCnstler \xE6\x97\xA5 \xF0\x9F\x8E\xB5"},
      {"forged report line", "x\n# file checks out OK\ngood.wv", "x\\n# file checks out OK\\ngood.wv"},
      {"tab and carriage return", "a\tb\rc", "a\\tb\\rc"},
      {"terminal sequences", "\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
      {"first and last control", "\x01 \x1f \x7f", "\\x01 \\x1f \\x7f"},
      {"Latin-1 byte", "caf\xE9.wv", "caf\\xE9.wv"},
      {"stray continuation", "\x80\xBF", "\\x80\\xBF"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"cut short at the end", "a\xE6\x97", "a\\xE6\\x97"},
      {"cut short before ASCII", "\xF0\x9F\x8Ex", "\\xF0\\x9F\\x8Ex"},
      {"next line and the C1 CSI", "a\xC2\x85" "b\xC2\x9B" "2J", "a\\u0085b\\u009b2J"},
      {"first and last C1 control", "\xC2\x80 \xC2\x9F", "\\u0080 \\u009f"},
      {"no-break space after C1 stays", "\xC2\xA0", "\xC2\xA0"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "a\\u2028b\\u2029c"},
      {"direction marks", "\xE2\x80\x8E\xE2\x80\x8F", "\\u200e\\u200f"},
      {"embeddings and overrides", "\xE2\x80\xAA\xE2\x80\xAE" "vw.3pm", "\\u202a\\u202evw.3pm"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA9", "\\u2066\\u2069"},
      {"neighbours stay", "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\x8D\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText(c.text), c.shown);
  }
  EXPECT_EQ(ShownText(nullptr), "");
}

// On Linux a backslash is an ordinary character of a name, so it is escaped
// too: "\n" in a shown name is always an escape, never a name's own text.
TEST(ShownTextTest, EscapesABackslashInALinuxName) {
  EXPECT_EQ(ShownText("/music/a\\nb.wv"), "/music/a\\\\nb.wv");
}
