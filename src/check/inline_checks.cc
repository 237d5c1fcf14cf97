/*
 * Keeps one file's findings from its opening through its check.
 */
#include "check/inline_checks.h"

FileFindings InlineChecks::Opened(int index) {
  // Counts refused files too: index 2 gives 3.
  begun_ = index + 1;
  check_.Open(PathAt(index), &findings_);
  return findings_;
}

FileFindings InlineChecks::Checked(int, CheckProgress& progress) {
  check_.Check(&findings_, progress);
  return findings_;
}
