// The design compare's layer pairing by name with 5,000 layers on each
// side. No name is equal to another, so nothing pairs in the first pass and
// the best-prefix pass compares every comparison name with every reference
// name before the assignment. No other program pairs layers this way, so
// there is no peer; the figure to watch is the time (goal: under 1 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ui/qeCompareLayerPairing.h"

namespace {

using namespace qeLibrary;

constexpr int kLayers = 5000;

std::vector<stCompareLayer> Layers(const char* format) {
  std::vector<stCompareLayer> out;
  for (int i = 0; i < kLayers; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    stCompareLayer layer;
    layer.id = 0x60010000u + static_cast<uint32_t>(i);
    layer.number = layer.id;
    layer.name = name;
    layer.label = name;
    out.push_back(layer);
  }
  return out;
}

void BM_PairByName5000(benchmark::State& state) {
  const std::vector<stCompareLayer> reference = Layers("Drawing_%04d");
  const std::vector<stCompareLayer> comparison = Layers("drawing_%04d_rev");
  size_t paired = 0;
  for (auto _ : state) {
    const std::vector<int32_t> result = qePairCompareLayers(reference, comparison, false);
    paired = 0;
    for (int32_t p : result) paired += p >= 0 ? 1 : 0;
    benchmark::DoNotOptimize(paired);
  }
  state.counters["paired"] = static_cast<double>(paired);
}
BENCHMARK(BM_PairByName5000)->Unit(benchmark::kMillisecond);

void BM_PairByNumber5000(benchmark::State& state) {
  const std::vector<stCompareLayer> reference = Layers("Drawing_%04d");
  const std::vector<stCompareLayer> comparison = Layers("drawing_%04d_rev");
  for (auto _ : state) benchmark::DoNotOptimize(qePairCompareLayers(reference, comparison, true));
}
BENCHMARK(BM_PairByNumber5000)->Unit(benchmark::kMillisecond);

}  // namespace
