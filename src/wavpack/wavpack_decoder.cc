#include "wavpack/wavpack_decoder.h"

#include <wavpack/wavpack.h>

#include <cstdio>
#include <string>

#include "check/check_progress.h"
#include "wavpack/block_walk.h"
#include "wavpack/first_audio_block.h"
#include "wavpack/wavpack_stream.h"

namespace {

// Why a file at the correction file's name is not used.
constexpr const char* kNotCorrectionBlocks = "damaged: its blocks are not this file's correction blocks";

void CopyMessage(const std::string& message, char* errorText) {
  std::snprintf(errorText, AudioDecoder::kErrorTextSize, "%s", message.c_str());
}

// The file's own length. A file that lost its beginning opens at a later
// block, and the library counts its length from there; the length is the
// one that block states for the whole file, or, where it states none (some
// encoders write 0 or "unknown" in later blocks), where the library found
// the end plus where the block begins. A stated length that the block's own
// place contradicts is a damaged header, not a lost beginning: the library's
// count stands.
int64_t DeclaredFrames(int64_t libraryCount, bool found, const WavpackHeader& firstBlock) {
  const int64_t firstFrame = found ? GET_BLOCK_INDEX(firstBlock) : 0;
  if (firstFrame <= 0) return libraryCount;
  const int64_t stated = GET_TOTAL_SAMPLES(firstBlock);
  if (stated >= firstFrame + firstBlock.block_samples) return stated;
  if (stated > 0 || libraryCount < 0) return libraryCount;
  return libraryCount + firstFrame;
}

// The open flags' field of worker threads, 0 to 15 of them, as libwavpack
// 5.7 and later read it (OPEN_THREADS_SHFT, OPEN_THREADS_MASK); a library
// before 5.7 (Debian 12's, in a build against the system's) has no workers
// and leaves those bits unread.
constexpr int kThreadsShift = 12;
constexpr int kMostWorkers = 15;
constexpr uint32_t kFirstLibraryWithWorkers = 0x050700;

// The progress of a correction file's walk: the file's own walk has ended.
class AtTheFilesEnd : public CheckProgress {
 public:
  AtTheFilesEnd(CheckProgress& progress, uint64_t frames) : progress_(progress), frames_(frames) {}
  void Started(uint64_t) override {}
  bool Reached(uint64_t) override { return progress_.Reached(frames_); }
  void Ended() override {}

 private:
  CheckProgress& progress_;
  const uint64_t frames_;
};

}  // namespace

WavpackDecoder::WavpackDecoder(FileSystem& fileSystem, PieceReading& pieceReading)
    : fileSystem_(fileSystem), pieces_(pieceReading), correctionFiles_(fileSystem) {}

WavpackDecoder::~WavpackDecoder() { Close(); }

bool WavpackDecoder::Open(const char* path, char* errorText) {
  Close();
  errorText[0] = '\0';
  fault_ = DiskFault();
  std::string message;
  std::unique_ptr<ReadableFile> file = fileSystem_.OpenForReading(path, &message);
  if (file == nullptr) {
    CopyMessage(message, errorText);
    return false;
  }
  file_.reset(new WavpackStream(pieces_.InPieces(std::move(file), false), /*correctionFile=*/false, &fault_));
  const CorrectionTrouble trouble = MayTakeACorrectionFile() ? OpenCorrectionFile(path) : CorrectionTrouble();
  return OpenAudio(errorText) && NeedsNoMissingCorrectionFile(trouble) && TakesOnlyACorrectionFile();
}

// Only a hybrid file takes a correction file: beside any other the folder is
// not searched for one (the library ignores it), so that a lossless file
// costs no look-up and no listing. A file whose first block is not found (a
// WavPack 1 to 3 file) is looked up as before.
bool WavpackDecoder::MayTakeACorrectionFile() {
  WavpackHeader firstBlock;
  return !FindFirstAudioBlock(*file_, &firstBlock, nullptr) || (firstBlock.flags & HYBRID_FLAG) != 0;
}

// The library takes any WavPack file at the correction file's name: a copy
// of the .wv file itself, or another song's, decodes to lossy audio, and
// without a stored sum nothing would tell. What stands there is used only
// when its blocks are correction blocks of this file; anything else is a
// damaged correction file.
bool WavpackDecoder::TakesOnlyACorrectionFile() {
  if (correction_ == nullptr || (WavpackGetMode(context_) & MODE_WVC) == 0 || firstBlockIndex_ < 0) return true;
  const bool fits = IsCorrectionFileOf(*correction_, firstBlockIndex_, firstBlockFrames_);
  if (fault_.kind == DiskFault::Kind::None) {
    if (fits) return true;
    fault_.kind = DiskFault::Kind::CorrectionUnusable;
    fault_.inCorrectionFile = true;
    fault_.message = kNotCorrectionBlocks;
  }
  Close();
  return false;
}

