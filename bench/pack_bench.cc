// Cost of packing one decode call's worth of samples (174,762) into the
// digest's byte layout, for the widths a check meets most.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "check/sample_layout.h"

static const size_t kSamples = 174762;

static void BM_PackSamples(benchmark::State& state) {
  SampleLayout layout;
  layout.bytesPerSample = static_cast<int>(state.range(0));
  std::vector<int32_t> decoded(kSamples);
  std::mt19937 random(1);
  const int shift = 32 - 8 * layout.bytesPerSample;
  for (auto& sample : decoded) sample = static_cast<int32_t>(random()) >> shift;
  std::vector<int32_t> buffer(kSamples);
  for (auto _ : state) {
    state.PauseTiming();
    buffer = decoded;
    state.ResumeTiming();
    benchmark::DoNotOptimize(PackSamples(buffer.data(), kSamples, layout));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSamples));
}
BENCHMARK(BM_PackSamples)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);
