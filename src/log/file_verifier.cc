#include "log/file_verifier.h"

#include "check/check_progress.h"

namespace {

// The spinner follows a check: a step before every decode call on this
// thread, or each time a check on another thread is looked at.
// A quiet run has no file line to turn it on.
class SpinnerProgress : public CheckProgress {
 public:
  SpinnerProgress(ProgressSpinner& spinner, bool shown) : spinner_(spinner), shown_(shown) {}
  void Started(uint64_t totalFrames) override {
    if (shown_) spinner_.Reset(totalFrames);
  }
  bool Reached(uint64_t decodedFrames) override {
    if (shown_) spinner_.Draw(decodedFrames);
    return true;
  }
  void Ended() override {
    if (shown_) spinner_.Erase();
  }

 private:
  ProgressSpinner& spinner_;
  const bool shown_;
};

}  // namespace

FileVerifier::FileVerifier(FileChecks& checks, ConsoleStyle& console, ClockSource& clockSource, bool quiet)
    : checks_(checks), spinner_(console, clockSource), announcer_(console, quiet), quiet_(quiet) {}

bool FileVerifier::Open(int index) {
  findings_ = checks_.Opened(index);
  return findings_.opened;
}

FileOutcome FileVerifier::ReportOpenFailure(int index, BadFilesReport& report) {
  const FileOutcome outcome = announcer_.AnnounceOpenFailure(checks_.PathAt(index), findings_, report);
  if (outcome != FileOutcome::ReportWriteFailed) checks_.Release(index);
  return outcome;
}

FileOutcome FileVerifier::Verify(int index, BadFilesReport& report) {
  SpinnerProgress progress(spinner_, !quiet_);
  findings_ = checks_.Checked(index, progress);
  const FileOutcome outcome = announcer_.Announce(checks_.PathAt(index), findings_, report);
  if (outcome != FileOutcome::ReportWriteFailed) checks_.Release(index);
  return outcome;
}
