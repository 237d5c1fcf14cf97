#pragma once

// The result of one file's check, as the run driver acts on it.
enum class FileOutcome {
  Passed,
  // Passed as a lossy file: a hybrid file whose correction file was written
  // and is gone. Not bad, but counted apart, since its lossless audio is
  // not proven.
  PassedWithoutCorrectionFile,
  Failed,             // counted, and listed in the report
  ReportWriteFailed,  // the run aborts
  HistoryWriteFailed, // the verdict could not be recorded: the run aborts before showing it
};
