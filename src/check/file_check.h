#pragma once
#include <cstdint>
#include <memory>

#include "check/audio_decoder.h"
#include "check/dsd_block_packer.h"
#include "check/sample_layout.h"
#include "check/file_findings.h"
#include "support/md5_context.h"

class CheckProgress;

// Proves one file intact without showing anything: decodes every frame,
// digests the audio in the layout the stored MD5 covers, and notes frame
// count, CRC-failed blocks and digest in the file's findings. One per
// thread that checks files; it holds the same memory whatever the file.
//
// A file given more than one core is digested on a thread of its own beside
// the decode, and where that is sound the library decodes its blocks on
// several threads, in long calls; its findings are those of a check on one
// core. While it decodes, such a file holds SideDigest::kRuns runs besides.
class FileCheck {
 public:
  // The most cores one file is given: the library's workers, the thread
  // that calls it and the digest's.
  static constexpr int kMostCores = 17;
  // A run of a file whose blocks the library decodes side by side: this
  // many of the chunks one core asks for, so that the calls end where some
  // of one core's calls end. 12 s of a 44.1 kHz stereo file, some 24 blocks
  // of the library's default size: every worker of one long call has a
  // block of its own. A file split holds SideDigest::kRuns of them.
  static constexpr int kChunksPerRun = 6;
  // Files shorter than this (in frames; 6 s at 44.1 kHz) are checked on
  // one core whatever they are given: their few decode calls would gain
  // less than the threads cost.
  static constexpr int64_t kShortestSplit = 1 << 18;

  explicit FileCheck(AudioDecoder& decoder, int chunksPerRun = kChunksPerRun, int64_t shortestSplit = kShortestSplit);
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  // The cores the files opened from now on may use; 1, the default, checks
  // them on the calling thread alone.
  void SetCores(int cores);
  // With quick, files whose blocks carry checksums are checked block by
  // block, none decoded: as the encoder wrote them, not that their audio
  // decodes to its sum. Files without are decoded as ever.
  void SetQuick(bool quick) { quick_ = quick; }
  // Opens a file; findings get whether it opened, and why not or its version.
  bool Open(const char* path, FileFindings* findings);
  // Checks the open file to its end, or until progress says the run ends.
  // The file stays open.
  void Check(FileFindings* findings, CheckProgress& progress);
  void Close() { decoder_.Close(); }

 private:
  // False when progress stopped the decoding.
  bool Decode(const AudioFormat& format, bool checkMd5, FileFindings& findings, CheckProgress& progress);
  // The decode loops of one core and of several, and the digest of a chunk.
  bool DecodeInline(const AudioFormat& format, bool checkMd5, const SampleLayout& layout, FileFindings& findings,
                    CheckProgress& progress);
  bool DecodeBeside(const AudioFormat& format, bool checkMd5, const SampleLayout& layout, FileFindings& findings,
                    CheckProgress& progress);
  void DigestChunk(int32_t* samples, uint32_t frames, const AudioFormat& format, const SampleLayout& layout);
  bool Splits(const AudioFormat& format) const;
  void DigestAgain(const AudioFormat& format, FileFindings& findings, CheckProgress& progress);
  static bool MayLieInTheCorrectionFile(const FileFindings& findings);
  // The quick check: the blocks' checksums, order and frames.
  void CheckBlocks(FileFindings& findings, CheckProgress& progress);
  // Checks a failed pair's file without its correction file.
  void CheckAlone(FileFindings& findings, CheckProgress& progress);

  AudioDecoder& decoder_;
  std::unique_ptr<int32_t[]> samples_;  // made once, reused for every file
  const int chunksPerRun_;
  const int64_t shortestSplit_;
  int cores_ = 1;
  bool quick_ = false;
  Md5Context digest_;
  DsdBlockPacker dsdBlocks_;
  char errorText_[AudioDecoder::kErrorTextSize];
};
