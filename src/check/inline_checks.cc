/*
 * Keeps one findings record that Opened starts afresh and Checked completes, so Checked must
 * follow Opened of the same file.
 */
#include "check/inline_checks.h"

#include "discovery/file_finder.h"

const char* InlineChecks::PathAt(int index) const { return files_.PathAt(index); }

FileFindings InlineChecks::Opened(int index) {
  check_.Open(files_.PathAt(index), &findings_);
  return findings_;
}

FileFindings InlineChecks::Checked(int, CheckProgress& progress) {
  check_.Check(&findings_, progress);
  return findings_;
}
