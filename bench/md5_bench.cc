// Throughput of Md5Context against OpenSSL's MD5 over the same 64 MiB of
// bytes, fed in the pieces the verifier uses: one decode call of 174,762
// samples packed at 4 bytes each.
#include "support/md5_context.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

static const size_t kBufferSize = size_t(64) << 20;
// 174,762 * 4 is 699,048 bytes, so 64 MiB splits into 96 full pieces and a last one of 256 bytes.
// A piece is not a multiple of MD5's 64-byte block, so partial blocks carry over between updates.
static const size_t kPieceSize = 174762 * 4;

static const std::vector<unsigned char>& Buffer() {
  // Filled once, on the first call, and then shared; the fixed seed gives both benchmarks the same
  // bytes. Each calls this before its timed loop, which keeps the filling out of the measurement.
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> filled(kBufferSize);
    std::mt19937 random(1);
    for (auto& byte : filled) byte = static_cast<unsigned char>(random());
    return filled;
  }();
  return bytes;
}

static void BM_Md5Context(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = Buffer();
  unsigned char digest[16];
  Md5Context md5;
  for (auto _ : state) {
    md5.Init();
    for (size_t offset = 0; offset < bytes.size(); offset += kPieceSize) {
      // Shortens the last piece to the 256 bytes left, so the read stays inside the buffer.
      size_t length = std::min(kPieceSize, bytes.size() - offset);
      md5.Update(bytes.data() + offset, static_cast<uint32_t>(length));
    }
    md5.Finish(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Md5Context)->Unit(benchmark::kMillisecond);

static void BM_OpenSslMd5(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = Buffer();
  unsigned char digest[16];
  unsigned int digestLength = 0;
  // Allocated once outside the loop and reset by EVP_DigestInit_ex in each iteration, so the
  // timing leaves out allocation.
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  for (auto _ : state) {
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    for (size_t offset = 0; offset < bytes.size(); offset += kPieceSize) {
      size_t length = std::min(kPieceSize, bytes.size() - offset);
      EVP_DigestUpdate(context, bytes.data() + offset, length);
    }
    EVP_DigestFinal_ex(context, digest, &digestLength);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(context);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond);
