#include "check/file_check.h"

#include <cstdio>
#include <cstring>

#include "check/check_progress.h"
#include "check/side_digest.h"

namespace {

void WriteDigestLine(char* line, const char* prefix, const unsigned char* digest) {
  memcpy(line, prefix, 6);
  for (int i = 0; i < 16; ++i) snprintf(line + 6 + 2 * i, 3, "%02x", digest[i]);
}

// Lossy files, and files without a stored sum, are judged by frame count and
// CRC errors alone.
bool CarriesComparableSum(const AudioFormat& format) { return format.storesSum && format.lossless; }

// The library clears the whole buffer asked for at every call, so a call
// asks for no more than the file declares it still holds: a small file costs
// what it holds, not a whole buffer, and each job's buffer is touched only as
// far as its files reach. At the declared end one frame shows whether more
// follow; past it (a damaged length) the calls ask for whole buffers again.
uint32_t FramesToAsk(const FileFindings& findings, uint32_t chunkFrames) {
  if (!findings.countKnown || findings.decodedFrames > findings.totalFrames) return chunkFrames;
  const uint64_t left = findings.totalFrames - findings.decodedFrames;
  if (left == 0) return 1;
  return left < chunkFrames ? static_cast<uint32_t>(left) : chunkFrames;
}

}  // namespace

// The decoder of WavPack 1 to 3 files takes its blocks' stereo flag over the
// header's channel count: a damaged file that declares one channel can fill
// two samples a frame. The buffer has room for that; a call still asks for
// what the declared channels fill, and the room left over is never touched
// by a sound file.
constexpr uint32_t kSampleBufferRoom = 2 * FileFindings::kSampleBufferEntries;

FileCheck::FileCheck(AudioDecoder& decoder, int chunksPerRun, int64_t shortestSplit)
    : decoder_(decoder),
      samples_(new int32_t[kSampleBufferRoom]),
      chunksPerRun_(chunksPerRun),
      shortestSplit_(shortestSplit) {
  errorText_[0] = '\0';
}

void FileCheck::SetCores(int cores) {
  cores_ = cores < 1 ? 1 : (cores > kMostCores ? kMostCores : cores);
  // One core of the file's goes to the digest.
  decoder_.SetThreads(cores_ > 1 ? cores_ - 1 : 1, shortestSplit_);
}

bool FileCheck::Open(const char* path, FileFindings* findings) {
  *findings = FileFindings();
  findings->opened = decoder_.Open(path, errorText_);
  if (findings->opened) {
    findings->version = decoder_.Format().version;
  } else {
    findings->openError = errorText_;
    findings->fault = decoder_.Fault();
  }
  return findings->opened;
}

void FileCheck::Check(FileFindings* findings, CheckProgress& progress) {
  const AudioFormat format = decoder_.Format();
  findings->channels = format.channels;
  findings->withoutItsCorrectionFile = format.withoutItsCorrectionFile;
  findings->correctionFile = format.correctionFile;
  const bool checkMd5 = CarriesComparableSum(format);
  findings->countKnown = format.totalFrames >= 0;
  findings->lengthStated = format.lengthStated;
  findings->totalFrames = findings->countKnown ? static_cast<uint64_t>(format.totalFrames) : 0;

  // A file without channels cannot be decoded in chunks of whole frames; it
  // is a failed file, never a division by zero.
  if (!findings->ChannelsUsable()) return;
  if (quick_ && format.blockChecksums) return CheckBlocks(*findings, progress);
  if (!Decode(format, checkMd5, *findings, progress)) return;
  findings->fault = decoder_.Fault();
  findings->crcErrors = decoder_.CrcErrors();
  // A file whose first block was lost opens at its second block, without
  // the flag of its sum; the library learns of the sum only at the end of
  // the file. The audio is then digested in a second pass, so that the sum
  // still proves what the file holds.
  if (!findings->DiskFaulted() && !checkMd5 && CarriesComparableSum(decoder_.Format()))
    DigestAgain(format, *findings, progress);
  if (MayLieInTheCorrectionFile(*findings)) CheckAlone(*findings, progress);
}

