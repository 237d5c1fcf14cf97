#pragma once
#include <cstdint>
#include <string>

#include "check/audio_decoder.h"

// What the check of one file found, apart from how it is shown: whether the
// file opened (and why not), its format version, and after a check the
// figures its verdict rests on. A check fills it on whatever thread it runs;
// the run driver shows and reports it.
struct FileFindings {
  // One decode call never yields more samples than a check's buffer holds.
  static constexpr uint32_t kSampleBufferEntries = 174762;
  static constexpr int kDigestLineSize = 39;  // 6-character prefix, 32 digits, terminator

  bool opened = false;
  std::string openError;  // the system's or the library's message when not opened
  int version = 0;        // major format version of the opened file
  DiskFault fault;        // the disk's fault, at the open or during the check

  // A hybrid file whose encoder wrote a correction file, checked without
  // one: its lossy part is proven, its lossless audio is not.
  bool withoutItsCorrectionFile = false;
  // A hybrid file checked with its correction file (named here) that
  // failed in a way the correction file can cause is checked once more
  // without it, so that the verdict can say which of the two is damaged.
  // Only a failing pair pays for that pass.
  enum class Alone { NotChecked, Passed, Failed };
  std::string correctionFile;
  Alone alone = Alone::NotChecked;
  int channels = 0;
  // Checked block by block, none decoded (crcErrors counts the blocks that
  // failed their own checksum or stand out of order); no sum was compared.
  bool quick = false;
  bool countKnown = false;
  bool lengthStated = true;  // false: totalFrames is only where the file's last block ends
  uint64_t totalFrames = 0;
  uint64_t decodedFrames = 0;
  int crcErrors = 0;
  bool md5Unreadable = false;
  bool md5Mismatch = false;
  bool md5Compared = false;  // the stored sum was read and compared: the digest lines hold both
  char dataLine[kDigestLineSize] = "data: 00000000000000000000000000000000";
  char md5Line[kDigestLineSize] = " md5: 00000000000000000000000000000000";

  // Whether the file is noted for a length it does not state.
  bool LengthUnstated() const { return !countKnown || !lengthStated; }
  bool DiskFaulted() const { return fault.kind != DiskFault::Kind::None; }
  bool ChannelsUsable() const {
    return channels >= 1 && static_cast<uint32_t>(channels) <= kSampleBufferEntries;
  }
  bool Bad() const {
    return DiskFaulted() || !ChannelsUsable() || (countKnown && decodedFrames != totalFrames) || crcErrors != 0 ||
           md5Unreadable || md5Mismatch;
  }
};
