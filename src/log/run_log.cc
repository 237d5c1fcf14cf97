#include "log/run_log.h"

#include <algorithm>

#include "discovery/given_paths.h"
#include "log/console_style.h"
#include "log/report_reasons.h"
#include "log/shown_text.h"
#include "platform/path_style.h"
#include "platform/text.h"
#include "support/formatted_text.h"
#include "platform/windows_path.h"
#include "support/number_text.h"

namespace {

// A folder as the log shows it: escaped, the root as the root.
std::string ShownFolder(const std::string& folder) { return ShownText(PathOrRoot(folder)); }

}  // namespace

void RunLog::Answer(const std::string& text) {
  console_.Print("%s", text.c_str());
  console_.Flush();
}

void RunLog::Refusal(const std::string& text) { console_.PrintError(text); }

void RunLog::JobsSettingIgnored(const char* setting) {
  notes_.SetColour(ConsoleStyle::kDarkYellow);
  notes_.Print(" .. SONAUDIT_JOBS='%s' is not a positive number; ignored.\n", ShownText(setting).c_str());
  notes_.SetColour(ConsoleStyle::kGrey);
}

// What is not on this computer (the trash, a network place) is never taken
// for a relative path; nothing is checked.
void RunLog::MenuSelectionRefused(const std::vector<std::string>& refused) {
  notes_.SetColour(ConsoleStyle::kDarkYellow);
  std::string named;
  for (const std::string& item : refused)
    if (!item.empty()) named += "   " + ShownText(item.c_str()) + "\n";
  if (named.empty())
    notes_.Print(" Sonaudit got no folder or file on this computer to check.\n");
  else
    notes_.Print(" Sonaudit can only check folders and files on this computer, not:\n%s", named.c_str());
  notes_.SetColour(ConsoleStyle::kGrey);
}

void RunLog::CheckingFile() {
  if (!quiet_) console_.Print(" Checking file:\n");
}

void RunLog::CheckingFiles(int count) {
  if (quiet_) return;
  BackToGrey();
  console_.Print(" Checking %i file%s:\n", count, count == 1 ? "" : "s");
}

// Quoted as typed, not as cleaned: the user finds what they wrote (and
// nothing when the current folder could not be read).
void RunLog::InvalidPath(const std::string& typed) {
  SetListingColour(ConsoleStyle::kLightRed);
  console_.Print("Invalid path '%s'\n", ShownText(typed.c_str()).c_str());
}

void RunLog::NoPathExists() {
  if (notesApart_) notes_.Print(" .. no path given exists, aborting.\n");
}

void RunLog::SearchBegins(const char* shownTarget, bool driveRoot) {
  if (quiet_) return;
  BackToGrey();
  if (driveRoot)
    console_.Print(" Locating all .wv files on drive %s ", ShownText(shownTarget).c_str());
  else
    console_.Print(" Locating all .wv files below '%s': ", ShownText(shownTarget).c_str());
}

// A quiet log names the folder, having shown no line that begins its search.
void RunLog::SystemPathSkipped(const char* shownTarget) {
  SetListingColour(ConsoleStyle::kDarkYellow);
  if (quiet_)
    console_.Print(" .. '%s' is a system path, skipping.\n", ShownText(shownTarget).c_str());
  else
    console_.Print("\n .. system path, skipping.\n");
}

// "aborting" only where the run ends here with nothing to check; a folder
// that could not be read may hold the very files that are bad.
void RunLog::SearchEnded(const char* shownTarget, int found, bool runEnds) {
  if (runEnds && notesApart_)
    notes_.Print(" .. no .wv file found below '%s', aborting.\n", ShownText(shownTarget).c_str());
  if (quiet_) {
    if (!runEnds) return;
    SetListingColour(ConsoleStyle::kDarkYellow);
    console_.Print(" .. no .wv file found below '%s', aborting.\n", ShownText(shownTarget).c_str());
    return;
  }
  console_.Print("\n");
  if (found != 0) {
    console_.Print(" .. %i found.\n", found);
    return;
  }
  SetListingColour(ConsoleStyle::kDarkYellow);
  console_.Print(runEnds ? " .. none found, aborting.\n" : " .. none found.\n");
}

