#include "log/bad_files_report.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#include "log/console_style.h"
#include "log/shown_text.h"
#include "platform/path_style.h"
#include "platform/shell.h"
#include "support/formatted_text.h"

namespace {

// Paths are joined by appending, never formatted into a buffer: a path cut
// to fit would name another file, which the report would then empty.
SharedString ReportPathIn(const char* folder) {
  SharedString path;
  path.AssignText(folder);
  path.AppendChar(kPathSeparator);
  path.AppendText("BadFiles.txt");
  return path;
}

}  // namespace

bool BadFilesReport::Open(const char* folder) {
  refusals_.clear();
  if (folder != nullptr) {
    path_ = ReportPathIn(folder);
    std::string reason;
    file_ = fileSystem_.OpenForWriting(path_.Text(), /*exclusive=*/false, &reason);
    if (!file_) refusals_.push_back({path_.Text(), reason});
  }
  // In a read-only folder or through a planted link the report cannot be
  // created: the temporary folder takes it, as it takes a single file's.
  if (!file_ && !OpenInTemporaryFolder()) return false;
  // A run interrupted before its first entry leaves no empty report behind.
  file_->RemoveOnInterruption(true);
  return true;
}

bool BadFilesReport::OpenInTemporaryFolder() {
  // Without a temporary folder there is nowhere else to go; the message
  // then names the path beside the target.
  std::string base;
  if (!fileSystem_.TempFolder(&base)) {
    refusals_.push_back({"", "no temporary folder"});
    return false;
  }
  base += kPathSeparator;
  base += "TEMP_BadFiles";

  // Earlier fallback reports are never overwritten: the run takes the first
  // name that no file has (TEMP_BadFiles.txt, then TEMP_BadFiles-0.txt, ...).
  // Other people can write here, so anything at a name counts as taken: a
  // file, a link (never written through), a folder another user made to
  // block the name, and a name taken between the look and the exclusive
  // creation. Every number gives a name of its own, so the search ends at
  // the first free one or after the last number.
  std::string candidate = base + ".txt";
  for (uint32_t number = 0;; ++number) {
    path_.AssignText(candidate.c_str());
    const EntryKind kind = fileSystem_.LookupEntry(candidate.c_str());
    if (kind == EntryKind::Missing && !fileSystem_.IsLink(candidate.c_str())) {
      std::string reason;
      file_ = fileSystem_.OpenForWriting(candidate.c_str(), /*exclusive=*/true, &reason);
      if (file_) {
        inTemporaryFolder_ = true;
        return true;
      }
      if (!fileSystem_.NameInUse(candidate.c_str())) {  // not a name clash: the folder refuses
        refusals_.push_back({candidate, reason});
        return false;
      }
    }
    if (number == UINT32_MAX) {
      refusals_.push_back({base + "*.txt", "every name is taken"});
      return false;
    }
    candidate = base + "-" + std::to_string(number) + ".txt";
  }
}

bool BadFilesReport::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool formatted = false;
  const std::string text = FormatTextV(format, args, &formatted);
  va_end(args);
  if (!formatted) return WriteBytes(nullptr, 0);
  std::string lines;
  lines.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n')
      lines += kLineEnd;
    else
      lines += c;
  }
  return WriteBytes(lines.data(), lines.size());
}

// A full drive lets an empty report be created (it needs no room) and
// fails its first write. While the report holds no entry, nothing is lost
// by moving it: it goes to the temporary folder, as one that cannot be
// created does, and the entry is written there. A write that fails once
// entries are on the disk, or in the temporary folder, ends the run.
bool BadFilesReport::WriteEntry(const ReportEntry& entry) {
  if (WriteEntryHere(entry)) return true;
  if (committedEntry_ || inTemporaryFolder_) return false;
  movedFrom_.assign(path_.Text());
  moveReason_ = WriteFailure();
  // Closed first: Windows deletes no file that is open.
  file_->Close();
  file_->Remove();
  file_.reset();
  failed_ = false;
  written_ = false;
  if (!OpenInTemporaryFolder()) {
    // Nowhere else to go: the abort names the report's own place and why.
    path_.AssignText(movedFrom_.c_str());
    movedFrom_.clear();
    failed_ = true;
    return false;
  }
  file_->RemoveOnInterruption(true);
  return WriteEntryHere(entry);
}

bool BadFilesReport::WriteEntryHere(const ReportEntry& entry) {
  bool written = Write("%s\n", ShownText(entry.path.c_str()).c_str());
  for (const Reason& reason : entry.reasons)
    for (const ReasonLine& line : reason.lines)
      written = Write("# %s%s\n", line.words.c_str(), line.detail.c_str()) && Flush() && written;
  return written && Flush();
}

bool BadFilesReport::WriteBytes(const char* bytes, size_t length) {
  // From its first entry on the report is a record, kept whatever happens.
  if (file_) file_->RemoveOnInterruption(false);
  if (failed_ || !file_ || bytes == nullptr || !file_->Write(bytes, length)) failed_ = true;
  written_ = written_ || !failed_;
  return !failed_;
}

bool BadFilesReport::Flush() {
  if (failed_ || !file_ || !file_->Commit()) failed_ = true;
  if (!failed_ && written_) committedEntry_ = true;
  return !failed_;
}

std::string BadFilesReport::WriteFailure() const {
  const std::string reason = file_ ? file_->LastFailure() : moveReason_;
  return reason.empty() ? "unknown error" : reason;
}

// The file stays known after closing, so that Remove deletes this very
// report and never a file that has taken its name since.
void BadFilesReport::Close() {
  if (file_) file_->Close();
}

// The path is printed whether or not a desktop opens the report, so that a
// script (or a user without a working desktop) learns where its result is.
// Only a run a person sits at opens a window: a loop over many folders, a
// scheduled task or a script would open one per folder.
void BadFilesReport::Show(Shell& shell, ConsoleStyle& console) {
  if (console.Interactive()) shell.OpenDocument(path_.Text());
  console.SetColour(ConsoleStyle::kGrey);
  console.Print(" Report: %s\n", ShownText(path_.Text()).c_str());
}

void BadFilesReport::Remove() {
  if (file_) file_->Remove();
}

void BadFilesReport::RemoveEarlier(FileSystem& fileSystem, const char* folder) {
  fileSystem.RemoveFile(ReportPathIn(folder).Text());
}
