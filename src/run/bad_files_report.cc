#include "run/bad_files_report.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#include "desktop/console_style.h"
#include "platform/path_style.h"
#include "platform/shell.h"
#include "support/formatted_text.h"

bool BadFilesReport::Open(const char* target) {
  path_.Format("%s%cBadFiles.txt", target, kPathSeparator);
  file_ = fileSystem_.OpenForWriting(path_.Text(), false);
  if (file_) return true;
  // Beside a single file, in a read-only folder or through a planted link
  // the report cannot be created: the temporary folder takes it.
  return OpenInTemporaryFolder();
}

bool BadFilesReport::OpenInTemporaryFolder() {
  // Without a temporary folder there is nowhere else to go; the message
  // then names the path beside the target.
  char folder[kPathBufferSize];
  if (!fileSystem_.TempFolder(folder, sizeof folder)) return false;
  const std::string base = std::string(folder) + kPathSeparator + "TEMP_BadFiles";

  // Earlier fallback reports are never overwritten: the run takes the first
  // name that no file has (TEMP_BadFiles.txt, then TEMP_BadFiles-0.txt, ...).
  // Other people can write here, so a link at a name is never written
  // through: it counts as taken, and so does a name taken between the look
  // and the exclusive creation. A real folder of that name counts as free,
  // and the report cannot be created.
  path_.Format("%s.%s", base.c_str(), "txt");
  for (unsigned number = 0;; ++number) {
    const char* candidate = path_.Text();
    const EntryKind kind = fileSystem_.LookupEntry(candidate);
    if (kind != EntryKind::File && !fileSystem_.IsLink(candidate)) {
      if (kind == EntryKind::Folder) return false;
      file_ = fileSystem_.OpenForWriting(candidate, true);
      if (file_) return true;
      if (!fileSystem_.NameInUse(candidate)) return false;  // not a name clash: the folder refuses
    }
    if (number == UINT32_MAX) return false;  // every name taken
    path_.Format("%s-%u.%s", base.c_str(), number, "txt");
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
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return WriteBytes(lines.data(), lines.size());
}

bool BadFilesReport::WriteBytes(const char* bytes, size_t length) {
  if (failed_ || !file_ || bytes == nullptr || !file_->Write(bytes, length)) failed_ = true;
  return !failed_;
}

bool BadFilesReport::Flush() {
  if (failed_ || !file_ || !file_->Commit()) failed_ = true;
  return !failed_;
}

void BadFilesReport::Close() {
  if (file_) file_->Close();
  file_.reset();
}

void BadFilesReport::Show(Shell& shell, ConsoleStyle& console) {
  if (shell.OpenDocument(path_.Text())) return;
  console.SetColour(ConsoleStyle::kGrey);
  console.Print(" Report: %s\n", path_.Text());
}

void BadFilesReport::Remove() { fileSystem_.RemoveFile(path_.Text()); }
