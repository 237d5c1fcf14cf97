// The floor a check is measured against: opens a WavPack file the way the
// checker does, decodes it to the end into a buffer of the same size, in
// chunks of the same size, and does nothing with the samples.
//
//   decode_only FILE.wv            the library opens and reads the file itself
//   decode_only --stream FILE.wv   the program's decoder reads it, through the
//                                  file system and its stream reader
#include <wavpack/wavpack.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_system.h"
#include "platform/process_start.h"
#include "check/file_findings.h"
#include "wavpack/wavpack_decoder.h"

static const uint32_t kSampleBufferEntries = FileFindings::kSampleBufferEntries;

// The same decode through the program's own reader.
static int DecodeThroughStream(const char* path) {
  PieceReading pieceReading;
  WavpackDecoder decoder(SystemFileSystem(), pieceReading);
  char errorText[AudioDecoder::kErrorTextSize] = "";
  if (!decoder.Open(path, errorText)) {
    fprintf(stderr, "decode_only: %s: %s\n", path, errorText);
    return 1;
  }
  const uint32_t chunkFrames = kSampleBufferEntries / static_cast<uint32_t>(decoder.Format().channels);
  std::unique_ptr<int32_t[]> samples(new int32_t[kSampleBufferEntries]);
  uint64_t frames = 0;
  while (const uint32_t decoded = decoder.Unpack(samples.get(), chunkFrames)) frames += decoded;
  printf("%llu frames, %d bad blocks\n", static_cast<unsigned long long>(frames), decoder.CrcErrors());
  return decoder.Fault().kind == DiskFault::Kind::None ? 0 : 1;
}

int main(int argc, char** argv) {
  // The process set up as the program sets itself up (its allocator among
  // it), so that the floor and a check differ only in the check's own work.
  PrepareProcess();
  if (argc == 3 && strcmp(argv[1], "--stream") == 0) return DecodeThroughStream(argv[2]);
  if (argc != 2) {
    fprintf(stderr, "usage: decode_only [--stream] FILE.wv\n");
    return 2;
  }
  char errorText[80] = "";
  WavpackContext* context =
      WavpackOpenFileInput(argv[1], errorText, OPEN_WVC | OPEN_ALT_TYPES | OPEN_DSD_NATIVE, 0);
  if (context == nullptr) {
    fprintf(stderr, "decode_only: %s: %s\n", argv[1], errorText);
    return 1;
  }
  const int channels = WavpackGetNumChannels(context);
  if (channels < 1 || static_cast<uint32_t>(channels) > kSampleBufferEntries) {
    fprintf(stderr, "decode_only: %s: %d channels\n", argv[1], channels);
    WavpackCloseFile(context);
    return 1;
  }
  const uint32_t chunkFrames = kSampleBufferEntries / static_cast<uint32_t>(channels);
  std::unique_ptr<int32_t[]> samples(new int32_t[kSampleBufferEntries]);
  uint64_t frames = 0;
  for (;;) {
    const uint32_t decoded = WavpackUnpackSamples(context, samples.get(), chunkFrames);
    if (decoded == 0) break;
    frames += decoded;
  }
  const int crcErrors = WavpackGetNumErrors(context);
  WavpackCloseFile(context);
  // Printed so the decode cannot be judged unused; the script sends it nowhere.
  printf("%llu frames, %d bad blocks\n", static_cast<unsigned long long>(frames), crcErrors);
  return 0;
}
