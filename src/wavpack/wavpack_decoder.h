#pragma once
#include <cstdint>
#include <memory>

#include "check/audio_decoder.h"
#include "check/piece_reading.h"
#include "platform/file_system.h"
#include "wavpack/correction_file_finder.h"

typedef struct WavpackContext WavpackContext;
class WavpackStream;

// AudioDecoder over libwavpack. The file and its correction file are opened
// here, through the file system, and handed to the library as streams: the
// library never opens a file by name, so every open and every read that
// fails is known with the system's own reason. Both are read in the long
// pieces of the run's piece reading.
class WavpackDecoder : public AudioDecoder {
 public:
  WavpackDecoder(FileSystem& fileSystem, PieceReading& pieceReading);
  WavpackDecoder(const WavpackDecoder&) = delete;
  WavpackDecoder& operator=(const WavpackDecoder&) = delete;
  ~WavpackDecoder() override;

  bool Open(const char* path, char* errorText) override;
  bool OpenAgain(char* errorText) override;
  bool OpenAgainWithoutCorrectionFile(char* errorText) override;
  void SetThreads(int threads, int64_t shortestFile) override {
    threads_ = threads;
    shortestFile_ = shortestFile;
  }
  AudioFormat Format() override;
  uint32_t Unpack(int32_t* samples, uint32_t frames) override;
  const DiskFault& Fault() override { return fault_; }
  BlockFindings WalkBlocks(CheckProgress& progress) override;
  int CrcErrors() override;
  bool StoredMd5(unsigned char digest[16]) override;
  void Close() override;
  const char* LibraryVersion() override;

 private:
  // Why a correction file a hybrid file needs is not there to read.
  struct CorrectionTrouble {
    std::string refusal;        // it could not be opened: the system's message
    std::string searchFailure;  // the folder could not be searched for it
  };

  CorrectionTrouble OpenCorrectionFile(const char* path);
  bool OpenAudio(char* errorText);
  bool Reopen(bool withCorrectionFile, char* errorText);
  bool DecodesSideBySide(uint32_t firstBlockFlags, int64_t declaredFrames) const;
  bool OpenContext(bool sideBySide, char* errorText);
  bool NeedsNoMissingCorrectionFile(const CorrectionTrouble& trouble);
  bool TakesOnlyACorrectionFile();
  bool MayTakeACorrectionFile();

  FileSystem& fileSystem_;
  PieceReading::Member pieces_;
  CorrectionFileFinder correctionFiles_;
  DiskFault fault_;
  std::unique_ptr<WavpackStream> file_;
  std::unique_ptr<WavpackStream> correction_;
  WavpackContext* context_ = nullptr;
  int64_t declaredFrames_ = -1;
  bool lengthStated_ = true;
  // Where the file's first block with audio stands and how long it is;
  // firstBlockIndex_ is -1 when none was found (a WavPack 1 to 3 file).
  int64_t firstBlockIndex_ = -1;
  uint32_t firstBlockFrames_ = 0;
  bool blockChecksums_ = false;  // that block carries a checksum
  bool correctionFileWritten_ = false;  // the encoder's configuration says it wrote one
  std::string correctionPath_;          // of the correction file opened, as found
  bool correctionLeftOut_ = false;      // opened again without it
  int threads_ = 1;                     // the library's workers and the caller
  int64_t shortestFile_ = 0;            // shorter files are decoded on the caller's alone
  bool decodedSideBySide_ = false;      // the open file's blocks go to the workers
};
