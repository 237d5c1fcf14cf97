#include "run/run_driver.h"

#include <cstring>
#include <memory>
#include <utility>

#include "check/check_pool.h"
#include "check/inline_checks.h"
#include "desktop/explorer_menu_installer.h"
#include "desktop/menu_store.h"
#include "discovery/path_checks.h"
#include "discovery/wildcard_paths.h"
#include "log/bad_files_report.h"
#include "log/console_style.h"
#include "log/shown_text.h"
#include "log/verdict_announcer.h"
#include "platform/arguments.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/scheduling.h"
#include "platform/text.h"
#include "run/command_line.h"
#include "run/file_verifier.h"
#include "run/menu_selection.h"
#include "support/number_text.h"

int RunDriver::Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  // A mistyped option is refused before anything is written: no banner, no
  // report, no menu entry.
  if (line.request == CommandLine::Request::Refused) {
    console_.PrintError(RefusalText(line.unknownOption));
    return kExitNothingChecked;
  }
  // Help and the version are answered at once: no banner, no menu entry
  // written, nothing waits.
  if (line.request == CommandLine::Request::Help || line.request == CommandLine::Request::Version) {
    const std::string text =
        line.request == CommandLine::Request::Help ? UsageText(kExitAborted) : VersionText(decoder_.LibraryVersion());
    console_.Print("%s", text.c_str());
    console_.Flush();
    return kExitOk;
  }

  if (line.request == CommandLine::Request::RemoveMenu || line.request == CommandLine::Request::AddMenu)
    return ChangeMenu(line.request == CommandLine::Request::AddMenu);

  console_.PrepareWindow();
  // Only a person asks for the menu: a run at the terminal or console (the
  // menu's own entries start the program in one). A script, cron or a run
  // over SSH leaves the home as it was, and so does every start once the
  // user has taken the menu away.
  if (console_.Interactive() && !menuStore_.MenuRefused())
    ExplorerMenuInstaller::Install(menuStore_);
  scheduling_.LowerPriority();
  runClock_.Restart();  // the scan time counts from here
  console_.DetectPlatform();
  console_.PrintBanner(decoder_.LibraryVersion());
  jobs_ = WantedJobs();
  std::vector<std::string> paths = line.paths;
  if (line.fromMenu && !TakeMenuSelection(&paths)) return End(kExitNothingChecked);

  if (ListPaths(paths) == 0) return End(kExitAborted);
  if (finder_.Count() == 0 && finder_.UnreadableFolders().empty() && invalidPaths_.empty())
    return End(kExitNothingChecked);

  BadFilesReport report(fileSystem_);
  // A folder's report lies beside its files; a single file's, or that of
  // several paths, in the temporary folder.
  bool isFolder = false;
  const bool inFolder = !several_ && fileSystem_.ReadAttributes(target_.c_str(), &isFolder) && isFolder;
  if (!report.Open(inFolder ? target_.c_str() : nullptr)) {
    PrintReportRefusals(report);
    return End(kExitAborted);
  }
  std::unique_ptr<FileChecks> checks = StartChecks();
  if (!ReportPathsNotRead(report) || !CheckFiles(*checks, report)) {
    // The partial report stays on disk as written, unless it holds no
    // entry; no summary. The file's reasons are on the console already.
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("\nError writing to '%s' (\"%s\")\n... aborting.\n", ShownText(report.Path()).c_str(),
                   report.WriteFailure().c_str());
    // The abort comes at once: a check stuck in a read that hangs is not
    // waited for.
    FileChecks::Abandon(std::move(checks));
    report.Close();
    if (!report.HoldsEntry()) report.Remove();
    return End(kExitAborted);
  }
  report.Close();
  PrintSummary(report);
  return End(StatusOfCheckedRun());
}

// Each place the report could not be created, with the system's reason.
void RunDriver::PrintReportRefusals(const BadFilesReport& report) {
  console_.SetColour(ConsoleStyle::kLightRed);
  const char* joint = "Couldn't open";
  for (const BadFilesReport::Refusal& refusal : report.Refusals()) {
    if (refusal.path.empty())
      console_.Print("%s a report in the temporary folder (\"%s\")", joint, refusal.reason.c_str());
    else
      console_.Print("%s '%s' (\"%s\")", joint, ShownText(refusal.path.c_str()).c_str(), refusal.reason.c_str());
    joint = "\n nor";
  }
  console_.Print(" - aborting\n");
}