// A folder passed over as a repeat or a loop is named, so that no folder is
// left out in silence.
void RunLog::FolderRepeated(const std::string& folder) {
  if (quiet_) return;
  SetListingColour(ConsoleStyle::kDarkYellow);
  console_.Print(" .. folder '%s' already searched, skipped.\n", ShownFolder(folder).c_str());
}

// No bad file: a pattern such as "Album/*" matches the cover and the cue
// sheet beside the music too.
void RunLog::NotAWavpackFile(const std::string& shownPath) {
  if (quiet_) return;
  SetListingColour(ConsoleStyle::kDarkYellow);
  console_.Print(" .. not a .wv file, passed over: '%s'\n", ShownText(shownPath.c_str()).c_str());
}

// A link to a folder that holds the search is not followed: named, so that
// the folders it leads to are not taken for searched.
void RunLog::LinkAboveSearchSkipped(const std::string& link) {
  if (quiet_) return;
  SetListingColour(ConsoleStyle::kDarkYellow);
  console_.Print(" .. link '%s' leads to a folder above the search, skipped.\n", ShownFolder(link).c_str());
}

void RunLog::FolderUnread(const UnreadableFolder& folder) {
  SetListingColour(ConsoleStyle::kLightRed);
  console_.Print(" .. couldn't read folder '%s' (\"%s\").\n", ShownFolder(folder.path).c_str(),
                 folder.message.c_str());
}

bool RunLog::ReportPathsNotRead(BadFilesReport& report, const std::vector<std::string>& invalidPaths,
                                const std::vector<UnreadableFolder>& unreadFolders) {
  for (const std::string& path : invalidPaths)
    if (!report.WriteEntry(EntryOfInvalidPath(path))) return false;
  for (const UnreadableFolder& folder : unreadFolders)
    if (!report.WriteEntry(EntryOfUnreadFolder(folder))) return false;
  return true;
}

void RunLog::FolderHeader(const char* path) {
  if (quiet_) return;
  const SharedString folder = SharedString::FolderPart(SharedString(path));
  const uint32_t length = folder.Length();
  const bool changed = length != shownFolder_.Length() ||
                       (length != 0 && !SameFolderText(folder.Text(), shownFolder_.Text(), length));
  if (!changed) return;
  // A drive's top is named with its separator (C:\): "C:" alone would name
  // drive C's current folder. Every other folder gets a colon, one whose
  // name ends in a colon on Linux too.
  const bool driveTop = kHasNamespacePrefixes && IsWindowsDriveText(folder.Text());
  console_.SetColour(ConsoleStyle::kWhite);
  console_.Print("\n> %s%s\n", ShownText(folder.Text()).c_str(), driveTop ? "\\" : ":");
  shownFolder_.Assign(folder);
}

// The name's colour tells files from WavPack 1 to 3 apart.
void RunLog::FileLine(int index, int count, const char* path, bool oldFormat) {
  if (quiet_) return;
  console_.SetColour(ConsoleStyle::kWhite);
  console_.Print("% 4i", index + 1);
  console_.SetColour(ConsoleStyle::kGrey);
  console_.Print("/%i:  ", count);
  if (oldFormat) console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print("%s  ", ShownText(SharedString::NamePart(SharedString(path)).Text()).c_str());
}

// Each place the report could not be created, with the system's reason.
void RunLog::ReportRefused(const std::vector<BadFilesReport::Refusal>& refusals) {
  notes_.SetColour(ConsoleStyle::kLightRed);
  const char* joint = "Couldn't open";
  for (const BadFilesReport::Refusal& refusal : refusals) {
    if (refusal.path.empty())
      notes_.Print("%s a report in the temporary folder (\"%s\")", joint, refusal.reason.c_str());
    else
      notes_.Print("%s '%s' (\"%s\")", joint, ShownText(refusal.path.c_str()).c_str(), refusal.reason.c_str());
    joint = "\n nor";
  }
  notes_.Print(" - aborting\n");
}

void RunLog::ReportWriteFailed(const char* reportPath, const std::string& failure) {
  notes_.SetColour(ConsoleStyle::kLightRed);
  // The blank line ends the file's line on the console; standard error has none.
  if (!notesApart_) notes_.Print("\n");
  notes_.Print("Error writing to '%s' (\"%s\")\n... aborting.\n", ShownText(reportPath).c_str(), failure.c_str());
}

