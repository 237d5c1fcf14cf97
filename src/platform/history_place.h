#pragma once
#include <cstdint>
#include <string>

// What the history of checks needs of the system: where it lives by
// default, whether a place is one where its database's locks hold, and what
// a file's size and modification time are.

// The folder the history lives in unless the command line names a file:
// $XDG_STATE_HOME/sonaudit (else ~/.local/state/sonaudit) on Linux,
// %LOCALAPPDATA%\Sonaudit on Windows. Empty when the system gives no such
// folder (HOME unset).
std::string DefaultHistoryFolder();

// Makes a folder and every missing folder above it. False with the
// system's message when it cannot.
bool MakeFolders(const std::string& folder, std::string* failure);

// The kind of network file system that holds a path, such as "NFS", "SMB"
// or "SSHFS" ("a network drive" on Windows); empty on a local disk or when
// it cannot be told. The path need not exist: its nearest existing folder
// decides.
std::string NetworkFileSystemOf(const char* path);

// What the history records of a file to know later whether it was changed.
struct FileStamp {
  bool known = false;
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // nanoseconds since 1970 (100 ns steps on Windows)
  uint64_t device = 0;     // st_dev; the volume's serial on Windows
  uint64_t inode = 0;      // st_ino; the file's index on Windows
};

// The stamp of a regular file, links followed; not known when it cannot be
// read.
FileStamp ReadFileStamp(const char* path);

// The system's words for an error code (errno on Linux, GetLastError's on
// Windows), as SQLite hands them on.
std::string SystemErrorText(int code);
