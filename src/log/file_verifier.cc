#include "log/file_verifier.h"

#include "check/check_progress.h"

namespace {

// The spinner follows a check: a step before every decode call on this
// thread, or each time a check on another thread is looked at.
class SpinnerProgress : public CheckProgress {
 public:
  explicit SpinnerProgress(ProgressSpinner& spinner) : spinner_(spinner) {}
  void Started(uint64_t totalFrames) override { spinner_.Reset(totalFrames); }
  bool Reached(uint64_t decodedFrames) override {
    spinner_.Draw(decodedFrames);
    return true;
  }
  void Ended() override { spinner_.Erase(); }

 private:
  ProgressSpinner& spinner_;
};

}  // namespace

FileVerifier::FileVerifier(FileChecks& checks, ConsoleStyle& console, ClockSource& clockSource)
    : checks_(checks), spinner_(console, clockSource), announcer_(console) {}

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
  SpinnerProgress progress(spinner_);
  findings_ = checks_.Checked(index, progress);
  const FileOutcome outcome = announcer_.Announce(checks_.PathAt(index), findings_, report);
  if (outcome != FileOutcome::ReportWriteFailed) checks_.Release(index);
  return outcome;
}
