#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a reason is about; the words say it to a person, the kind and the
// figures to a program.
enum class ReasonKind {
  NoChannels,              // the file declares no usable channel count
  FrameCount,              // more or fewer frames decoded than declared
  BadBlocks,               // blocks that failed their checksum
  SumUnreadable,           // the stored MD5 sum could not be read
  SumMismatch,             // the audio does not match the stored MD5 sum
  ReadFailed,              // the disk failed a read (of the file or its correction file)
  CorrectionUnopenable,    // the correction file is there but would not open
  CorrectionUnusable,      // the correction file does not fit the file
  CorrectionUnsearchable,  // the folder could not be listed for the correction file
  CorrectionDamaged,       // of a failed pair, the correction file holds the damage
  WvDamaged,               // of a failed pair, the .wv itself is damaged
  OpenFailed,              // the file could not be opened
  InvalidPath,             // a path given names nothing
  FolderUnread,            // a folder could not be read
  History,                 // what the history of checks tells of a bad file
};

// One line of a reason: its words, and the figures' part of them, which
// the console shows apart.
struct ReasonLine {
  std::string words;
  std::string detail;
  std::string Text() const { return words + detail; }
};

// The figures a reason rests on; only those of its kind are set.
struct ReasonFigures {
  int channels = 0;                 // NoChannels
  uint64_t decodedFrames = 0;       // FrameCount
  uint64_t declaredFrames = 0;      // FrameCount
  int badBlocks = 0;                // BadBlocks
  std::string storedMd5;            // SumMismatch: hex digits
  std::string computedMd5;          // SumMismatch: hex digits
  uint64_t offset = 0;              // ReadFailed: the byte the read failed at
  bool inCorrectionFile = false;    // ReadFailed
  std::string message;              // the system's or the library's words, where there are some
  std::string correctionFile;       // CorrectionDamaged: the correction file's name
};

// One reason an entry is listed for, as values.
struct Reason {
  ReasonKind kind;
  std::vector<ReasonLine> lines;  // as the report gives them, without its mark and line ends
  ReasonFigures figures;
};

// One entry of the run's report: what it names and why it is there.
struct ReportEntry {
  enum class Kind { File, Folder, Path };
  std::string path;  // absolute for files and folders; a path given as typed
  Kind kind = Kind::File;
  std::vector<Reason> reasons;
};