// From the run's totals, not from what was printed: 0 only when every file
// found was checked and passed, every folder was read and every path given
// named something.
int RunDriver::StatusOfCheckedRun() const {
  const bool clean = badCount_ == 0 && finder_.UnreadableFolders().empty() && invalidPaths_.empty();
  return clean ? kExitOk : kExitProblemsFound;
}

int RunDriver::ChangeMenu(bool add) {
  std::string text;
  const bool done = add ? ExplorerMenuInstaller::Add(menuStore_, &text) : ExplorerMenuInstaller::Remove(menuStore_, &text);
  console_.Print("%s", text.c_str());
  console_.Flush();
  return done ? kExitOk : kExitAborted;
}

bool RunDriver::TakeMenuSelection(std::vector<std::string>* paths) {
  const MenuSelection selection = ReadMenuSelection(*paths);
  if (selection.refused.empty() && !selection.paths.empty()) {
    *paths = selection.paths;
    return true;
  }
  // What is not on this computer (the trash, a network place) is never
  // taken for a relative path; nothing is checked.
  console_.SetColour(ConsoleStyle::kDarkYellow);
  std::string named;
  for (const std::string& item : selection.refused)
    if (!item.empty()) named += "   " + ShownText(item.c_str()) + "\n";
  if (named.empty())
    console_.Print(" Sonaudit got no folder or file on this computer to check.\n");
  else
    console_.Print(" Sonaudit can only check folders and files on this computer, not:\n%s", named.c_str());
  console_.SetColour(ConsoleStyle::kGrey);
  return false;
}

// Every path is listed in the order given, into one list: one numbering,
// one summary, one report. A file reached by two paths is listed once.
int RunDriver::ListPaths(const std::vector<std::string>& arguments) {
  const std::vector<GivenPath> given = GivenPaths(arguments);
  several_ = given.size() > 1;
  int named = 0;
  for (size_t i = 0; i < given.size(); ++i) {
    if (ListPath(given[i], i + 1 == given.size())) ++named;
  }
  if (several_) {
    finder_.DropRepeatedFiles();
    const int count = finder_.Count();
    if (count != 0) {
      BackToGrey();
      console_.Print(" Checking %i file%s:\n", count, count == 1 ? "" : "s");
    }
  }
  return named;
}

// The arguments, or the current folder without one. Where no shell expands
// '*' and '?' (Windows), a pattern stands for every name it matches; one
// that matches none is kept, to be named as a path that names nothing.
std::vector<RunDriver::GivenPath> RunDriver::GivenPaths(const std::vector<std::string>& arguments) {
  std::vector<GivenPath> given;
  if (arguments.empty()) given.push_back({std::string(), true, false});
  for (const std::string& argument : arguments) {
    if (!kProgramExpandsWildcards || !HoldsWildcard(argument)) {
      given.push_back({argument, false, false});
      continue;
    }
    // Never cleaned into another path: "D:\*\" is not the drive D:.
    const std::vector<std::string> matches =
        HasWildcard(argument) ? ExpandWildcards(fileSystem_, argument) : std::vector<std::string>();
    if (matches.empty()) given.push_back({argument, false, true});
    for (const std::string& match : matches) given.push_back({match, false, false});
  }
  return given;
}

bool RunDriver::ListPath(const GivenPath& path, bool last) {
  const bool targetTaken = TakeTarget(path);
  bool isFolder = false;
  const char* target = target_.c_str();
  if (targetTaken && fileSystem_.ReadAttributes(target, &isFolder) && isFolder) {
    ListFolder(last);
    return true;
  }
  if (targetTaken && FileExists(fileSystem_, target)) {
    if (!several_) console_.Print(" Checking file:\n");
    finder_.AddFile(target);
    return true;
  }
  // Quoted as typed, not as cleaned: the user finds what they wrote (and
  // nothing when the current folder could not be read).
  SetListingColour(ConsoleStyle::kLightRed);
  console_.Print("Invalid path '%s'\n", ShownText(path.text.c_str()).c_str());
  invalidPaths_.push_back(path.text);
  return false;
}

