#pragma once
#include "run/audio_decoder.h"

typedef struct WavpackContext WavpackContext;

// AudioDecoder over libwavpack.
class WavpackDecoder : public AudioDecoder {
 public:
  WavpackDecoder() = default;
  WavpackDecoder(const WavpackDecoder&) = delete;
  WavpackDecoder& operator=(const WavpackDecoder&) = delete;
  ~WavpackDecoder() override;

  bool Open(const char* path, char* errorText) override;
  AudioFormat Format() override;
  uint32_t Unpack(int32_t* samples, uint32_t frames) override;
  int CrcErrors() override;
  bool StoredMd5(unsigned char digest[16]) override;
  void Close() override;
  const char* LibraryVersion() override;

 protected:
  // Opens the file at path with these OPEN_* flags; nullptr, with the
  // library's message in errorText, when it cannot. By name here; the fuzz
  // target opens bytes in memory instead.
  virtual WavpackContext* OpenContext(const char* path, char* errorText, int flags);

 private:
  WavpackContext* context_ = nullptr;
};
