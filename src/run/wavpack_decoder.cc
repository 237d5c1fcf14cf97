#include "run/wavpack_decoder.h"

#include <wavpack/wavpack.h>

#include <string>

#include "platform/path_style.h"
#include "platform/reachable_path.h"

WavpackDecoder::~WavpackDecoder() { Close(); }

bool WavpackDecoder::Open(const char* path, char* errorText) {
  Close();
  errorText[0] = '\0';
  // OPEN_ALT_TYPES: without it the library hides the MD5 of files made from
  // AIFF or CAF sources. OPEN_DSD_NATIVE: without it DSD files are refused;
  // with it each sample is one byte of the DSD bitstream. OPEN_FILE_UTF8:
  // the name is UTF-8, which the library's Windows build opens as a wide
  // name (the file and its correction file) instead of in the ANSI code page.
  const int flags = OPEN_WVC | OPEN_ALT_TYPES | OPEN_DSD_NATIVE | OPEN_FILE_UTF8;
  context_ = OpenContext(path, errorText, flags);
  return context_ != nullptr;
}

WavpackContext* WavpackDecoder::OpenContext(const char* path, char* errorText, int flags) {
  // The library opens the file and its correction file by name, both within
  // this one call and never again, so a file whose path is too long to open
  // by name needs its reachable form only until the call returns.
  const ReachablePath reachable(path);
  // The library reads standard input for any name that begins with "-": a
  // relative path such as -rf.wv is handed over as ./-rf.wv.
  std::string name = reachable.Text();
  if (name[0] == '-') name = std::string(".") + kPathSeparator + name;
  return WavpackOpenFileInput(name.c_str(), errorText, flags, 0);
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
  format.totalFrames = WavpackGetNumSamples64(context_);
  return format;
}

uint32_t WavpackDecoder::Unpack(int32_t* samples, uint32_t frames) {
  return WavpackUnpackSamples(context_, samples, frames);
}

int WavpackDecoder::CrcErrors() { return WavpackGetNumErrors(context_); }

bool WavpackDecoder::StoredMd5(unsigned char digest[16]) {
  return WavpackGetMD5Sum(context_, digest) != 0;
}

void WavpackDecoder::Close() {
  if (context_ != nullptr) context_ = WavpackCloseFile(context_);
}

const char* WavpackDecoder::LibraryVersion() { return WavpackGetLibraryVersionString(); }
