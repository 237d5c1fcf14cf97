/*
 * Takes one file through open, check and verdict, with findings_ carrying the results from each
 * step to the next. Open comes first; its result decides whether Verify or ReportOpenFailure
 * follows. During the check, an adapter turns progress callbacks into spinner calls.
 */
#include "run/file_verifier.h"

#include "check/check_progress.h"

namespace {

// The spinner follows the check from the same thread, one step before every
// decode call.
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

FileVerifier::FileVerifier(AudioDecoder& decoder, ConsoleStyle& console, ClockSource& clockSource)
    : check_(decoder), spinner_(console, clockSource), announcer_(console) {}

bool FileVerifier::Open(const char* path) { return check_.Open(path, &findings_); }

FileOutcome FileVerifier::ReportOpenFailure(const char* path, BadFilesReport& report) {
  return announcer_.AnnounceOpenFailure(path, findings_, report);
}

FileOutcome FileVerifier::Verify(const char* path, BadFilesReport& report) {
  SpinnerProgress progress(spinner_);
  check_.Check(&findings_, progress);
  // Runs after the check, since it reads the findings the check filled in.
  const FileOutcome outcome = announcer_.Announce(path, findings_, report);
  // On ReportWriteFailed the file is still open on return, so closing it falls to the caller.
  if (outcome != FileOutcome::ReportWriteFailed) check_.Close();
  return outcome;
}
