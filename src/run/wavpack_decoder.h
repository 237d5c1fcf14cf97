#pragma once
#include <memory>

#include "platform/file_system.h"
#include "run/audio_decoder.h"
#include "run/correction_file_finder.h"

typedef struct WavpackContext WavpackContext;
class WavpackStream;

// AudioDecoder over libwavpack. The file and its correction file are opened
// here, through the file system, and handed to the library as streams: the
// library never opens a file by name, so every open and every read that
// fails is known with the system's own reason.
class WavpackDecoder : public AudioDecoder {
 public:
  explicit WavpackDecoder(FileSystem& fileSystem);
  WavpackDecoder(const WavpackDecoder&) = delete;
  WavpackDecoder& operator=(const WavpackDecoder&) = delete;
  ~WavpackDecoder() override;

  bool Open(const char* path, char* errorText) override;
  AudioFormat Format() override;
  uint32_t Unpack(int32_t* samples, uint32_t frames) override;
  const DiskFault& Fault() override { return fault_; }
  int CrcErrors() override;
  bool StoredMd5(unsigned char digest[16]) override;
  void Close() override;
  const char* LibraryVersion() override;

 private:
  bool OpenCorrectionFile(const char* path);
  bool OpenContext(char* errorText);

  FileSystem& fileSystem_;
  CorrectionFileFinder correctionFiles_;
  DiskFault fault_;
  std::unique_ptr<WavpackStream> file_;
  std::unique_ptr<WavpackStream> correction_;
  std::string correctionRefusal_;  // why a correction file beside the file could not be opened
  WavpackContext* context_ = nullptr;
  int64_t declaredFrames_ = -1;
};
