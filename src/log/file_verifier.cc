#include "log/file_verifier.h"

#include "check/check_progress.h"
#include "log/report_reasons.h"

namespace {

// The spinner follows a check: a step before every decode call on this
// thread, or each time a check on another thread is looked at.
// A quiet run has no file line to turn it on.
class SpinnerProgress : public CheckProgress {
 public:
  SpinnerProgress(ProgressSpinner& spinner, bool shown, const std::function<void(uint64_t, uint64_t)>& follower)
      : spinner_(spinner), shown_(shown), follower_(follower) {}
  void Started(uint64_t totalFrames) override {
    totalFrames_ = totalFrames;
    if (shown_) spinner_.Reset(totalFrames);
  }
  bool Reached(uint64_t decodedFrames) override {
    if (shown_) spinner_.Draw(decodedFrames);
    if (follower_) follower_(decodedFrames, totalFrames_);
    return true;
  }
  void Ended() override {
    if (shown_) spinner_.Erase();
  }

 private:
  ProgressSpinner& spinner_;
  const bool shown_;
  const std::function<void(uint64_t, uint64_t)>& follower_;
  uint64_t totalFrames_ = 0;
};

}  // namespace

FileVerifier::FileVerifier(FileChecks& checks, ConsoleStyle& console, ClockSource& clockSource, bool quiet)
    : checks_(checks), spinner_(console, clockSource), announcer_(console, quiet), quiet_(quiet) {}

bool FileVerifier::Open(int index) {
  findings_ = checks_.Opened(index);
  return findings_.opened;
}

bool FileVerifier::Record(int index, const std::vector<Reason>& reasons, bool passed, std::vector<Reason>* later) {
  note_ = HistoryNote();
  if (keeper_ == nullptr) return true;
  std::string lines;
  for (const Reason& reason : reasons)
    for (const ReasonLine& line : reason.lines) lines += line.Text() + "\n";
  // The digest of audio decoded to its end, so that a later check tells
  // rewritten tags from changed audio.
  const bool decodedWhole = findings_.opened && !findings_.DiskFaulted() && findings_.ChannelsUsable() &&
                            (!findings_.countKnown || findings_.decodedFrames == findings_.totalFrames);
  // Only a file that carries a sum has its audio's digest computed; the
  // line's zeros then stand for none.
  const std::string digest = findings_.dataLine + 6;
  const bool computed = digest.find_first_not_of('0') != std::string::npos;
  const std::string audioMd5 = decodedWhole && computed ? digest : std::string();
  if (!keeper_->Keep(checks_.PathAt(index), passed, lines, audioMd5, &note_, findings_.quick)) return false;
  if (!note_.line.empty()) later->push_back(HistoryReason(note_.line));
  return true;
}

FileOutcome FileVerifier::ReportOpenFailure(int index, BadFilesReport& report) {
  std::vector<Reason> later;
  if (!Record(index, {ReasonOfOpenFailure(findings_)}, false, &later)) return FileOutcome::HistoryWriteFailed;
  const FileOutcome outcome = announcer_.AnnounceOpenFailure(checks_.PathAt(index), findings_, report, later);
  if (outcome != FileOutcome::ReportWriteFailed) checks_.Release(index);
  return outcome;
}

FileOutcome FileVerifier::Verify(int index, BadFilesReport& report) {
  SpinnerProgress progress(spinner_, !quiet_, follower_);
  findings_ = checks_.Checked(index, progress);
  std::vector<Reason> later;
  const bool bad = findings_.Bad();
  if (!Record(index, bad ? ReasonsOfCheck(findings_) : std::vector<Reason>(), !bad, &later))
    return FileOutcome::HistoryWriteFailed;
  const FileOutcome outcome = announcer_.Announce(checks_.PathAt(index), findings_, report, later);
  if (outcome != FileOutcome::ReportWriteFailed) checks_.Release(index);
  return outcome;
}
