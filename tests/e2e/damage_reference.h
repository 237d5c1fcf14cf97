#pragma once
#include <cstdint>
#include <string>

// The two ways the damage test looks at a file besides the program: what
// WavPack's own verifier says, and what the library decodes from it.

// wvunpack -q -v -m (the legacy-enabled one built beside the library when
// there is one) decodes the file (with its correction file when one lies
// beside it), checks every block's CRC, the frame count and the stored MD5.
struct ReferenceVerdict {
  bool answered = false;  // it ran to its end within the time allowed
  bool damaged = false;   // a nonzero exit, or any text but its MD5 lines
  std::string transcript;
};

ReferenceVerdict AskWvunpack(const std::string& wvPath, int timeoutSeconds);

// The audio the library decodes from a file, correction file included,
// summed up; used to tell whether a damaged file still holds the intact
// file's audio.
struct DecodedAudio {
  bool opened = false;
  int channels = 0;
  uint64_t frames = 0;
  std::string md5;  // of the decoded 32-bit samples as they stand in memory
  int crcErrors = 0;
};

// Decodes at most frameLimit frames, so that a damaged length cannot keep it
// going for ever.
DecodedAudio DecodeAudio(const std::string& wvPath, uint64_t frameLimit);

bool SameAudio(const DecodedAudio& a, const DecodedAudio& b);
