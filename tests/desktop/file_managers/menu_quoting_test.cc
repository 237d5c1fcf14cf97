#include "desktop/file_managers/menu_quoting.h"

#include <gtest/gtest.h>

// What a desktop file or an XML file can hold as it is: well-formed UTF-8
// without the controls that would break its line or its syntax.
TEST(MenuQuotingTest, IsPlainUtf8) {
  struct Case {
    const char* name;
    const char* text;
    bool plain;
  } cases[] = {
      {"ASCII path", "/opt/sonaudit/bin/sonaudit", true},
      {"UTF-8 of every length", "/home/J\xC3\xBCrgen/\xE6\x97\xA5/\xF0\x9F\x8E\xB5", true},
      {"a C1 control is well-formed", "a\xC2\x85" "b", true},
      {"empty", "", true},
      {"line feed", "/opt/a\nb", false},
      {"tab", "/opt/a\tb", false},
      {"delete", "/opt/a\x7f", false},
      {"Latin-1 byte", "/opt/caf\xE9", false},
      {"overlong slash", "/opt/\xC0\xAF", false},
      {"surrogate", "/opt/\xED\xA0\x80", false},
      {"beyond U+10FFFF", "/opt/\xF4\x90\x80\x80", false},
      {"cut short at the end", "/opt/\xE6\x97", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.plain, IsPlainUtf8(c.text)) << c.name;
}
