#pragma once
#include <string>

#include "log/result_record.h"

class ConsoleStyle;

// The run's result as JSON Lines on standard output, one object a line,
// each sent on as soon as it is whole, so that a monitor reads it as it
// comes: "start", then "file", "folder", "path" and "skipped" in the order
// of the log, then "summary". Version 1: fields may be added, never removed
// or renamed.
class JsonLines : public ResultRecord {
 public:
  static constexpr int kVersion = 1;

  explicit JsonLines(ConsoleStyle& output) : output_(output) {}

  void Start(const RunStart& start) override;
  void File(const char* path, const FileFindings& findings, const HistoryNote* history) override;
  void NotRead(const ReportEntry& entry) override;
  void Skipped(const std::string& path, SkipKind why) override;
  void Progress(const RunProgress& progress) override;
  void End(const RunEnd& end) override;

  // The name a reason's kind goes by.
  static const char* KindName(ReasonKind kind);

 private:
  void Send(const std::string& line);

  ConsoleStyle& output_;
};
