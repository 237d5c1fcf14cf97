#pragma once
#include <vector>

#include "check/audio_decoder.h"
#include "check/file_check.h"
#include "check/file_checks.h"

// The checks of one job: each file is opened and checked on the calling
// thread when the loop asks for it, and nothing goes on meanwhile; on one
// core the run of a single core, call for call, with no thread beside it.
// Given more cores (a run of one file), each file is split across them.
class InlineChecks : public FileChecks {
 public:
  // The paths' texts outlive the checks.
  InlineChecks(const std::vector<const char*>& paths, AudioDecoder& decoder, int cores = 1, bool quick = false)
      : paths_(paths), check_(decoder) {
    check_.SetCores(cores);
    check_.SetQuick(quick);
  }

  const char* PathAt(int index) const override { return paths_[static_cast<size_t>(index)]; }
  FileFindings Opened(int index) override;
  FileFindings Checked(int index, CheckProgress& progress) override;
  void Release(int) override { check_.Close(); }
  // A file is begun when the loop asks for it: none is under way between two.
  int StopStarting() override { return begun_; }
  void Stop() override { check_.Close(); }

 protected:
  // The check runs on the caller's thread: there is none to wait for.
  void StopWithoutWaiting() override { check_.Close(); }

 private:
  const std::vector<const char*> paths_;
  FileCheck check_;
  FileFindings findings_;
  int begun_ = 0;
};