void RunLog::HistoryRefused(const std::string& place, const std::string& reason) {
  console_.SetColour(ConsoleStyle::kLightRed);
  console_.Print("Couldn't use the history '%s' (\"%s\") - aborting\n", ShownText(place.c_str()).c_str(),
                 reason.c_str());
}

void RunLog::HistoryWriteFailed(const std::string& place, const std::string& failure) {
  console_.SetColour(ConsoleStyle::kLightRed);
  console_.Print("\nError writing to the history '%s' (\"%s\")\n... aborting.\n", ShownText(place.c_str()).c_str(),
                 failure.c_str());
}

void RunLog::PassedOver(int count, const std::string& within) {
  console_.SetColour(ConsoleStyle::kGrey);
  console_.Print(" %s files checked out within %s and were passed over.\n", GroupedNumberText(count).Text(),
                 ShownText(within.c_str()).c_str());
}

int64_t TimeLeftMs(uint64_t bytesDone, uint64_t bytes, uint64_t elapsedMs, uint64_t limitMs) {
  if (bytesDone == 0 || elapsedMs == 0) return limitMs != 0 ? static_cast<int64_t>(limitMs - std::min(limitMs, elapsedMs)) : -1;
  const double left = static_cast<double>(bytes - std::min(bytes, bytesDone)) * static_cast<double>(elapsedMs) /
                      static_cast<double>(bytesDone);
  int64_t leftMs = static_cast<int64_t>(left);
  if (limitMs != 0) leftMs = std::min(leftMs, static_cast<int64_t>(limitMs - std::min(limitMs, elapsedMs)));
  return leftMs;
}

std::string ProgressTitle(const RunProgress& progress) {
  // Files that hold no bytes (or whose sizes could not be read) are counted
  // by files instead.
  const uint64_t percent =
      progress.bytes != 0 ? std::min<uint64_t>(100, progress.bytesDone * 100 / progress.bytes)
                          : (progress.files == 0 ? 0 : static_cast<uint64_t>(progress.filesDone) * 100 / progress.files);
  std::string title = "Sonaudit - " + std::to_string(percent) + "%";
  if (progress.leftMs < 0) return title;
  const int64_t minutes = (progress.leftMs + 59999) / 60000;  // a minute begun counts
  if (progress.leftMs < 60000) return title + " - " + std::to_string((progress.leftMs + 999) / 1000) + " s left";
  if (minutes < 60) return title + " - " + std::to_string(minutes) + " min left";
  return title + " - " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left";
}

void RunLog::ShowProgressTitle(const RunProgress& progress) { console_.SetTitle(ProgressTitle(progress).c_str()); }

void RunLog::ProgressAnswer(const RunProgress& progress) {
  const double megabytes = 1000.0 * 1000.0;
  const double rate = progress.elapsedMs == 0 ? 0 : progress.bytesDone / megabytes * 1000.0 / progress.elapsedMs;
  std::string left = "not known yet.";
  if (progress.leftMs >= 0) {
    DurationParts parts;
    parts.hours = static_cast<int32_t>(progress.leftMs / 3600000);
    parts.minutes = static_cast<int32_t>(progress.leftMs % 3600000 / 60000);
    parts.seconds = static_cast<float>(progress.leftMs % 60000 / 1000);
    left = DurationText(parts).Text();
  }
  console_.PrintError(FormatText("sonaudit: %s of %s files, %.1f of %.1f MB checked, %.1f MB/s; time left: %s\n",
                                 GroupedNumberText(progress.filesDone).Text(), GroupedNumberText(progress.files).Text(),
                                 progress.bytesDone / megabytes, progress.bytes / megabytes, rate, left.c_str()));
}

void RunLog::StoppedAtTimeLimit(int checked, int left) {
  console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print(" Stopped at the time limit: %s files checked, %s left for the next run.\n",
                 GroupedNumberText(checked).Text(), GroupedNumberText(left).Text());
  console_.SetColour(ConsoleStyle::kGrey);
}

