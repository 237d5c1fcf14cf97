#pragma once
#include <map>
#include <string>
#include <vector>

// One JSON object as e2e/json_lines.py hands it back: each member's value as
// bytes, lists as "[" items joined by 0x1d "]".
using JsonRecord = std::map<std::string, std::string>;

std::vector<std::string> Split(const std::string& text, char separator);

// A list as a record holds it.
std::string List(const std::vector<std::string>& items);

// Standard output read as JSON Lines by Python's own parser; a failure to
// parse fails the test.
std::vector<JsonRecord> ParseJsonLines(const std::string& out);

// The records of one type.
std::vector<JsonRecord> OfType(const std::vector<JsonRecord>& records, const std::string& type);
