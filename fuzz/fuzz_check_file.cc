// The whole check of one file, fed arbitrary bytes: the library opens them
// from memory (WavpackOpenFileInputEx64 over a stream reader), and the
// verifier decodes to the end in its own chunks, packs the samples in the
// source's layout, digests them and writes its verdict. The library is built
// with its legacy decoder (WavPack 1 to 3 files, old code that hostile files
// reach) and, like everything here, with the sanitizers and libFuzzer's
// coverage (scripts/fuzz.sh), so a fault in it shows too.
#include <wavpack/wavpack.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/fake_clock_source.h"
#include "common/fake_file_system.h"
#include "desktop/console_style.h"
#include "fuzz_check.h"
#include "platform/console.h"
#include "run/bad_files_report.h"
#include "run/file_verifier.h"
#include "run/wavpack_decoder.h"

namespace {

// A read-only stream over the input's bytes, as the library's file reader
// would see a file that holds them.
struct MemoryStream {
  const uint8_t* data;
  int64_t size;
  int64_t position = 0;
  int pushedBack = EOF;
};

MemoryStream* StreamOf(void* id) { return static_cast<MemoryStream*>(id); }

int32_t ReadBytes(void* id, void* out, int32_t count) {
  MemoryStream* stream = StreamOf(id);
  uint8_t* bytes = static_cast<uint8_t*>(out);
  int32_t done = 0;
  if (count > 0 && stream->pushedBack != EOF) {
    bytes[done++] = static_cast<uint8_t>(stream->pushedBack);
    stream->pushedBack = EOF;
  }
  const int64_t left = std::max<int64_t>(0, stream->size - stream->position);
  const int32_t taken = static_cast<int32_t>(std::min<int64_t>(count - done, left));
  if (taken > 0) std::memcpy(bytes + done, stream->data + stream->position, static_cast<size_t>(taken));
  stream->position += taken;
  return done + taken;
}

int32_t WriteBytes(void*, void*, int32_t) { return 0; }

int64_t Position(void* id) {
  MemoryStream* stream = StreamOf(id);
  return stream->position - (stream->pushedBack != EOF ? 1 : 0);
}

int SetPosition(MemoryStream* stream, int64_t position) {
  if (position < 0 || position > stream->size) return -1;
  stream->position = position;
  stream->pushedBack = EOF;
  return 0;
}

int SetPositionAbsolute(void* id, int64_t position) { return SetPosition(StreamOf(id), position); }

int SetPositionRelative(void* id, int64_t delta, int mode) {
  MemoryStream* stream = StreamOf(id);
  const int64_t base = mode == SEEK_SET ? 0 : mode == SEEK_END ? stream->size : Position(id);
  return SetPosition(stream, base + delta);
}

int PushBackByte(void* id, int byte) {
  MemoryStream* stream = StreamOf(id);
  if (stream->pushedBack != EOF) return EOF;
  stream->pushedBack = byte;
  return byte;
}

int64_t Length(void* id) { return StreamOf(id)->size; }
int CanSeek(void*) { return 1; }
int TruncateHere(void*) { return -1; }
int CloseStream(void*) { return 0; }

WavpackStreamReader64 kReader = {ReadBytes,   WriteBytes, Position, SetPositionAbsolute, SetPositionRelative,
                                 PushBackByte, Length,     CanSeek,  TruncateHere,        CloseStream};

// The program's decoder, opening the input's bytes instead of a file by
// name, with the same flags. There is no correction file.
class MemoryDecoder : public WavpackDecoder {
 public:
  MemoryDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

 protected:
  WavpackContext* OpenContext(const char*, char* errorText, int flags) override {
    stream_ = MemoryStream{data_, static_cast<int64_t>(size_)};
    return WavpackOpenFileInputEx64(&kReader, &stream_, nullptr, errorText, flags & ~OPEN_FILE_UTF8, 0);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  MemoryStream stream_ = {nullptr, 0};
};

class SilentConsole : public Console {
 public:
  void Write(const char*, size_t) override {}
  void SetTextAttribute(int) override {}
  void Flush() override {}
  void PrepareWindow(const char*, int) override {}
  void DetectPlatform() override {}
  void SoundAlarm() override {}
  void WaitForKey() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryDecoder decoder(data, size);
  SilentConsole silent;
  ConsoleStyle console(silent);
  FakeClockSource clock;
  FakeFileSystem disk;
  disk.AddFolder("/music");
  BadFilesReport report(disk);
  FUZZ_CHECK(report.Open("/music"), "the report opens on the in-memory disk");

  FileVerifier verifier(decoder, console, clock);
  const FileOutcome outcome =
      verifier.Open("/music/input.wv") ? verifier.Verify("/music/input.wv", report)
                                        : verifier.ReportOpenFailure("/music/input.wv", report);
  FUZZ_CHECK(outcome != FileOutcome::ReportWriteFailed, "the in-memory report takes every write");
  // A failed file is listed, and only then.
  const bool listed = !disk.Contents("/music/BadFiles.txt").empty();
  FUZZ_CHECK(listed == (outcome == FileOutcome::Failed), "a file is listed exactly when it fails");
  return 0;
}
