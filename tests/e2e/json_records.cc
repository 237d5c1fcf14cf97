/*
 * Has a Python script parse JSON Lines, then splits its reply into maps: 0x1e parts objects, 0x1f
 * parts members. OfType filters the resulting records, and List writes a list in the form they
 * hold.
 */
#include "e2e/json_records.h"

#include "common/scratch_folder.h"
#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"
#include "gtest/gtest.h"

// Empty text gives no parts, so an empty reply means no records; otherwise empty parts stay:
// "a,,b" split at ',' gives "a", "" and "b".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string List(const std::vector<std::string>& items) {
  std::string list = "[";
  for (size_t i = 0; i < items.size(); ++i) list += (i == 0 ? "" : "\x1d") + items[i];
  return list + "]";
}

std::vector<JsonRecord> ParseJsonLines(const std::string& out) {
  ScratchFolder scratch;
  const std::string file = scratch.Path() + "/out.jsonl";
  WriteWholeFile(file, out);
  const ProgramResult parsed =
      RunCommand({"python3", std::string(SONAUDIT_TEST_SOURCES) + "/e2e/json_lines.py", file}, ProgramRun());
  // Doesn't stop here on failure: whatever was printed is still split and returned.
  EXPECT_EQ(parsed.exitStatus, 0) << parsed.err << "\n" << out;
  std::vector<JsonRecord> records;
  for (const std::string& object : Split(parsed.out, '\x1e')) {
    JsonRecord record;
    for (const std::string& member : Split(object, '\x1f')) {
      // Only the first '=' separates, so "k=a=b" stores "a=b" under "k".
      const size_t equals = member.find('=');
      record[member.substr(0, equals)] = member.substr(equals + 1);
    }
    records.push_back(record);
  }
  return records;
}

std::vector<JsonRecord> OfType(const std::vector<JsonRecord>& records, const std::string& type) {
  std::vector<JsonRecord> found;
  // A record without a "type" member makes at() throw.
  for (const JsonRecord& record : records)
    if (record.at("type") == type) found.push_back(record);
  return found;
}
