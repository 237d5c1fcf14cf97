#pragma once
#include <memory>

#include "platform/file_system.h"
#include "platform/printf_like.h"
#include "support/shared_string.h"

class ConsoleStyle;
class Shell;

// BadFiles.txt: every failing file of the run with its reasons, one entry per
// file, CR LF line ends. Each reason is committed to the disk as it is written
// so that an interrupted run keeps what it found.
class BadFilesReport {
 public:
  explicit BadFilesReport(FileSystem& fileSystem) : fileSystem_(fileSystem) {}
  BadFilesReport(const BadFilesReport&) = delete;
  BadFilesReport& operator=(const BadFilesReport&) = delete;

  // Creates the report beside the target, or under a free name in the
  // temporary folder when that is not possible. On failure Path() names the
  // last path tried.
  bool Open(const char* target);
  // Creates the report under a free name in the temporary folder straight
  // away: a run of several paths has no one folder to hold it.
  bool OpenApart();

  // Formatted text, each "\n" written as CR LF. False when the write failed;
  // after a failure nothing more is written.
  bool Write(const char* format, ...) PRINTF_LIKE(2, 3);

  // The first line of an entry: the path, escaped as the console shows it,
  // so that no name can forge a line or make the report invalid UTF-8.
  bool WritePath(const char* path);

  // Forces what was written to the disk. A failed commit is a failed write:
  // a buffered stream shows a full disk first here.
  bool Flush();

  void Close();
  // Prints the report's path and, at an interactive run, hands the report
  // to the desktop's program for text files, where there is one.
  void Show(Shell& shell, ConsoleStyle& console);
  void Remove();

  // Removes the report an earlier run left in a folder (a regular file at
  // the name only, never through a link).
  static void RemoveEarlier(FileSystem& fileSystem, const char* folder);

  const char* Path() const { return path_.Text(); }

 private:
  bool OpenInTemporaryFolder();
  bool WriteBytes(const char* bytes, size_t length);

  FileSystem& fileSystem_;
  SharedString path_;
  std::unique_ptr<WritableFile> file_;
  bool failed_ = false;
};
