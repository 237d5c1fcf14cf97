/*
 * Gives two separate opinions on a WavPack file. One runs wvunpack as a child process and turns
 * its exit status and text into a verdict; the other decodes the file through the library in this
 * process and boils the audio down to a frame count and an MD5, which SameAudio compares. Nothing
 * is kept between calls.
 */
#include "e2e/damage_reference.h"

#include <wavpack/wavpack.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"

// With -q, wvunpack's only words about a sound file are its MD5 lines, each
// begun with a carriage return and padded with spaces.
static bool OnlyMd5Lines(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // With the carriage returns gone, each MD5 line starts with its 14-character label at column
    // 0, where the comparison below looks.
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) continue;
    if (line.compare(0, 14, "original md5: ") != 0 && line.compare(0, 14, "unpacked md5: ") != 0)
      return false;
  }
  // Silence passes too, so a file that gets no MD5 lines is not called damaged for that.
  return true;
}

// The wvunpack built with the legacy decoder from the library's own source,
// when there is one: Debian's refuses WavPack 1 to 3 files.
static std::string Wvunpack() {
  const std::string legacy = SONAUDIT_LEGACY_WVUNPACK;
  return legacy.empty() ? "wvunpack" : legacy;
}

ReferenceVerdict AskWvunpack(const std::string& wvPath, int timeoutSeconds) {
  ProgramRun run;
  run.timeoutSeconds = timeoutSeconds;
  const ProgramResult result = RunCommand({Wvunpack(), "-q", "-v", "-m", wvPath}, run);
  ReferenceVerdict verdict;
  // A negative status means a signal ended the run. It also sets damaged below, so callers must
  // look at answered first.
  verdict.answered = !result.timedOut && result.exitStatus >= 0;
  verdict.damaged = result.exitStatus != 0 || !OnlyMd5Lines(result.out) || !OnlyMd5Lines(result.err);
  verdict.transcript = "wvunpack exit status " + std::to_string(result.exitStatus) +
                       (result.timedOut ? " (killed: time out)" : "") + "; it said: " + result.out +
                       result.err;
  verdict.transcript.erase(std::remove(verdict.transcript.begin(), verdict.transcript.end(), '\r'),
                           verdict.transcript.end());
  return verdict;
}

// A file that will not open returns the defaults: not opened, no frames, an empty md5.
DecodedAudio DecodeAudio(const std::string& wvPath, uint64_t frameLimit) {
  DecodedAudio audio;
  char error[256];
  WavpackContext* context =
      WavpackOpenFileInput(wvPath.c_str(), error, OPEN_WVC | OPEN_ALT_TYPES | OPEN_DSD_NATIVE, 0);
  if (context == nullptr) return audio;
  audio.opened = true;
  audio.channels = WavpackGetNumChannels(context);
  std::vector<int32_t> samples;
  if (audio.channels > 0) {
    // Keeps the buffer near 65,536 samples whatever the channel count: 6 channels give 10,922
    // frames, or 65,532 samples.
    const uint32_t chunk = std::max(1, 65536 / audio.channels);
    std::vector<int32_t> buffer(static_cast<size_t>(chunk) * audio.channels);
    while (audio.frames < frameLimit) {
      const uint32_t frames = WavpackUnpackSamples(context, buffer.data(), chunk);
      if (frames == 0) break;
      // The library counts frames, one sample for every channel, hence the multiplication; a short
      // last chunk adds only what was decoded.
      samples.insert(samples.end(), buffer.begin(),
                     buffer.begin() + static_cast<size_t>(frames) * audio.channels);
      audio.frames += frames;
    }
  }
  audio.crcErrors = WavpackGetNumErrors(context);
  audio.md5 = Md5Hex(samples.data(), samples.size() * sizeof(int32_t));
  WavpackCloseFile(context);
  return audio;
}

// Two files that both fail to open count as the same. CRC error counts are left out: only the
// decoded result matters.
bool SameAudio(const DecodedAudio& a, const DecodedAudio& b) {
  return a.opened == b.opened && a.channels == b.channels && a.frames == b.frames && a.md5 == b.md5;
}
