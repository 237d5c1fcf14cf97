/*
 * Builds the text of one JSON object by appending to a single string, with no tree of values
 * behind it. The typed methods turn their value into finished JSON and hand it to Member, which
 * quotes the key and adds the comma. Texts and keys go through Quoted, which escapes and repairs
 * them. The braces are added only when the object is read out or nested, so the string in between
 * is a bare member list.
 */
#include "support/json_object.h"

#include <cstdio>

#include "support/utf8_character.h"

namespace {

void AppendEscaped(unsigned char c, std::string* out) {
  switch (c) {
    case '"': out->append("\\\""); return;
    case '\\': out->append("\\\\"); return;
    case '\b': out->append("\\b"); return;
    case '\f': out->append("\\f"); return;
    case '\n': out->append("\\n"); return;
    case '\r': out->append("\\r"); return;
    case '\t': out->append("\\t"); return;
    default: {
      char escape[7];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out->append(escape);
    }
  }
}

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '"' || c == '\\'; }

}  // namespace

// Read by the program's one reading of UTF-8, which stops at a zero byte:
// a zero inside the text is taken as the one-byte character it is.
std::string JsonObject::Quoted(const std::string& text) {
  std::string out = "\"";
  size_t at = 0;
  while (at < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (NeedsEscape(c))
        AppendEscaped(c, &out);
      else
        out += static_cast<char>(c);
      ++at;
      continue;
    }
    const size_t length = Utf8CharacterLength(text.c_str() + at);
    if (length == 0) {
      out.append("\xEF\xBF\xBD");  // U+FFFD
      // Only the one bad byte is passed over, so a whole character starting right after it is
      // still read.
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out + "\"";
}

bool JsonObject::IsValidUtf8(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    // Must be stepped over here: the character reading stops at a zero byte, yet U+0000 is valid
    // UTF-8.
    if (text[at] == '\0') {
      ++at;
      continue;
    }
    const size_t length = Utf8CharacterLength(text.c_str() + at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string JsonObject::Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Three bytes fill 24 bits from the top, cut into four digits of six bits. A missing byte
    // leaves its bits zero and its digit becomes '='; the single byte 0xFF gives "/w==".
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// The json must already be valid JSON, since it goes in unescaped. Keys are not compared, so
// adding one twice writes it twice.
JsonObject& JsonObject::Member(const char* key, const std::string& json) {
  if (!members_.empty()) members_ += ',';
  members_ += Quoted(key) + ":" + json;
  return *this;
}

JsonObject& JsonObject::Text(const char* key, const std::string& value) { return Member(key, Quoted(value)); }

JsonObject& JsonObject::TextOrNull(const char* key, const char* value) {
  return value == nullptr ? Null(key) : Text(key, value);
}

JsonObject& JsonObject::Path(const char* key, const std::string& path) {
  Text(key, path);
  // Tests the original bytes, because the text just written may hold replacement characters in
  // their place.
  if (!IsValidUtf8(path)) Text((std::string(key) + "_bytes").c_str(), Base64(path));
  return *this;
}

JsonObject& JsonObject::PathOrNull(const char* key, const std::string& path) {
  return path.empty() ? Null(key) : Path(key, path);
}

JsonObject& JsonObject::Texts(const char* key, const std::vector<std::string>& values) {
  std::string json = "[";
  // An empty list gives [], not null.
  for (size_t i = 0; i < values.size(); ++i) json += (i == 0 ? "" : ",") + Quoted(values[i]);
  return Member(key, json + "]");
}

JsonObject& JsonObject::Number(const char* key, int64_t value) { return Member(key, std::to_string(value)); }

JsonObject& JsonObject::Unsigned(const char* key, uint64_t value) { return Member(key, std::to_string(value)); }

JsonObject& JsonObject::UnsignedOrNull(const char* key, bool known, uint64_t value) {
  return known ? Unsigned(key, value) : Null(key);
}

JsonObject& JsonObject::Decimal(const char* key, double value) {
  char text[32];
  snprintf(text, sizeof text, "%.3f", value);
  return Member(key, text);
}

JsonObject& JsonObject::Bool(const char* key, bool value) { return Member(key, value ? "true" : "false"); }

JsonObject& JsonObject::Null(const char* key) { return Member(key, "null"); }

JsonObject& JsonObject::Object(const char* key, const JsonObject& value) {
  // Copies the members as they stand now; later additions to value do not appear here. One without
  // members gives {}.
  return Member(key, "{" + value.members_ + "}");
}
