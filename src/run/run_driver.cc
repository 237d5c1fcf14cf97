#include "run/run_driver.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

#include "check/check_pool.h"
#include "check/inline_checks.h"
#include "check/job_count.h"
#include "desktop/explorer_menu_installer.h"
#include "desktop/menu_store.h"
#include "history/nightly_order.h"
#include "history/passed_over.h"
#include "history/sqlite_history.h"
#include "discovery/path_checks.h"
#include "log/bad_files_report.h"
#include "log/console_style.h"
#include "log/file_verifier.h"
#include "log/json_lines.h"
#include "log/muted_console.h"
#include "log/note_console.h"
#include "log/report_reasons.h"
#include "platform/file_system.h"
#include "platform/history_place.h"
#include "platform/path_style.h"
#include "platform/interruption.h"
#include "platform/scheduling.h"
#include "run/command_line.h"
#include "log/shown_text.h"
#include "run/menu_selection.h"

int RunDriver::Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  RunLog answers(console_, /*quiet=*/false);
  // A mistyped option, or a value that is none, is refused before anything
  // is written: no banner, no report, no menu entry, nothing on standard
  // output.
  if (line.request == CommandLine::Request::Refused) {
    answers.Refusal(line.refusal);
    return kExitNothingChecked;
  }
  // Help and the version are answered at once: no banner, no menu entry
  // written, nothing waits.
  if (line.request == CommandLine::Request::Help || line.request == CommandLine::Request::Version) {
    answers.Answer(line.request == CommandLine::Request::Help ? UsageText(kExitAborted)
                                                             : VersionText(decoder_.LibraryVersion()));
    return kExitOk;
  }

  // Passing over what checked out lately needs to know what did.
  if (line.olderThanSeconds != 0 && !line.history) {
    answers.Refusal("sonaudit: --older-than needs --history, which knows when each file last checked out\n");
    return kExitNothingChecked;
  }
  if (line.request == CommandLine::Request::RemoveMenu || line.request == CommandLine::Request::AddMenu)
    return ChangeMenu(line.request == CommandLine::Request::AddMenu, answers);
  return Check(line);
}

// With --json standard output carries the result alone: the log goes to a
// muted console, which has no window, colour, alarm, prompt or person at it
// (and so no menu entry and no report opened on a desktop); standard error
// still reaches the real one, and takes what the log says that is no result
// (why the run aborted, a setting ignored) as plain text.
int RunDriver::Check(const CommandLine& line) {
  MutedConsole muted(&console_.Device());
  ConsoleStyle mutedStyle(muted);
  NoteConsole notes(console_.Device());
  ConsoleStyle notesStyle(notes);
  shown_ = line.json ? &mutedStyle : &console_;
  quiet_ = line.quiet && !line.json;
  quick_ = line.quick;
  RunLog log(*shown_, quiet_, line.json ? &notesStyle : nullptr);
  log_ = &log;
  JsonLines json(console_, runClock_);
  ResultRecord noRecord;
  record_ = line.json ? &json : &noRecord;
  const int status = CheckPaths(line);
  shown_ = nullptr;
  log_ = nullptr;
  record_ = nullptr;
  report_ = nullptr;
  return status;
}

