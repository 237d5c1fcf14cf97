#pragma once

// The result of one file's check, as the run driver acts on it.
enum class FileOutcome {
  Passed,
  Failed,             // counted, and listed in the report
  ReportWriteFailed,  // the run aborts
};
