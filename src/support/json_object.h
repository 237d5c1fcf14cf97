#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One JSON object, built member by member in the order added, as one line
// of JSON Lines. Texts are written as valid UTF-8 whatever they hold: a
// byte that is no part of a UTF-8 character becomes U+FFFD, and every
// control character (U+0000-U+001F, U+007F) is escaped, never dropped.
class JsonObject {
 public:
  JsonObject& Text(const char* key, const std::string& value);
  // A text or null (nullptr).
  JsonObject& TextOrNull(const char* key, const char* value);
  // A file's name or path without loss: as Text, and when it is not valid
  // UTF-8 its bytes too, in base64, under key + "_bytes".
  JsonObject& Path(const char* key, const std::string& path);
  // A path, or null for none (the empty text).
  JsonObject& PathOrNull(const char* key, const std::string& path);
  JsonObject& Texts(const char* key, const std::vector<std::string>& values);
  JsonObject& Number(const char* key, int64_t value);
  JsonObject& Unsigned(const char* key, uint64_t value);
  // A figure, or null when it is not known.
  JsonObject& UnsignedOrNull(const char* key, bool known, uint64_t value);
  JsonObject& Decimal(const char* key, double value);
  JsonObject& Bool(const char* key, bool value);
  JsonObject& Null(const char* key);
  // An object inside this one.
  JsonObject& Object(const char* key, const JsonObject& value);

  // The object and its line end.
  std::string Line() const { return "{" + members_ + "}\n"; }

  // A text as a JSON string, quotes included.
  static std::string Quoted(const std::string& text);
  static bool IsValidUtf8(const std::string& text);
  static std::string Base64(const std::string& bytes);

 private:
  JsonObject& Member(const char* key, const std::string& json);

  std::string members_;
};