int RunDriver::CheckPaths(const CommandLine& line) {
  shown_->PrepareWindow();
  // Only a person asks for the menu: a run at the terminal or console (the
  // menu's own entries start the program in one). A script, cron or a run
  // over SSH leaves the home as it was, and so does every start once the
  // user has taken the menu away.
  if (shown_->Interactive() && !menuStore_.MenuRefused())
    ExplorerMenuInstaller::Install(menuStore_);
  scheduling_.LowerPriority();
  runClock_.Restart();  // the scan time counts from here
  shown_->DetectPlatform();
  if (!quiet_) shown_->PrintBanner(decoder_.LibraryVersion());
  // --jobs outranks SONAUDIT_JOBS, which is then not read at all.
  bool settingIgnored = false;
  jobs_ = line.jobs != 0 ? line.jobs : WantedJobs(jobsSetting_, countProcessors_, &settingIgnored);
  if (settingIgnored) log_->JobsSettingIgnored(jobsSetting_);
  // Before any search or check: a history that cannot be used ends the run
  // with nothing read or written.
  record_->Start({ProgramVersion(), decoder_.LibraryVersion(), jobs_, line.paths});
  if (line.history && !OpenHistory(line.historyFile)) return End(kExitAborted);
  std::vector<std::string> paths = line.paths;
  if (line.fromMenu && !TakeMenuSelection(&paths)) return End(kExitNothingChecked);

  if (ListPaths(paths) == 0) {
    log_->NoPathExists();
    return End(kExitAborted);
  }
  if (finder_.Count() == 0 && finder_.UnreadableFolders().empty() && invalidPaths_.empty())
    return End(kExitNothingChecked);
  paths_ = finder_.Paths();
  if (line.olderThanSeconds != 0) {
    int passedOver = 0;
    paths_ = WithoutRecentlyPassed(paths_, *history_, static_cast<int64_t>(std::time(nullptr)), line.olderThanSeconds,
                                   &passedOver);
    log_->PassedOver(passedOver, line.olderThan);
  }
  maxDurationMs_ = line.maxDurationSeconds * 1000;
  // A budget with a history spends itself where a check is most due.
  if (maxDurationMs_ != 0 && history_) paths_ = NightlyOrder(paths_, *history_);

  BadFilesReport report(fileSystem_);
  // A folder's report lies beside its files; a single file's, or that of
  // several paths, in the temporary folder.
  bool isFolder = false;
  const bool inFolder = !several_ && fileSystem_.ReadAttributes(target_.path.c_str(), &isFolder) && isFolder;
  if (!report.Open(inFolder ? target_.path.c_str() : nullptr)) {
    log_->ReportRefused(report.Refusals());
    return End(kExitAborted);
  }
  report_ = &report;
  std::unique_ptr<FileChecks> checks = StartChecks();
  const bool pathsReported = log_->ReportPathsNotRead(report, invalidPaths_, finder_.UnreadableFolders());
  NoteReportMoved(report);
  Stand();
  if (!pathsReported || !CheckFiles(*checks, report)) {
    // The partial report stays on disk as written, unless it holds no
    // entry; no summary. The file's reasons are on the console already.
    if (historyWriteFailed_)
      log_->HistoryWriteFailed(keeper_->Place(), keeper_->Failure());
    else
      log_->ReportWriteFailed(report.Path(), report.WriteFailure());
    // The abort comes at once: a check stuck in a read that hangs is not
    // waited for.
    FileChecks::Abandon(std::move(checks));
    report.Close();
    if (report.HoldsEntry())
      reportPath_ = report.Path();
    else
      report.Remove();
    return End(kExitAborted);
  }
  report.Close();
  if (stoppedAt_ >= 0) log_->StoppedAtTimeLimit(stoppedAt_, static_cast<int>(paths_.size()) - stoppedAt_);
  const RunTotals totals = Totals();
  log_->Summary(totals);
  if (totals.Clean()) {
    report.Remove();
  } else {
    report.Show(shell_, *shown_);
    reportPath_ = report.Path();
  }
  // From the run's totals, not from what was printed: 0 only when every
  // file found was checked and passed, every folder was read and every path
  // given named something.
  return End(totals.Clean() ? kExitOk : kExitProblemsFound);
}

RunTotals RunDriver::Totals() const {
  RunTotals totals;
  totals.files = static_cast<int>(paths_.size());
  totals.bad = badCount_;
  totals.foldersUnread = static_cast<int>(finder_.UnreadableFolders().size());
  totals.invalidPaths = static_cast<int>(invalidPaths_.size());
  totals.withoutCorrectionFile = withoutCorrectionCount_;
  totals.newlyDamaged = newlyDamagedCount_;
  totals.quick = quickCount_;
  totals.decodedWithoutBlockChecksums = decodedInFullCount_;
  totals.passedOver = static_cast<int>(passedOver_.size());
  totals.checked = checkedCount_;
  return totals;
}

int RunDriver::ChangeMenu(bool add, RunLog& log) {
  std::string text;
  const bool done = add ? ExplorerMenuInstaller::Add(menuStore_, &text) : ExplorerMenuInstaller::Remove(menuStore_, &text);
  log.Answer(text);
  return done ? kExitOk : kExitAborted;
}