// The argument, or the current folder without one. A target too long for
// the platform's paths (counted in its own characters; on Windows 32,767,
// what the "\\?\" form that every path is opened through holds) is refused
// rather than cut to another path, and so is an empty one: it names nothing
// (an unset shell variable), and taken as the root it would search the
// whole machine.
bool RunDriver::TakeTarget(const GivenPath& path) {
  if (path.matchesNothing) return false;
  if (!path.currentFolder) {
    if (path.text.empty()) return false;
    target_ = path.text;
  } else if (!fileSystem_.CurrentFolder(&target_)) {
    return false;
  }
  if (PathCharacterCount(target_.c_str()) > kLongestTarget) return false;
  // A lone separator is the top of the current drive, as "cd \" means in
  // cmd ("C:", "\\server\share"); on Linux the root.
  if (target_.size() == 1 && FirstPathSeparator(target_.c_str()) != nullptr) {
    const std::string separator = target_;
    if (!fileSystem_.FullPath(separator.c_str(), &target_)) return false;
  }
  // On Linux the log and the report name files by absolute paths, right
  // wherever the report is read from.
  std::string absolute;
  if (!fileSystem_.AbsoluteTarget(target_.c_str(), &absolute)) return false;
  target_ = absolute;
  NormalizePath(&target_[0]);
  target_.resize(strlen(target_.c_str()));
  // A short name would pass the correction file and the system-folder rule
  // by: every rule reads the long one, and the log shows what was given.
  givenTarget_ = target_;
  target_ = fileSystem_.LongForm(givenTarget_.c_str());
  return true;
}

// The root folder normalises to the empty text; it is shown as the root.
const char* RunDriver::ShownTarget() const {
  static const char kRoot[] = {kPathSeparator, '\0'};
  return givenTarget_.empty() ? kRoot : givenTarget_.c_str();
}

// A coloured line of the listing; the next plain one goes back to grey.
void RunDriver::SetListingColour(int colour) {
  console_.SetColour(colour);
  coloured_ = true;
}

void RunDriver::BackToGrey() {
  if (coloured_) console_.SetColour(ConsoleStyle::kGrey);
  coloured_ = false;
}

void RunDriver::ListFolder(bool last) {
  const char* target = target_.c_str();
  BackToGrey();
  if (fileSystem_.IsDriveRoot(givenTarget_.c_str()))
    console_.Print(" Locating all .wv files on drive %s ", ShownText(ShownTarget()).c_str());
  else
    console_.Print(" Locating all .wv files below '%s': ", ShownText(ShownTarget()).c_str());
  // The target is refused on the same grounds as a folder met in the search,
  // so /proc given by name is no more searched than /proc met below "/".
  if (IsSystemPath(fileSystem_, target)) {
    SetListingColour(ConsoleStyle::kDarkYellow);
    console_.Print("\n .. system path, skipping.\n");
    return;
  }
  const int countBefore = finder_.Count();
  const size_t unreadBefore = finder_.UnreadableFolders().size();
  const size_t repeatedBefore = finder_.RepeatedFolders().size();
  finder_.Search(SortOrder::ByPath, /*uppercase=*/false, target, "*.wv");
  const int found = finder_.Count() - countBefore;
  const bool everyFolderRead = finder_.UnreadableFolders().size() == unreadBefore;
  console_.Print("\n");
  if (found == 0) {
    // "aborting" only where the run ends here with nothing to check; a
    // folder that could not be read may hold the very files that are bad.
    const bool runEnds = last && finder_.Count() == 0 && finder_.UnreadableFolders().empty() && invalidPaths_.empty();
    SetListingColour(ConsoleStyle::kDarkYellow);
    console_.Print(runEnds ? " .. none found, aborting.\n" : " .. none found.\n");
    // The report of an earlier run speaks of files no longer there (an
    // emptied folder, a drive no longer mounted at its mount point).
    if (!several_ && everyFolderRead) BadFilesReport::RemoveEarlier(fileSystem_, target);
  } else {
    console_.Print(" .. %i found.\n", found);
  }
  // A folder passed over as a repeat or a loop is named, so that no folder
  // is left out in silence.
  const std::vector<std::string>& repeated = finder_.RepeatedFolders();
  for (size_t i = repeatedBefore; i < repeated.size(); ++i) {
    SetListingColour(ConsoleStyle::kDarkYellow);
    console_.Print(" .. folder '%s' already searched, skipped.\n", ShownFolder(repeated[i]).c_str());
  }
  const std::vector<UnreadableFolder>& unread = finder_.UnreadableFolders();
  for (size_t i = unreadBefore; i < unread.size(); ++i) {
    SetListingColour(ConsoleStyle::kLightRed);
    console_.Print(" .. couldn't read folder '%s' (\"%s\").\n", ShownFolder(unread[i].path).c_str(),
                   unread[i].message.c_str());
  }
}