// A pair with a bad block names the file that holds it, as the full check's
// second pass without the correction file does.
void FileCheck::CheckBlocks(FileFindings& findings, CheckProgress& progress) {
  progress.Started(findings.countKnown ? findings.totalFrames : 0xFFFFFFFFu);
  const BlockFindings blocks = decoder_.WalkBlocks(progress);
  if (blocks.stopped) return;
  progress.Ended();
  findings.quick = true;
  findings.fault = decoder_.Fault();
  findings.decodedFrames = blocks.frames;
  findings.crcErrors = blocks.badBlocks + blocks.badCorrectionBlocks;
  // The sum is not compared, but a file that says it stores one and lost it
  // is damaged all the same.
  findings.md5Unreadable = !findings.DiskFaulted() && CarriesComparableSum(decoder_.Format()) && !blocks.sumFound;
  if (!MayLieInTheCorrectionFile(findings)) return;
  const bool fileSound = blocks.badBlocks == 0 && (!findings.countKnown || blocks.frames == findings.totalFrames);
  findings.alone = fileSound ? FileFindings::Alone::Passed : FileFindings::Alone::Failed;
}

// What a damaged correction file shows in its pair: bad blocks (each of its
// blocks carries the CRC of the lossless audio) or a wrong length. A pair
// whose every block is right but whose sum differs, or is unreadable, has
// its damage in the sum, which the .wv holds; a disk fault is named with
// the file it struck already.
bool FileCheck::MayLieInTheCorrectionFile(const FileFindings& findings) {
  if (findings.correctionFile.empty() || findings.DiskFaulted() || !findings.ChannelsUsable()) return false;
  return findings.crcErrors != 0 || (findings.countKnown && findings.decodedFrames != findings.totalFrames);
}

// The file alone decodes to its lossy audio, so no stored sum can be
// compared: its frame count and its blocks' CRCs judge it. A disk that fails
// this second reading leaves the question open rather than blaming either.
void FileCheck::CheckAlone(FileFindings& findings, CheckProgress& progress) {
  if (!decoder_.OpenAgainWithoutCorrectionFile(errorText_)) {
    if (decoder_.Fault().kind == DiskFault::Kind::None) findings.alone = FileFindings::Alone::Failed;
    return;
  }
  const AudioFormat format = decoder_.Format();
  FileFindings alone;
  alone.channels = format.channels;
  alone.countKnown = format.totalFrames >= 0;
  alone.totalFrames = alone.countKnown ? static_cast<uint64_t>(format.totalFrames) : 0;
  if (!alone.ChannelsUsable() || !Decode(format, /*checkMd5=*/false, alone, progress)) return;
  if (decoder_.Fault().kind != DiskFault::Kind::None) return;
  alone.crcErrors = decoder_.CrcErrors();
  findings.alone = alone.Bad() ? FileFindings::Alone::Failed : FileFindings::Alone::Passed;
}

void FileCheck::DigestAgain(const AudioFormat& format, FileFindings& findings, CheckProgress& progress) {
  FileFindings again;
  again.countKnown = findings.countKnown;
  again.totalFrames = findings.totalFrames;
  if (decoder_.OpenAgain(errorText_)) {
    if (!Decode(format, /*checkMd5=*/true, again, progress)) return;
  } else {
    again.md5Unreadable = true;
  }
  // The disk may fail the second reading of the same bytes too.
  findings.fault = decoder_.Fault();
  findings.md5Unreadable = again.md5Unreadable;
  findings.md5Mismatch = again.md5Mismatch;
  findings.md5Compared = again.md5Compared;
  memcpy(findings.dataLine, again.dataLine, sizeof findings.dataLine);
  memcpy(findings.md5Line, again.md5Line, sizeof findings.md5Line);
}