bool RunDriver::TakeMenuSelection(std::vector<std::string>* paths) {
  const MenuSelection selection = ReadMenuSelection(*paths);
  if (selection.refused.empty() && !selection.paths.empty()) {
    *paths = selection.paths;
    return true;
  }
  log_->MenuSelectionRefused(selection.refused);
  return false;
}

// Every path is listed in the order given, into one list: one numbering,
// one summary, one report. A file reached by two paths is listed once.
int RunDriver::ListPaths(const std::vector<std::string>& arguments) {
  const std::vector<GivenPath> given = GivenPathsOf(fileSystem_, arguments);
  several_ = given.size() > 1;
  int named = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    if (ListPath(given[i], i + 1 == given.size())) ++named;
    Stand();
  }
  passedOver_ = FilesToPassOver(notWavpack_, finder_.Paths());
  for (const Target& file : passedOver_) {
    log_->NotAWavpackFile(file.given);
    record_->Skipped(file.given, SkipKind::NotWavpack);
  }
  if (several_) {
    finder_.DropRepeatedFiles();
    if (finder_.Count() != 0) log_->CheckingFiles(finder_.Count());
  }
  return named;
}

bool RunDriver::ListPath(const GivenPath& path, bool last) {
  Target target;
  const bool targetTaken = TakeTarget(fileSystem_, path, &target);
  if (targetTaken) target_ = target;
  bool isFolder = false;
  if (targetTaken && fileSystem_.ReadAttributes(target.path.c_str(), &isFolder) && isFolder) {
    ListFolder(last);
    return true;
  }
  if (targetTaken && FileExists(fileSystem_, target.path.c_str())) {
    if (!HasWavpackName(target.path)) {
      notWavpack_.push_back(target);
      return true;
    }
    if (!several_) log_->CheckingFile();
    finder_.AddFile(target.path.c_str());
    return true;
  }
  log_->InvalidPath(path.text);
  record_->NotRead(EntryOfInvalidPath(path.text));
  invalidPaths_.push_back(path.text);
  return false;
}

void RunDriver::ListFolder(bool last) {
  const char* target = target_.path.c_str();
  log_->SearchBegins(PathOrRoot(target_.given), fileSystem_.IsDriveRoot(target_.given.c_str()));
  // The target is refused on the same grounds as a folder met in the search,
  // so /proc given by name is no more searched than /proc met below "/".
  if (IsSystemPath(fileSystem_, target)) {
    log_->SystemPathSkipped(PathOrRoot(target_.given));
    record_->Skipped(PathOrRoot(target_.given), SkipKind::SystemFolder);
    return;
  }
  const int countBefore = finder_.Count();
  const size_t unreadBefore = finder_.UnreadableFolders().size();
  const size_t repeatedBefore = finder_.RepeatedFolders().size();
  const size_t aboveBefore = finder_.LinksAboveTop().size();
  finder_.Search(SortOrder::ByPath, /*uppercase=*/false, target, "*.wv");
  const int found = finder_.Count() - countBefore;
  const bool everyFolderRead = finder_.UnreadableFolders().size() == unreadBefore;
  const bool runEnds = last && finder_.Count() == 0 && finder_.UnreadableFolders().empty() && invalidPaths_.empty();
  log_->SearchEnded(PathOrRoot(target_.given), found, runEnds);
  // The report of an earlier run speaks of files no longer there (an
  // emptied folder, a drive no longer mounted at its mount point).
  if (found == 0 && !several_ && everyFolderRead) BadFilesReport::RemoveEarlier(fileSystem_, target);
  const std::vector<std::string>& repeated = finder_.RepeatedFolders();
  for (size_t i = repeatedBefore; i < repeated.size(); ++i) {
    log_->FolderRepeated(repeated[i]);
    record_->Skipped(PathOrRoot(repeated[i]), SkipKind::AlreadySearched);
  }
  const std::vector<std::string>& above = finder_.LinksAboveTop();
  for (size_t i = aboveBefore; i < above.size(); ++i) {
    log_->LinkAboveSearchSkipped(above[i]);
    record_->Skipped(PathOrRoot(above[i]), SkipKind::LinkAboveSearch);
  }
  const std::vector<UnreadableFolder>& unread = finder_.UnreadableFolders();
  for (size_t i = unreadBefore; i < unread.size(); ++i) {
    log_->FolderUnread(unread[i]);
    record_->NotRead(EntryOfUnreadFolder(unread[i]));
  }
}