// A folder the search met, by its path; the empty path of a search from the
// root is the root.
const char* RunDriver::FolderPath(const std::string& folder) const {
  static const char kRoot[] = {kPathSeparator, '\0'};
  return folder.empty() ? kRoot : folder.c_str();
}

// A folder as the log shows it: escaped, the root as the root.
std::string RunDriver::ShownFolder(const std::string& folder) const { return ShownText(FolderPath(folder)); }

// Each path given that names nothing, then each folder the search could not
// read, gets an entry of its own, before the files' entries, committed as it
// is written.
bool RunDriver::ReportPathsNotRead(BadFilesReport& report) {
  for (const std::string& path : invalidPaths_) {
    if (!report.WritePath(path.c_str()) || !report.Write("# invalid path: nothing by that name.\n") || !report.Flush())
      return false;
  }
  for (const UnreadableFolder& folder : finder_.UnreadableFolders()) {
    if (!report.WritePath(FolderPath(folder.path)) ||
        !report.Write("# couldn't read folder (\"%s\").\n", folder.message.c_str()) || !report.Flush())
      return false;
  }
  return true;
}

namespace {

// SONAUDIT_JOBS as a count of jobs: decimal digits alone, at least 1; 0
// when the text is none. A count beyond any machine's is taken as the most.
int JobsOfSetting(const char* setting) {
  constexpr int kMostJobs = 1024;
  int jobs = 0;
  for (const char* digit = setting; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9') return 0;
    jobs = jobs * 10 + (*digit - '0');
    if (jobs > kMostJobs) jobs = kMostJobs;
  }
  return jobs;
}

}  // namespace

int RunDriver::WantedJobs() {
  // Empty is unset, as an empty NO_COLOR is: "SONAUDIT_JOBS= sonaudit" in a
  // script that clears the setting.
  if (jobsSetting_ != nullptr && jobsSetting_[0] != '\0') {
    const int jobs = JobsOfSetting(jobsSetting_);
    if (jobs != 0) return jobs;
    console_.SetColour(ConsoleStyle::kDarkYellow);
    console_.Print(" .. SONAUDIT_JOBS='%s' is not a positive number; ignored.\n", ShownText(jobsSetting_).c_str());
    console_.SetColour(ConsoleStyle::kGrey);
  }
  return countProcessors_ != nullptr ? countProcessors_() : 1;
}

void RunDriver::PrintFileLine(int index, const char* path, bool oldFormat) {
  console_.SetColour(ConsoleStyle::kWhite);
  console_.Print("% 4i", index + 1);
  console_.SetColour(ConsoleStyle::kGrey);
  console_.Print("/%i:  ", finder_.Count());
  if (oldFormat) console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print("%s  ", ShownText(SharedString::NamePart(SharedString(path)).Text()).c_str());
}

bool RunDriver::TallyAndGoOn(FileOutcome outcome) {
  if (outcome == FileOutcome::Failed) ++badCount_;
  if (outcome == FileOutcome::PassedWithoutCorrectionFile) ++withoutCorrectionCount_;
  return outcome != FileOutcome::ReportWriteFailed;
}

// One file at a time needs no thread beside this one: a run of one job is
// the run of a single core, call for call. More jobs check side by side;
// where the system starts no thread, on this one.
std::unique_ptr<FileChecks> RunDriver::StartChecks() {
  const int jobs = JobsToStart();
  if (jobs > 1 && makeDecoder_) {
    std::unique_ptr<CheckPool> pool(new CheckPool(finder_, jobs, makeDecoder_, scheduling_));
    if (pool->Threads() != 0) return std::unique_ptr<FileChecks>(pool.release());
  }
  return std::unique_ptr<FileChecks>(new InlineChecks(finder_, decoder_));
}

// A check holds up to four descriptors at once: the file, the listing of its
// folder as its correction file is looked for, the correction file, and one
// more on the way to a long path. The run holds some of its own (the
// standard streams, the report, the terminal). Jobs beyond what the limit
// holds would only fail their opens.
int RunDriver::JobsToStart() const {
  constexpr int kDescriptorsPerCheck = 4;
  constexpr int kDescriptorsOfTheRun = 16;
  int jobs = jobs_ < finder_.Count() ? jobs_ : finder_.Count();
  if (openFileLimit_ != nullptr) {
    const int limit = openFileLimit_();
    const int most = limit > kDescriptorsOfTheRun + kDescriptorsPerCheck
                         ? (limit - kDescriptorsOfTheRun) / kDescriptorsPerCheck
                         : 1;
    if (jobs > most) jobs = most;
  }
  return jobs;
}

