#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discovery/file_finder.h"
#include "discovery/given_paths.h"
#include "history/check_history.h"
#include "history/history_keeper.h"
#include "log/file_outcome.h"
#include "log/result_record.h"
#include "log/run_log.h"
#include "run/run_services.h"
#include "support/elapsed_clock.h"

class AudioDecoder;
class ClockSource;
class BadFilesReport;
class ConsoleStyle;
class FileSystem;
class FileChecks;
class MenuStore;
class Scheduling;
class Shell;
struct CommandLine;

// The program from start to exit status: takes the target, lists the files,
// checks each one, and sums up.
class RunDriver {
 public:
  // Every file found was checked and is intact, every folder was read
  // (also --help and --version).
  static constexpr int kExitOk = 0;
  // The run reached its end and found bad files, folders it could not read
  // or paths that do not exist.
  static constexpr int kExitProblemsFound = 1;
  // Nothing was checked: no .wv file found, the target is a system folder,
  // or the command line holds an unknown option or a value refused.
  static constexpr int kExitNothingChecked = 2;
  // No path given exists, or the report could not be created or written
  // (also a folder-menu request that could not be done): 3 on Linux, where
  // 911 would read as 143, a SIGTERM's status; 911 on Windows
  // (run_driver_posix.cc, run_driver_win32.cc).
  static const int kExitAborted;

  explicit RunDriver(const RunServices& services)
      : fileSystem_(services.fileSystem),
        shell_(services.shell),
        console_(services.console),
        decoder_(services.decoder),
        clockSource_(services.clockSource),
        runClock_(services.clockSource),
        scheduling_(services.scheduling),
        menuStore_(services.menuStore),
        makeDecoder_(services.makeDecoder),
        countProcessors_(services.countProcessors),
        jobsSetting_(services.jobsSetting),
        openFileLimit_(services.openFileLimit),
        progressRequested_(services.progressRequested) {}

  int Run(int argc, char** argv);

 private:
  // `--add-menu` or `--remove-menu`: what was done, on standard output.
  int ChangeMenu(bool add, RunLog& log);
  // The run that checks: its log and its result record set up as the line
  // asks, then the paths listed and their files checked.
  int Check(const CommandLine& line);
  int CheckPaths(const CommandLine& line);
  // The folder menu's selection (URIs) as paths; false, having said why, when
  // it holds anything that is not on this computer, or nothing.
  bool TakeMenuSelection(std::vector<std::string>* paths);
  // Lists the files of every path given; how many paths name something.
  int ListPaths(const std::vector<std::string>& arguments);
  // Lists the files of one path given; false when it names nothing (named
  // as an invalid path).
  bool ListPath(const GivenPath& path, bool last);
  // Searches the folder target; last: no path is given after it.
  void ListFolder(bool last);
  // Opens the history of checks at file (the default place when empty);
  // false, having said why, when it cannot be used.
  bool OpenHistory(const std::string& file);
  void RefuseHistory(const std::string& place, const std::string& reason);
  // The checks of the listed files: on this thread for one job, else side
  // by side.
  std::unique_ptr<FileChecks> StartChecks();
  // Shows every listed file's check in turn; false after a failed report
  // write.
  bool CheckFiles(FileChecks& checks, BadFilesReport& report);
  // Counts a shown file's outcome; whether the run goes on: false when the
  // file's report entry could not be written.
  bool TallyAndGoOn(FileOutcome outcome);
  // The file's result recorded and counted; whether the run goes on.
  bool RecordAndGoOn(const char* path, const FileFindings& findings, const HistoryNote* history, FileOutcome outcome);
  void NoteReportMoved(const BadFilesReport& report);
  RunTotals Totals() const;
  // Answers a request for the run's progress, if one came: file index is
  // under way, decoded of its total frames.
  void CountQuick(bool opened, const FileFindings& findings);
  void AnswerProgressRequest(int index, uint64_t decoded, uint64_t total);
  // Whether the run's time limit is reached.
  bool TimeIsUp();
  // Tells the result record how the run stands, for an interruption.
  void Stand();
  // The end of every run that is not aborted by a failed report write.
  int End(int exitStatus);

  FileSystem& fileSystem_;
  Shell& shell_;
  ConsoleStyle& console_;
  AudioDecoder& decoder_;
  ClockSource& clockSource_;
  ElapsedClock runClock_;
  Scheduling& scheduling_;
  MenuStore& menuStore_;
  std::function<std::unique_ptr<AudioDecoder>()> makeDecoder_;
  int (*countProcessors_)();
  const char* jobsSetting_;
  int (*openFileLimit_)();
  bool (*progressRequested_)();
  // What the checking run shows and records through, set up by Check.
  ConsoleStyle* shown_ = nullptr;  // the console, or a muted one when standard output carries JSON
  RunLog* log_ = nullptr;
  ResultRecord* record_ = nullptr;
  BadFilesReport* report_ = nullptr;  // while it is open
  bool quiet_ = false;
  bool quick_ = false;  // blocks' checksums where files carry them, not a decode
  std::string reportPath_;  // the report left at the end, if any
  int checkedCount_ = 0;
  int jobs_ = 1;
  Target target_;
  FileFinder finder_{fileSystem_};
  std::vector<const char*> paths_;  // the finder's, as the checks take them
  bool several_ = false;  // more than one path given: one run, its report in the temporary folder
  std::vector<std::string> invalidPaths_;  // as typed, in the order given
  std::vector<Target> notWavpack_;         // files given by name that bear no .wv name
  std::vector<Target> passedOver_;         // those of them not checked with a pair
  bool reportMoveShown_ = false;
  int badCount_ = 0;
  int withoutCorrectionCount_ = 0;  // hybrid files that passed without their correction file
  int newlyDamagedCount_ = 0;
  // The title shows the progress at most this often: a title a second is
  // all a person reads, and each one costs the terminal a redraw.
  static constexpr uint64_t kTitleStepMs = 1000;
  bool titleFollows_ = false;  // the window's title carries the progress
  int64_t lastTitleMs_ = -1;   // when it last changed; -1: not yet
  int quickCount_ = 0;          // checked by their blocks' checksums
  int decodedInFullCount_ = 0;  // with --quick, decoded: no block checksums
  std::unique_ptr<CheckHistory> history_;  // with --history only
  std::unique_ptr<HistoryKeeper> keeper_;
  bool historyWriteFailed_ = false;
  uint64_t maxDurationMs_ = 0;  // no file is started after this much of the run; 0: no limit
  int stoppedAt_ = -1;
  std::vector<uint64_t> sizes_;  // of the files to check, read at the first request for the progress          // the files shown before the time limit stopped the run; -1: not stopped
};