// With --json standard output holds the result alone: the reason goes to
// standard error too, where a script finds it.
void RunDriver::RefuseHistory(const std::string& place, const std::string& reason) {
  log_->HistoryRefused(place, reason);
  if (shown_ != &console_)
    console_.PrintError("sonaudit: couldn't use the history '" + ShownText(place.c_str()) + "' (\"" + reason + "\")\n");
}

bool RunDriver::OpenHistory(const std::string& file) {
  std::string place;
  if (file.empty()) {
    const std::string folder = DefaultHistoryFolder();
    if (folder.empty()) {
      RefuseHistory("history.sqlite", "no folder for it: HOME is not set; give --history=FILE");
      return false;
    }
    place = folder + kPathSeparator + "history.sqlite";
  } else if (!fileSystem_.FullPath(file.c_str(), &place)) {
    place = file;
  }
  std::string refusal;
  std::unique_ptr<SqliteHistory> history = SqliteHistory::Open(place, &refusal);
  if (!history) {
    RefuseHistory(place, refusal);
    return false;
  }
  history_ = std::move(history);
  keeper_.reset(new HistoryKeeper(*history_));
  return true;
}

bool RunDriver::TallyAndGoOn(FileOutcome outcome) {
  if (outcome == FileOutcome::HistoryWriteFailed) historyWriteFailed_ = true;
  if (outcome == FileOutcome::Failed) ++badCount_;
  if (outcome == FileOutcome::PassedWithoutCorrectionFile) ++withoutCorrectionCount_;
  return outcome != FileOutcome::ReportWriteFailed && outcome != FileOutcome::HistoryWriteFailed;
}

// One file at a time needs no thread beside this one: a run of one job is
// the run of a single core, call for call. More jobs check side by side;
// where the system starts no thread, on this one.
std::unique_ptr<FileChecks> RunDriver::StartChecks() {
  const int jobs = JobsToStart(jobs_, static_cast<int>(paths_.size()), openFileLimit_);
  // The jobs that files leave idle (fewer files than jobs, the last files
  // of a run) go to the files' own decoding.
  if (jobs > 1 && makeDecoder_) {
    std::unique_ptr<CheckPool> pool(new CheckPool(paths_, jobs, jobs_, makeDecoder_, scheduling_, quick_));
    if (pool->Threads() != 0) return std::unique_ptr<FileChecks>(pool.release());
  }
  return std::unique_ptr<FileChecks>(new InlineChecks(paths_, decoder_, jobs_, quick_));
}

// The log and the report are those of a run on one thread whatever the jobs:
// each file is shown in the search's order once it has opened, its verdict
// once its check has ended, its entry committed then. Side by side, checks go
// on ahead of the file shown; after a failed report write none goes on.
bool RunDriver::CheckFiles(FileChecks& checks, BadFilesReport& report) {
  FileVerifier verifier(checks, *shown_, clockSource_, quiet_);
  verifier.KeepHistory(keeper_.get());
  const int count = static_cast<int>(paths_.size());
  int current = 0;
  // The title follows the run at a console a person watches; a log to a
  // file, a pipe or --json's standard output has no window.
  titleFollows_ = shown_ == &console_ && console_.OutputInteractive();
  if (progressRequested_ != nullptr || titleFollows_)
    verifier.FollowChecks([this, &current](uint64_t decoded, uint64_t total) {
      AnswerProgressRequest(current, decoded, total);
    });
  int shown = count;
  for (int i = 0; i < shown; ++i) {
    current = i;
    AnswerProgressRequest(i, 0, 0);
    // At the time limit no file is begun; those under way are shown.
    if (stoppedAt_ < 0 && TimeIsUp()) {
      shown = std::max(i, checks.StopStarting());
      stoppedAt_ = shown;
      if (i == shown) break;
    }
    const char* path = paths_[static_cast<size_t>(i)];
    log_->FolderHeader(path);
    // The file is opened before its line is printed: the name's colour
    // tells files from WavPack 1 to 3 apart.
    const bool opened = verifier.Open(i);
    log_->FileLine(i, count, path, opened && verifier.FormatVersion() < 4);
    const FileOutcome outcome = opened ? verifier.Verify(i, report) : verifier.ReportOpenFailure(i, report);
    if (outcome == FileOutcome::HistoryWriteFailed) return TallyAndGoOn(outcome);
    ++checkedCount_;
    CountQuick(opened, verifier.Findings());
    if (outcome == FileOutcome::Failed && verifier.LastHistoryState() == HistoryState::NewlyDamaged)
      ++newlyDamagedCount_;
    NoteReportMoved(report);
    if (!RecordAndGoOn(path, verifier.Findings(), verifier.LastHistory(), outcome)) return false;
  }
  // The window stays open at the prompt: its title shows where the run ended.
  lastTitleMs_ = -1;
  AnswerProgressRequest(shown, 0, 0);
  return true;
}

