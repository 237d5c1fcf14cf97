#pragma once
#include <string>

#include "log/interrupted_summary.h"
#include "log/result_record.h"

class ConsoleStyle;
class ElapsedClock;

// The run's result as JSON Lines on standard output, one object a line,
// each sent on as soon as it is whole, so that a monitor reads it as it
// comes: "start", then "file", "folder", "path" and "skipped" in the order
// of the log, then "summary". Version 1: fields may be added, never removed
// or renamed. An interrupted run ends with a summary too, its counts as
// they stood and the status the interruption ends the program with.
class JsonLines : public ResultRecord {
 public:
  static constexpr int kVersion = 1;

  // clock: the run's, for the seconds of an interrupted run.
  JsonLines(ConsoleStyle& output, ElapsedClock& clock) : output_(output), interrupted_(clock) {}

  void Start(const RunStart& start) override;
  void File(const char* path, const FileFindings& findings, const HistoryNote* history) override;
  void NotRead(const ReportEntry& entry) override;
  void Skipped(const std::string& path, SkipKind why) override;
  void Progress(const RunProgress& progress) override;
  void Standing(const RunEnd& now) override;
  void End(const RunEnd& end) override;

  // The name a reason's kind goes by.
  static const char* KindName(ReasonKind kind);

 private:
  // Each line whole: an interruption waits for its end.
  void Send(const std::string& line);

  ConsoleStyle& output_;
  InterruptedSummary interrupted_;
};
