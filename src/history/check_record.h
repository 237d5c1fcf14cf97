#pragma once
#include <cstdint>
#include <string>

// What the history keeps of one file's latest check. Times are seconds
// since 1970; 0 where there is none (never bad, never passed).
struct CheckRecord {
  std::string path;  // absolute, as the run names it
  bool stampKnown = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t checkedAt = 0;
  bool passed = false;
  std::string reasons;    // the report's lines of its reasons, one a line
  int64_t firstBadAt = 0;  // when the damage it has now was first found
  int64_t lastPassedAt = 0;
  std::string audioMd5;   // hex digits of the decoded audio; empty when not decoded whole
  std::string kind = "full";  // which check it was: "full" (decoded) or "quick" (blocks' checksums)
};