// With --quick, a file that opened was checked by its blocks' checksums or,
// carrying none, decoded: each kind is counted for the summary.
void RunDriver::CountQuick(bool opened, const FileFindings& findings) {
  if (!quick_ || !opened) return;
  if (findings.quick)
    ++quickCount_;
  else
    ++decodedInFullCount_;
}

void RunDriver::AnswerProgressRequest(int index, uint64_t decoded, uint64_t total) {
  const bool requested = progressRequested_ != nullptr && progressRequested_();
  const uint64_t elapsedMs = runClock_.ElapsedMs();
  const bool titleDue = titleFollows_ && (lastTitleMs_ < 0 || elapsedMs - lastTitleMs_ >= kTitleStepMs);
  if (!requested && !titleDue) return;
  if (sizes_.empty())
    for (const char* path : paths_) sizes_.push_back(ReadFileStamp(path).size);
  RunProgress progress;
  progress.filesDone = index;
  progress.files = static_cast<int>(paths_.size());
  for (size_t i = 0; i < sizes_.size(); ++i) {
    progress.bytes += sizes_[i];
    if (static_cast<int>(i) < index) progress.bytesDone += sizes_[i];
  }
  // Of the file under way, the share of its frames decoded.
  if (total != 0 && static_cast<size_t>(index) < sizes_.size())
    progress.bytesDone += static_cast<uint64_t>(static_cast<double>(sizes_[static_cast<size_t>(index)]) *
                                                static_cast<double>(std::min(decoded, total)) / static_cast<double>(total));
  progress.elapsedMs = elapsedMs;
  progress.leftMs = TimeLeftMs(progress.bytesDone, progress.bytes, progress.elapsedMs, maxDurationMs_);
  if (titleDue) {
    lastTitleMs_ = static_cast<int64_t>(elapsedMs);
    log_->ShowProgressTitle(progress);
  }
  if (!requested) return;
  // With --json the answer is a line of the result on standard output.
  if (shown_ != &console_)
    record_->Progress(progress);
  else
    log_->ProgressAnswer(progress);
}

bool RunDriver::TimeIsUp() { return maxDurationMs_ != 0 && runClock_.ElapsedMs() >= maxDurationMs_; }

// The file's line and the summary an interruption would write agree: an
// interruption waits for both.
bool RunDriver::RecordAndGoOn(const char* path, const FileFindings& findings, const HistoryNote* history,
                              FileOutcome outcome) {
  InterruptionHold hold;
  record_->File(path, findings, history);
  const bool goOn = TallyAndGoOn(outcome);
  Stand();
  return goOn;
}

// The report an interruption leaves is the one that holds an entry: an
// empty one is removed.
void RunDriver::Stand() {
  const bool reportKept = report_ != nullptr && report_->HoldsEntry();
  record_->Standing({Totals(), 0, reportKept ? report_->Path() : std::string(), 0});
}

// Said once, after the entry that moved the report: the summary's "Report:"
// line then names where it went.
void RunDriver::NoteReportMoved(const BadFilesReport& report) {
  if (reportMoveShown_ || report.MovedFrom().empty()) return;
  reportMoveShown_ = true;
  log_->ReportMoved(report.MovedFrom(), report.MoveReason(), report.Path());
}

int RunDriver::End(int exitStatus) {
  const uint32_t elapsedMs = runClock_.ElapsedMs();
  record_->End({Totals(), exitStatus, reportPath_, elapsedMs / 1000.0});
  log_->End(elapsedMs);
  return exitStatus;
}
