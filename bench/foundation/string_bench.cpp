// Appending a megabyte to a qeString beside std::string doing the same.
//
// qeString counts its length on every call (nothing is cached, so callers may
// write into the buffer), which makes byte-by-byte appending quadratic in the
// text's length; the chunked form shows the cost per call instead.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/qeString.h"

using qeLibrary::qeString;

namespace {

constexpr int kBytes = 1000000;
constexpr int kChunk = 64;

const char* Chunk() {
  static const std::string chunk(kChunk, 'x');
  return chunk.c_str();
}

void BM_QeStringAppendByte(benchmark::State& state) {
  for (auto _ : state) {
    qeString s;
    for (int i = 0; i < kBytes; ++i) s.Append('x');
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_QeStringAppendByte)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StdStringAppendByte(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < kBytes; ++i) s += 'x';
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_StdStringAppendByte)->Unit(benchmark::kMillisecond);

void BM_QeStringAppendChunk(benchmark::State& state) {
  const char* chunk = Chunk();
  for (auto _ : state) {
    qeString s;
    for (int i = 0; i < kBytes / kChunk; ++i) s.Append(chunk);
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetBytesProcessed(state.iterations() * (kBytes / kChunk) * kChunk);
}
BENCHMARK(BM_QeStringAppendChunk)->Unit(benchmark::kMillisecond);

void BM_StdStringAppendChunk(benchmark::State& state) {
  const char* chunk = Chunk();
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < kBytes / kChunk; ++i) s.append(chunk);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(state.iterations() * (kBytes / kChunk) * kChunk);
}
BENCHMARK(BM_StdStringAppendChunk)->Unit(benchmark::kMillisecond);

}  // namespace