bool FileCheck::Decode(const AudioFormat& format, bool checkMd5, FileFindings& findings, CheckProgress& progress) {
  const SampleLayout layout = DigestLayoutOf(format);
  if (checkMd5) {
    digest_.Init();
    if (layout.dsdBlocks) dsdBlocks_.Reset(format.channels, layout.reverseBits);
  }
  // An unknown length counts against the largest 32-bit count.
  progress.Started(findings.countKnown ? findings.totalFrames : 0xFFFFFFFFu);
  const bool decoded = Splits(format) ? DecodeBeside(format, checkMd5, layout, findings, progress)
                                      : DecodeInline(format, checkMd5, layout, findings, progress);
  if (!decoded) return false;
  progress.Ended();
  if (!checkMd5 || decoder_.Fault().kind != DiskFault::Kind::None) return true;
  if (layout.dsdBlocks) dsdBlocks_.Finish(digest_);
  unsigned char computed[16];
  unsigned char stored[16];
  digest_.Finish(computed);
  if (!decoder_.StoredMd5(stored)) {
    findings.md5Unreadable = true;
    return true;
  }
  WriteDigestLine(findings.dataLine, "data: ", computed);
  WriteDigestLine(findings.md5Line, " md5: ", stored);
  findings.md5Compared = true;
  findings.md5Mismatch = memcmp(computed, stored, 16) != 0;
  return true;
}

// WavPack 1 to 3 files are decoded by the library on one thread whatever it
// is given, and a short file costs more in hand-overs than a thread beside
// it saves: both are checked as on one core.
bool FileCheck::Splits(const AudioFormat& format) const {
  if (cores_ <= 1 || format.version < 4) return false;
  return format.totalFrames < 0 || format.totalFrames >= shortestSplit_;
}

bool FileCheck::DecodeInline(const AudioFormat& format, bool checkMd5, const SampleLayout& layout,
                             FileFindings& findings, CheckProgress& progress) {
  const uint32_t chunkFrames = FileFindings::kSampleBufferEntries / static_cast<uint32_t>(format.channels);
  int32_t* samples = samples_.get();
  // The loop never stops on an error: it runs until the library has no more.
  for (;;) {
    if (!progress.Reached(findings.decodedFrames)) return false;
    const uint32_t frames = decoder_.Unpack(samples, FramesToAsk(findings, chunkFrames));
    findings.decodedFrames += frames;
    if (frames == 0 || decoder_.Fault().kind != DiskFault::Kind::None) break;
    if (checkMd5) DigestChunk(samples, frames, format, layout);
  }
  return true;
}

// Each filled run goes to the digest's thread while the next one is
// decoded; the findings wait until the digest has taken the last run. Where
// the library's workers decode the blocks of one call side by side the
// calls are long, many blocks each; otherwise they are one core's. The
// digest's thread and its runs last as long as the decode: a check holds
// them only while it splits a file. Where the system starts no thread the
// file is decoded as on one core.
bool FileCheck::DecodeBeside(const AudioFormat& format, bool checkMd5, const SampleLayout& layout,
                             FileFindings& findings, CheckProgress& progress) {
  SideDigest side(static_cast<uint32_t>(chunksPerRun_) * FileFindings::kSampleBufferEntries);
  if (!side.Start()) return DecodeInline(format, checkMd5, layout, findings, progress);
  const uint32_t oneCoresChunk = FileFindings::kSampleBufferEntries / static_cast<uint32_t>(format.channels);
  const uint32_t chunkFrames =
      format.decodedSideBySide ? static_cast<uint32_t>(chunksPerRun_) * oneCoresChunk : oneCoresChunk;
  if (checkMd5) {
    side.Begin([this, &format, &layout](int32_t* samples, uint32_t frames) {
      DigestChunk(samples, frames, format, layout);
    });
  }
  bool reachedTheEnd = true;
  for (;;) {
    if (!progress.Reached(findings.decodedFrames)) {
      reachedTheEnd = false;
      break;
    }
    int32_t* samples = side.RunToFill();
    const uint32_t frames = decoder_.Unpack(samples, FramesToAsk(findings, chunkFrames));
    findings.decodedFrames += frames;
    if (frames == 0 || decoder_.Fault().kind != DiskFault::Kind::None) break;
    if (checkMd5) side.Hand(frames);
  }
  side.Finish();
  return reachedTheEnd;
}

void FileCheck::DigestChunk(int32_t* samples, uint32_t frames, const AudioFormat& format,
                            const SampleLayout& layout) {
  if (layout.dsdBlocks) {
    dsdBlocks_.Add(samples, frames, digest_);
  } else {
    const size_t bytes = PackSamples(samples, static_cast<size_t>(frames) * format.channels, layout);
    digest_.Update(samples, static_cast<uint32_t>(bytes));
  }
}