void RunLog::ReportMoved(const std::string& from, const std::string& failure, const char* to) {
  if (notesApart_) {
    notes_.Print(" .. couldn't write '%s' (\"%s\"); the report goes to '%s'.\n", ShownText(from.c_str()).c_str(),
                 failure.c_str(), ShownText(to).c_str());
    return;
  }
  SetListingColour(ConsoleStyle::kDarkYellow);
  console_.Print(" .. couldn't write '%s' (\"%s\"); the report goes to '%s'.\n", ShownText(from.c_str()).c_str(),
                 failure.c_str(), ShownText(to).c_str());
  BackToGrey();
}

void RunLog::Summary(const RunTotals& totals) {
  console_.SetColour(ConsoleStyle::kGrey);
  console_.Print("____________________________________________\n\n");
  if (totals.Clean()) {
    console_.SetColour(ConsoleStyle::kLightGreen);
    console_.Print(totals.files == 1 ? " File checks out.\n" : " All files check out.\n");
    WithoutCorrectionCount(totals.withoutCorrectionFile);
    QuickCounts(totals);
    PassedOverCount(totals.passedOver);
    return;
  }
  if (totals.bad != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i file%s bad.", totals.bad, totals.bad == 1 ? " is" : "s are");
    if (totals.newlyDamaged != 0) console_.Print(" %i of them newly damaged since their last check.", totals.newlyDamaged);
    console_.Print("\n");
  } else if (totals.files != 0) {
    // Not the green verdict: it would speak for what was never read too.
    console_.Print(totals.files == 1 ? " The file found checks out.\n" : " All files found check out.\n");
  }
  if (totals.foldersUnread != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i folder%s couldn't be read.\n", totals.foldersUnread, totals.foldersUnread == 1 ? "" : "s");
  }
  if (totals.invalidPaths != 0) {
    console_.SetColour(ConsoleStyle::kLightRed);
    console_.Print("* %i path%s invalid.\n", totals.invalidPaths, totals.invalidPaths == 1 ? " is" : "s are");
  }
  WithoutCorrectionCount(totals.withoutCorrectionFile);
  QuickCounts(totals);
  PassedOverCount(totals.passedOver);
}

// A quick check proves a file as its encoder wrote it, not that its audio
// decodes to its sum: the summary says how many were proven only so far,
// and how many were decoded since their blocks carry no checksums.
void RunLog::QuickCounts(const RunTotals& totals) {
  if (totals.quick != 0 || totals.decodedWithoutBlockChecksums != 0) console_.SetColour(ConsoleStyle::kGrey);
  if (totals.quick != 0)
    console_.Print("* %i file%s checked quick, by %s blocks' checksums.\n", totals.quick,
                   totals.quick == 1 ? "" : "s", totals.quick == 1 ? "its" : "their");
  const int decoded = totals.decodedWithoutBlockChecksums;
  if (decoded != 0)
    console_.Print("* %i file%s without block checksums decoded in full.\n", decoded, decoded == 1 ? "" : "s");
}

void RunLog::PassedOverCount(int count) {
  if (count == 0) return;
  console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print("* %i file%s given %s no .wv file%s, passed over.\n", count, count == 1 ? "" : "s",
                 count == 1 ? "is" : "are", count == 1 ? "" : "s");
}

// The hybrid files that passed as lossy files only, since their correction
// files are gone: not bad, but not proven whole either.
void RunLog::WithoutCorrectionCount(int count) {
  if (count == 0) return;
  const bool one = count == 1;
  console_.SetColour(ConsoleStyle::kDarkYellow);
  console_.Print("* %i hybrid file%s checked without %s correction file.\n", count, one ? "" : "s",
                 one ? "its" : "their");
}

void RunLog::End(uint32_t elapsedMs) {
  console_.SetColour(ConsoleStyle::kGrey);
  if (elapsedMs >= 1000 && !quiet_) {
    DurationParts parts;
    parts.hours = static_cast<int32_t>(elapsedMs / 3600000);
    parts.minutes = static_cast<int32_t>(elapsedMs % 3600000 / 60000);
    parts.seconds = static_cast<float>(elapsedMs % 60000 / 1000.0);
    console_.Print("\n Scan time:  %s\n", DurationText(parts).Text());
  }
  console_.CloseLog();
}

void RunLog::SetListingColour(int colour) {
  console_.SetColour(colour);
  coloured_ = true;
}

void RunLog::BackToGrey() {
  if (coloured_) console_.SetColour(ConsoleStyle::kGrey);
  coloured_ = false;
}
