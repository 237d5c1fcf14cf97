// The floor a check is measured against: opens a WavPack file the way the
// checker does, decodes it to the end into a buffer of the same size, in
// chunks of the same size, and does nothing with the samples.
#include <wavpack/wavpack.h>

#include <cstdint>
#include <cstdio>
#include <memory>

static const uint32_t kSampleBufferEntries = 174762;

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: decode_only FILE.wv\n");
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
