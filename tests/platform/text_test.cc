#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextTest, LastPathSeparator) {
  const char* path = "/music/album/a.wv";
  EXPECT_EQ(path + 12, LastPathSeparator(path));
  const char* root = "/";
  EXPECT_EQ(root, LastPathSeparator(root));
  const char* utf8 = "/M\xC3\xBAsica/\xE2\x99\xAB";
  EXPECT_EQ(utf8 + 8, LastPathSeparator(utf8));
  EXPECT_EQ(nullptr, LastPathSeparator("a.wv"));
  EXPECT_EQ(nullptr, LastPathSeparator("C:\\Music\\a.wv"));  // not a separator here
  EXPECT_EQ(nullptr, LastPathSeparator(""));
  EXPECT_EQ(nullptr, LastPathSeparator(nullptr));
}

TEST(TextTest, UpperCaseInPlaceFoldsAsciiLettersOnly) {
  std::string text = "az AZ @[`{ 09 \xC3\xA9/x.wv";
  UpperCaseInPlace(&text[0], text.size());
  EXPECT_EQ("AZ AZ @[`{ 09 \xC3\xA9/X.WV", text);

  std::string part = "abcdef";
  UpperCaseInPlace(&part[0], 3);
  EXPECT_EQ("ABCdef", part);
}

struct SameTextCase {
  const char* a;
  const char* b;
  size_t length;
  bool same;
};

TEST(TextTest, SameTextIgnoringCase) {
  const SameTextCase cases[] = {
      {"/Music/Album", "/music/ALBUM", 12, true},
      {"/music/a", "/music/b", 8, false},
      {"abcX", "ABCy", 3, true},  // only length bytes count
      {"@", "`", 1, false},       // differ in the case bit but are not letters
      {"[", "{", 1, false},
      {"\xC3\x89", "\xC3\xA9", 2, false},  // É and é: ASCII folding only
      {"", "", 0, true},
  };
  for (const SameTextCase& c : cases) {
    EXPECT_EQ(c.same, SameTextIgnoringCase(c.a, c.b, c.length)) << c.a << " / " << c.b;
  }
}

// The system's messages are quoted without what Windows ends them with: the
// line break and one closing period.
TEST(TextTest, WithoutClosingPeriod) {
  const char* const cases[][2] = {
      {"Access is denied.\r\n", "Access is denied"},
      {"The device is not ready. \r\n", "The device is not ready"},
      {"Permission denied", "Permission denied"},
      {"Etc...\r\n", "Etc.."},
      {"The process cannot access the file because it is being used by another process.\r\n",
       "The process cannot access the file because it is being used by another process"},
      {"\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c[1], WithoutClosingPeriod(c[0])) << c[0];
}
