// The design compare's layer pairing by name with 5,000 layers on each
// side. No name is equal to another, so nothing pairs in the first pass and
// the best-prefix pass compares every comparison name with every reference
// name before the assignment. No other program pairs layers this way, so
// there is no peer; the figure to watch is the time (goal: under 1 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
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

// 5,000 layers a side whose names share their first `shared` letters (200
// and 1,000), reference "<stem>R0042", comparison "<stem>c0042x": nothing
// is equal, every comparison name shares the stem and one letter more with
// many reference names. Arg 0 is the pairing before the best-prefix pass
// searched the sorted names: every comparison name walked every open
// reference name (kept here as it was, the peer of the same run).
std::vector<stCompareLayer> Stemmed(size_t shared, const char* tail) {
  std::vector<stCompareLayer> out = Layers(tail);
  const std::string stem(shared, 's');
  for (stCompareLayer& l : out) l.name = l.label = stem + l.name;
  return out;
}

size_t Shared(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// The best-prefix pass as it was: every comparison name against every
// reference name. Nothing is equal here and nothing taken, so this is all
// the pairing did besides the map fills both versions share.
size_t WalkEveryPair(const std::vector<stCompareLayer>& reference, const std::vector<stCompareLayer>& comparison) {
  std::vector<std::string> refLower, cmpLower;
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  for (const stCompareLayer& l : reference) refLower.push_back(lower(l.name));
  for (const stCompareLayer& l : comparison) cmpLower.push_back(lower(l.name));
  size_t matched = 0;
  for (size_t c = 0; c < comparison.size(); ++c) {
    size_t best = 0;
    for (size_t r = 0; r < reference.size(); ++r) best = std::max(best, Shared(cmpLower[c], refLower[r]));
    matched += best > 0 ? 1 : 0;
  }
  return matched;
}

void BM_PairByNameSharedStem(benchmark::State& state) {
  const size_t shared = static_cast<size_t>(state.range(1));
  const std::vector<stCompareLayer> reference = Stemmed(shared, "R%04d");
  const std::vector<stCompareLayer> comparison = Stemmed(shared, "r%04dx");
  size_t paired = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      paired = WalkEveryPair(reference, comparison);
    } else {
      const std::vector<int32_t> result = qePairCompareLayers(reference, comparison, false);
      paired = 0;
      for (int32_t p : result) paired += p >= 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(paired);
  }
  state.counters["paired"] = static_cast<double>(paired);
}
BENCHMARK(BM_PairByNameSharedStem)
    ->Args({0, 200})
    ->Args({1, 200})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
