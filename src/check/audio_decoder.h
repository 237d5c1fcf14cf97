#pragma once
#include <cstdint>
#include <string>

// The figures of an opened file that the check needs, in the program's own
// terms: only the decoder knows the library's.
struct AudioFormat {
  bool lossless = false;   // decodes to exactly the source's audio
  bool storesSum = false;  // the file says it carries an MD5 sum of the audio
  // The byte layout of the source file the sum covers.
  bool bigEndian = false;      // most significant byte first (AIFF, some CAF)
  bool signedBytes = false;    // one-byte samples were signed (AIFF, some CAF)
  bool unsignedWords = false;  // samples of two bytes or more were unsigned
  bool dsd = false;            // DSD audio: each sample one byte of the bitstream
  bool dsdLsbFirst = false;    // that bitstream stored least significant bit first
  bool dsdInBlocks = false;    // held in 4,096-byte blocks per channel (DSF)
  int bitsPerSample = 0;
  int bytesPerSample = 0;
  int channels = 0;
  int version = 0;        // major format version, 1 to 5
  int64_t totalFrames = -1;  // -1: the file does not declare its length
  // False for a file that states no length (encoded through a pipe): its
  // totalFrames is where its last block ends, which a cut at a block
  // boundary moves along.
  bool lengthStated = true;
  // A hybrid file whose encoder wrote a correction file, checked without
  // one: its lossy part is proven, its lossless audio is not.
  bool withoutItsCorrectionFile = false;
  // The correction file decoded with the file, as found; empty when none is.
  std::string correctionFile;
  // Its blocks are decoded on several threads, those of one call side by
  // side: long calls pay.
  bool decodedSideBySide = false;
  // Its first block with audio carries a checksum of its own (WavPack 5 and
  // later): its blocks can be checked without decoding them.
  bool blockChecksums = false;
};

// What the disk did to a check, beyond what the file holds: a read it
// failed, or a correction file that a hybrid file needs and cannot have:
// one beside it that cannot be opened, one the library did not take (an
// empty one), or a folder that could not be searched for it.
struct DiskFault {
  enum class Kind { None, ReadFailed, CorrectionUnopenable, CorrectionUnusable, CorrectionUnsearchable };
  Kind kind = Kind::None;
  bool inCorrectionFile = false;  // ReadFailed: the read was of the correction file
  uint64_t offset = 0;            // ReadFailed: the first failing sector of the read
  std::string message;            // the system's (the library's, or "empty", for an unusable one)
};

class CheckProgress;

// What a quick check of a file found: its blocks (and its correction
// file's) walked and each one's checksum tested, none of them decoded.
struct BlockFindings {
  bool walked = false;  // false: the decoder walks no blocks, and nothing was judged
  bool stopped = false;  // the run ended before the walk did
  uint64_t frames = 0;  // the frames of the file's blocks, in order
  int badBlocks = 0;    // the file's blocks that failed a checksum or stand out of order
  int badCorrectionBlocks = 0;  // the correction file's, its frames against the file's among them
  bool sumFound = false;  // a sound block of the file holds the MD5 sum of the audio
};

// One audio file open for decoding. The real one wraps libwavpack; the tests
// use a scripted fake to reach states no real file produces.
class AudioDecoder {
 public:
  static constexpr int kErrorTextSize = 256;  // the library needs at least 80

  virtual ~AudioDecoder() = default;

  // Opens a file (and its correction file when present). On failure
  // errorText holds the system's message when the file cannot be opened,
  // the library's when its content is refused; unless Fault() tells of a
  // disk fault instead.
  virtual bool Open(const char* path, char* errorText) = 0;
  virtual AudioFormat Format() = 0;

  // The threads the files opened from now on may be decoded on, the
  // caller's among them; 1 decodes on the caller's alone, and so does a
  // file that declares fewer than shortestFile frames. A decoder that
  // decodes on one thread only takes no notice.
  virtual void SetThreads(int /*threads*/, int64_t /*shortestFile*/) {}

  // Opens the open file again from its start, through the descriptors
  // already open: never by name, so that a file replaced since is not mixed
  // into the verdict. On failure as Open.
  virtual bool OpenAgain(char* errorText) = 0;
  // Opens the open file again from its start as OpenAgain does, its
  // correction file left out: a hybrid file's lossy part alone, judged by
  // its own blocks.
  virtual bool OpenAgainWithoutCorrectionFile(char* errorText) = 0;

  // Decodes up to frames frames of interleaved signed 32-bit samples into
  // samples; 0 at the end of the audio.
  virtual uint32_t Unpack(int32_t* samples, uint32_t frames) = 0;

  // The first disk fault since Open; after a failed read nothing more is
  // read, and Unpack gives no more frames.
  virtual const DiskFault& Fault() = 0;

  // Walks the open file's blocks from its start without decoding them,
  // telling progress the frames walked; a disk fault is kept as Unpack's.
  // For files whose Format() tells of block checksums; afterwards the file
  // is to be opened again before it is decoded.
  virtual BlockFindings WalkBlocks(CheckProgress& /*progress*/) { return BlockFindings(); }

  // Blocks that failed their CRC check so far.
  virtual int CrcErrors() = 0;

  // The MD5 sum stored in the file; false when it carries none readable.
  virtual bool StoredMd5(unsigned char digest[16]) = 0;

  virtual void Close() = 0;

  // The decoding library's version, for the banner.
  virtual const char* LibraryVersion() = 0;
};