// The log and the report are those of a run on one thread whatever the jobs:
// each file is shown in the search's order once it has opened, its verdict
// once its check has ended, its entry committed then. Side by side, checks go
// on ahead of the file shown; after a failed report write none goes on.
bool RunDriver::CheckFiles(FileChecks& checks, BadFilesReport& report) {
  FileVerifier verifier(checks, console_, clockSource_);
  const int count = finder_.Count();
  for (int i = 0; i < count; ++i) {
    const char* path = finder_.PathAt(i);
    PrintFolderHeader(path);
    // The file is opened before its line is printed: the name's colour
    // tells files from WavPack 1 to 3 apart.
    const bool opened = verifier.Open(i);
    PrintFileLine(i, path, opened && verifier.FormatVersion() < 4);
    if (!TallyAndGoOn(opened ? verifier.Verify(i, report) : verifier.ReportOpenFailure(i, report))) return false;
  }
  return true;
}

void RunDriver::PrintFolderHeader(const char* path) {
  const SharedString folder = SharedString::FolderPart(SharedString(path));
  const uint32_t length = folder.Length();
  const bool changed = length != shownFolder_.Length() ||
                       (length != 0 && !SameFolderText(folder.Text(), shownFolder_.Text(), length));
  if (!changed) return;
  // A bare drive such as C: is named as it is; other folders get a colon.
  const bool bareDrive = length != 0 && folder.Text()[length - 1] == ':';
  console_.SetColour(ConsoleStyle::kWhite);
  console_.Print("\n> %s%s\n", ShownText(folder.Text()).c_str(), bareDrive ? "" : ":");
  shownFolder_.Assign(folder);
}

void RunDriver::PrintSummary(BadFilesReport& report) {
  console_.SetColour(ConsoleStyle::kGrey);
  console_.Print("____________________________________________\n\n");
  const int unreadable = static_cast<int>(finder_.UnreadableFolders().size());
  const int invalid = static_cast<int>(invalidPaths_.size());
  if (badCount_ == 0 && unreadable == 0 && invalid == 0) {
    console_.SetColour(ConsoleStyle::kLightGreen);
    console_.Print(finder_.Count() == 1 ? " File checks out.\n" : " All files check out.\n");
    PrintWithoutCorrectionCount();
    report.Remove();
    return;
  }
  if (badCount_ != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i file%s bad.\n", badCount_, badCount_ == 1 ? " is" : "s are");
  } else if (finder_.Count() != 0) {
    // Not the green verdict: it would speak for what was never read too.
    console_.Print(finder_.Count() == 1 ? " The file found checks out.\n" : " All files found check out.\n");
  }
  if (unreadable != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i folder%s couldn't be read.\n", unreadable, unreadable == 1 ? "" : "s");
  }
  if (invalid != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i path%s invalid.\n", invalid, invalid == 1 ? " is" : "s are");
  }
  PrintWithoutCorrectionCount();
  report.Show(shell_, console_);
}

// The hybrid files that passed as lossy files only, since their correction
// files are gone: not bad, but not proven whole either.
void RunDriver::PrintWithoutCorrectionCount() {
  if (withoutCorrectionCount_ == 0) return;
  const bool one = withoutCorrectionCount_ == 1;
  console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print("* %i hybrid file%s checked without %s correction file.\n", withoutCorrectionCount_, one ? "" : "s",
                 one ? "its" : "their");
}

int RunDriver::End(int exitStatus) {
  console_.SetColour(ConsoleStyle::kGrey);
  if (runClock_.ElapsedMs() >= 1000) {
    const uint32_t ms = runClock_.ElapsedMs();
    DurationParts parts;
    parts.hours = static_cast<int32_t>(ms / 3600000);
    parts.minutes = static_cast<int32_t>(ms % 3600000 / 60000);
    parts.seconds = static_cast<float>(ms % 60000 / 1000.0);
    console_.Print("\n Scan time:  %s\n", DurationText(parts).Text());
  }
  console_.CloseLog();
  return exitStatus;
}
