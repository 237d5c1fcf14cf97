#pragma once
#include <cstdint>
#include <memory>

#include "check/audio_decoder.h"
#include "check/dsd_block_packer.h"
#include "check/file_findings.h"
#include "support/md5_context.h"

class CheckProgress;

// Proves one file intact without showing anything: decodes every frame,
// digests the audio in the layout the stored MD5 covers, and notes frame
// count, CRC-failed blocks and digest in the file's findings. One per
// thread that checks files; it holds the same memory whatever the file.
class FileCheck {
 public:
  explicit FileCheck(AudioDecoder& decoder);
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // Opens a file; findings get whether it opened, and why not or its version.
  bool Open(const char* path, FileFindings* findings);
  // Checks the open file to its end, or until progress says the run ends.
  // The file stays open.
  void Check(FileFindings* findings, CheckProgress& progress);
  void Close() { decoder_.Close(); }

 private:
  // False when progress stopped the decoding.
  bool Decode(const AudioFormat& format, bool checkMd5, FileFindings& findings, CheckProgress& progress);
  void DigestAgain(const AudioFormat& format, FileFindings& findings, CheckProgress& progress);
  static bool MayLieInTheCorrectionFile(const FileFindings& findings);
  // Checks a failed pair's file without its correction file.
  void CheckAlone(FileFindings& findings, CheckProgress& progress);

  AudioDecoder& decoder_;
  std::unique_ptr<int32_t[]> samples_;  // made once, reused for every file
  Md5Context digest_;
  DsdBlockPacker dsdBlocks_;
  char errorText_[AudioDecoder::kErrorTextSize];
};