// Reads the file's first block and opens the library's context on what is
// open now; also when the file is opened again through the same streams.
bool WavpackDecoder::OpenAudio(char* errorText) {
  WavpackHeader firstBlock;
  const bool found = FindFirstAudioBlock(*file_, &firstBlock, &correctionFileWritten_);
  firstBlockIndex_ = found ? GET_BLOCK_INDEX(firstBlock) : -1;
  firstBlockFrames_ = found ? firstBlock.block_samples : 0;
  blockChecksums_ = found && (firstBlock.flags & HAS_CHECKSUM) != 0;
  if (!OpenContext(found && DecodesSideBySide(firstBlock.flags, GET_TOTAL_SAMPLES(firstBlock)), errorText))
    return false;
  declaredFrames_ = DeclaredFrames(WavpackGetNumSamples64(context_), found, firstBlock);
  // A file that begins at its first block and states no length there (one
  // encoded through a pipe) declares none. The library counts to where the
  // file's last block ends, which shows a cut inside a block but not one at
  // a block boundary: the count is still compared, and the file is noted.
  lengthStated_ = !found || GET_BLOCK_INDEX(firstBlock) > 0 || GET_TOTAL_SAMPLES(firstBlock) >= 0;
  return true;
}

bool WavpackDecoder::OpenAgain(char* errorText) { return Reopen(/*withCorrectionFile=*/true, errorText); }

bool WavpackDecoder::OpenAgainWithoutCorrectionFile(char* errorText) {
  return Reopen(/*withCorrectionFile=*/false, errorText);
}

bool WavpackDecoder::Reopen(bool withCorrectionFile, char* errorText) {
  if (file_ == nullptr) return false;
  if (context_ != nullptr) context_ = WavpackCloseFile(context_);
  fault_ = DiskFault();
  errorText[0] = '\0';
  correctionLeftOut_ = !withCorrectionFile;
  if (!file_->SeekTo(0) || (correction_ != nullptr && !correction_->SeekTo(0))) return false;
  return OpenAudio(errorText);
}

// A hybrid file is checked whole only with its correction file: one that is
// there but cannot be opened or was not taken, or a folder that could not be
// searched for it, is named, never silently left out. Beside a file that
// needs none it is no concern of the check.
bool WavpackDecoder::NeedsNoMissingCorrectionFile(const CorrectionTrouble& trouble) {
  const int mode = WavpackGetMode(context_);
  if ((mode & MODE_HYBRID) == 0 || (mode & MODE_WVC) != 0) return true;
  if (correction_ != nullptr) {
    // Opened, yet the library reads the file without it: an empty file (the
    // library takes one only when it yields a byte), or one it refused.
    const char* libraryMessage = WavpackGetErrorMessage(context_);
    fault_.kind = DiskFault::Kind::CorrectionUnusable;
    fault_.message = correction_->Length() == 0 || libraryMessage == nullptr || libraryMessage[0] == '\0'
                         ? "empty"
                         : libraryMessage;
  } else if (!trouble.refusal.empty()) {
    fault_.kind = DiskFault::Kind::CorrectionUnopenable;
    fault_.message = trouble.refusal;
  } else if (!trouble.searchFailure.empty()) {
    fault_.kind = DiskFault::Kind::CorrectionUnsearchable;
    fault_.message = trouble.searchFailure;
  } else {
    return true;
  }
  fault_.inCorrectionFile = true;
  Close();
  return false;
}

WavpackDecoder::CorrectionTrouble WavpackDecoder::OpenCorrectionFile(const char* path) {
  CorrectionTrouble trouble;
  const CorrectionLookup lookup = correctionFiles_.Find(path);
  trouble.searchFailure = lookup.failure;
  if (lookup.path.empty()) return trouble;
  std::unique_ptr<ReadableFile> file = fileSystem_.OpenForReading(lookup.path.c_str(), &trouble.refusal);
  if (file == nullptr) return trouble;
  correction_.reset(new WavpackStream(pieces_.InPieces(std::move(file), true), /*correctionFile=*/true, &fault_));
  correctionPath_ = lookup.path;
  return trouble;
}

// The library's workers decode the blocks of one long call side by side.
// Where its findings on a damaged file would then depend on where the calls
// end or on the workers, the file is decoded on the caller's thread alone:
// files of several streams (more than two channels), whose streams the
// workers share out; a mono file, where the library counts a stray stereo
// block once per call; a file decoded with its correction file, whose
// damaged blocks the library mutes from where a call reaches them. Where no
// block of version 4 or later was found (an old file, or a damaged one) the
// workers would never decode. A file that states a length shorter than
// shortestFile_ gains less than the workers cost.
bool WavpackDecoder::DecodesSideBySide(uint32_t flags, int64_t declaredFrames) const {
  if (declaredFrames >= 0 && declaredFrames < shortestFile_) return false;
  if (WavpackGetLibraryVersion() < kFirstLibraryWithWorkers) return false;
  const bool oneStream = (flags & INITIAL_BLOCK) != 0 && (flags & FINAL_BLOCK) != 0;
  const bool withCorrectionFile = correction_ != nullptr && !correctionLeftOut_;
  return threads_ > 1 && oneStream && (flags & MONO_FLAG) == 0 && !withCorrectionFile;
}

