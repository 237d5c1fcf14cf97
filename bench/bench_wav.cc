// Writes a deterministic, non-silent PCM WAV file for the speed benchmark:
// a few slowly gliding partials per channel over a coloured noise floor, so
// that WavPack compresses it about as hard as it compresses music.
//
//   bench_wav OUT.wav SECONDS CHANNELS BITS   (BITS: 16 or 24; 44,100 Hz)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void PutLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<unsigned char>(value >> (8 * b)));
}

// xorshift32: the same numbers on every machine and every run.
uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: bench_wav OUT.wav SECONDS CHANNELS BITS\n");
    return 2;
  }
  const double seconds = atof(argv[2]);
  const int channels = atoi(argv[3]);
  const int bits = atoi(argv[4]);
  if (seconds <= 0 || channels < 1 || channels > 8 || (bits != 16 && bits != 24)) {
    fprintf(stderr, "bench_wav: bad arguments\n");
    return 2;
  }
  const uint32_t rate = 44100;
  const uint64_t frames = static_cast<uint64_t>(seconds * rate);
  const int bytesPerSample = bits / 8;
  const uint64_t dataBytes = frames * channels * bytesPerSample;
  if (dataBytes > 0xffffffffull - 100) {
    fprintf(stderr, "bench_wav: too long for a WAV file\n");
    return 2;
  }

  FILE* file = fopen(argv[1], "wb");
  if (file == nullptr) {
    perror(argv[1]);
    return 1;
  }
  // WAVE_FORMAT_EXTENSIBLE header, which every channel count and width allows.
  std::vector<unsigned char> header;
  const uint32_t formatSize = 40;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  PutLittleEndian(header, static_cast<uint32_t>(4 + 8 + formatSize + 8 + dataBytes), 4);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(header, formatSize, 4);
  PutLittleEndian(header, 0xfffe, 2);
  PutLittleEndian(header, channels, 2);
  PutLittleEndian(header, rate, 4);
  PutLittleEndian(header, rate * channels * bytesPerSample, 4);
  PutLittleEndian(header, channels * bytesPerSample, 2);
  PutLittleEndian(header, bits, 2);
  PutLittleEndian(header, 22, 2);
  PutLittleEndian(header, bits, 2);
  PutLittleEndian(header, (1u << channels) - 1, 4);  // front left, right, centre, ...
  // KSDATAFORMAT_SUBTYPE_PCM
  header.insert(header.end(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00,
                               0xaa, 0x00, 0x38, 0x9b, 0x71});
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(header, static_cast<uint32_t>(dataBytes), 4);
  fwrite(header.data(), 1, header.size(), file);

  const double pi = 3.14159265358979323846;
  const double fullScale = static_cast<double>((1 << (bits - 1)) - 1);
  std::vector<double> phase(channels * 3, 0.0);
  std::vector<double> noise(channels, 0.0);
  uint32_t random = 0x2545f491u;
  std::vector<unsigned char> out;
  out.reserve(1 << 20);
  for (uint64_t frame = 0; frame < frames; ++frame) {
    const double t = static_cast<double>(frame) / rate;
    for (int c = 0; c < channels; ++c) {
      double value = 0.0;
      for (int k = 0; k < 3; ++k) {
        // Each partial glides around its own pitch and swells at its own pace.
        const double base = 110.0 * (k + 1) * (1.0 + 0.25 * c);
        const double frequency = base * (1.0 + 0.02 * std::sin(2 * pi * (0.13 + 0.07 * k) * t));
        double& p = phase[c * 3 + k];
        p += 2 * pi * frequency / rate;
        if (p > 2 * pi) p -= 2 * pi;
        const double swell = 0.6 + 0.4 * std::sin(2 * pi * (0.05 + 0.03 * k + 0.01 * c) * t);
        value += 0.22 / (k + 1) * swell * std::sin(p);
      }
      // White noise through a one-pole low-pass: a hiss that costs bits to code.
      const double white = (static_cast<double>(NextRandom(random)) / 4294967295.0) * 2.0 - 1.0;
      noise[c] = 0.7 * noise[c] + 0.3 * white;
      value += 0.02 * noise[c];
      const int32_t sample = static_cast<int32_t>(std::lround(value * fullScale));
      PutLittleEndian(out, static_cast<uint32_t>(sample), bytesPerSample);
    }
    if (out.size() >= (1u << 20) - 64) {
      fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  fwrite(out.data(), 1, out.size(), file);
  if (fclose(file) != 0) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
