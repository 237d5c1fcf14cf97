#include "support/json_object.h"

#include <gtest/gtest.h>

#include <string>

// What JSON requires escaped is escaped, by the short form where JSON has
// one; DEL too, since a reader's terminal would act on it. Characters
// beyond ASCII pass as they are; a byte that is no part of a character
// becomes U+FFFD, so the line stays valid UTF-8.
TEST(JsonObject, TextsAreEscapedAndAlwaysValidUtf8) {
  struct Case {
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {"\x01\x1b[2J\x7f", "\"\\u0001\\u001b[2J\\u007f\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb5", "\"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb5\""},
      {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""},
      {"bad\xff\xfe.wv", "\"bad\xef\xbf\xbd\xef\xbf\xbd.wv\""},
      {"cut\xc3", "\"cut\xef\xbf\xbd\""},
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},  // an overlong '/'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonObject::Quoted(c.text), c.json);
  }
}

// A path that is not valid UTF-8 keeps its bytes beside its shown form.
TEST(JsonObject, PathsThatAreNoUtf8KeepTheirBytes) {
  EXPECT_EQ(JsonObject().Path("path", "/m/\xc3\xa9.wv").Line(), "{\"path\":\"/m/\xc3\xa9.wv\"}\n");
  EXPECT_EQ(JsonObject().Path("path", "/m/\xe9.wv").Line(),
            "{\"path\":\"/m/\xef\xbf\xbd.wv\",\"path_bytes\":\"L20v6S53dg==\"}\n");
}

TEST(JsonObject, Base64OfEveryPaddingLength) {
  EXPECT_EQ(JsonObject::Base64(""), "");
  EXPECT_EQ(JsonObject::Base64("f"), "Zg==");
  EXPECT_EQ(JsonObject::Base64("fo"), "Zm8=");
  EXPECT_EQ(JsonObject::Base64("foo"), "Zm9v");
  EXPECT_EQ(JsonObject::Base64("\xff\xfe\xfd\x00"), "//79");  // stops at the literal's terminator
  EXPECT_EQ(JsonObject::Base64(std::string("\xff\xfe\xfd\x00", 4)), "//79AA==");
}

TEST(JsonObject, MembersInTheOrderAdded) {
  const std::string line = JsonObject()
                               .Text("type", "summary")
                               .Number("bad", -1)
                               .Unsigned("frames", 5000000000ULL)
                               .Decimal("seconds", 1.5)
                               .Bool("ok", false)
                               .Null("report")
                               .TextOrNull("none", nullptr)
                               .Texts("reasons", {"a", "b\""})
                               .Texts("empty", {})
                               .Line();
  EXPECT_EQ(line,
            "{\"type\":\"summary\",\"bad\":-1,\"frames\":5000000000,\"seconds\":1.500,\"ok\":false,"
            "\"report\":null,\"none\":null,\"reasons\":[\"a\",\"b\\\"\"],\"empty\":[]}\n");
}