bool WavpackDecoder::OpenContext(bool sideBySide, char* errorText) {
  // OPEN_ALT_TYPES: without it the library hides the MD5 of files made from
  // AIFF or CAF sources. OPEN_DSD_NATIVE: without it DSD files are refused;
  // with it each sample is one byte of the DSD bitstream.
  int flags = OPEN_ALT_TYPES | OPEN_DSD_NATIVE;
  const int workers = threads_ - 1 < kMostWorkers ? threads_ - 1 : kMostWorkers;
  decodedSideBySide_ = sideBySide;
  if (sideBySide) flags |= workers << kThreadsShift;
  WavpackStream* correction = correctionLeftOut_ ? nullptr : correction_.get();
  context_ = WavpackOpenFileInputEx64(WavpackStream::Reader(), file_.get(), correction, errorText, flags, 0);
  if (context_ != nullptr && fault_.kind == DiskFault::Kind::None) return true;
  // A read that failed while the library read the header is named as what
  // it is, not as the library's guess ("can't read all of WavPack file!").
  Close();
  return false;
}

AudioFormat WavpackDecoder::Format() {
  AudioFormat format;
  // Only bit tests: the mode carries the qualify mode in its high bits too.
  const int mode = WavpackGetMode(context_);
  const int qualify = WavpackGetQualifyMode(context_);
  format.lossless = (mode & MODE_LOSSLESS) != 0;
  format.storesSum = (mode & MODE_MD5) != 0;
  format.bigEndian = (qualify & QMODE_BIG_ENDIAN) != 0;
  format.signedBytes = (qualify & QMODE_SIGNED_BYTES) != 0;
  format.unsignedWords = (qualify & QMODE_UNSIGNED_WORDS) != 0;
  format.dsd = (qualify & QMODE_DSD_AUDIO) != 0;
  format.dsdLsbFirst = (qualify & QMODE_DSD_LSB_FIRST) != 0;
  format.dsdInBlocks = (qualify & QMODE_DSD_IN_BLOCKS) != 0;
  format.bitsPerSample = WavpackGetBitsPerSample(context_);
  format.bytesPerSample = WavpackGetBytesPerSample(context_);
  format.channels = WavpackGetNumChannels(context_);
  format.version = WavpackGetVersion(context_);
  format.totalFrames = declaredFrames_;
  format.decodedSideBySide = decodedSideBySide_;
  format.blockChecksums = blockChecksums_;
  format.lengthStated = lengthStated_;
  format.withoutItsCorrectionFile = correctionFileWritten_ && (mode & MODE_HYBRID) != 0 && (mode & MODE_WVC) == 0;
  if ((mode & MODE_WVC) != 0) format.correctionFile = correctionPath_;
  return format;
}

uint32_t WavpackDecoder::Unpack(int32_t* samples, uint32_t frames) {
  if (fault_.kind != DiskFault::Kind::None) return 0;
  return WavpackUnpackSamples(context_, samples, frames);
}

// Progress follows the file's walk; the correction file's follows at the
// file's end, as its frames are the file's again.
BlockFindings WavpackDecoder::WalkBlocks(CheckProgress& progress) {
  BlockFindings found;
  if (file_ == nullptr) return found;
  const int channels = WavpackGetNumChannels(context_);
  const StreamBlocks blocks = ::WalkBlocks(*file_, channels, progress);
  found.walked = true;
  found.stopped = blocks.stopped;
  found.frames = blocks.frames;
  found.badBlocks = blocks.badBlocks;
  found.sumFound = blocks.sumFound;
  const bool withCorrection = correction_ != nullptr && (WavpackGetMode(context_) & MODE_WVC) != 0;
  if (!withCorrection || blocks.stopped || fault_.kind != DiskFault::Kind::None) return found;
  AtTheFilesEnd end(progress, blocks.frames);
  const StreamBlocks corrections = ::WalkBlocks(*correction_, channels, end);
  found.stopped = corrections.stopped;
  found.badCorrectionBlocks = corrections.badBlocks + (corrections.frames == blocks.frames ? 0 : 1);
  return found;
}

int WavpackDecoder::CrcErrors() { return WavpackGetNumErrors(context_); }

bool WavpackDecoder::StoredMd5(unsigned char digest[16]) {
  return WavpackGetMD5Sum(context_, digest) != 0;
}

void WavpackDecoder::Close() {
  if (context_ != nullptr) context_ = WavpackCloseFile(context_);
  file_.reset();
  correction_.reset();
  declaredFrames_ = -1;
  lengthStated_ = true;
  firstBlockIndex_ = -1;
  firstBlockFrames_ = 0;
  blockChecksums_ = false;
  correctionFileWritten_ = false;
  correctionPath_.clear();
  correctionLeftOut_ = false;
  decodedSideBySide_ = false;
}

const char* WavpackDecoder::LibraryVersion() { return WavpackGetLibraryVersionString(); }
