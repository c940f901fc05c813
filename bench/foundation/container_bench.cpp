// Container hot paths beside their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

using namespace qeLibrary;

namespace {

constexpr int kValues = 1000000;

void VectorAdd_qeContainerVector(benchmark::State& state) {
  for (auto _ : state) {
    qeContainerVector<int> v;
    for (int i = 0; i < kValues; ++i) v.Add(i);
    benchmark::DoNotOptimize(v.GetAt(kValues - 1));
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(VectorAdd_qeContainerVector)->Unit(benchmark::kMillisecond);

void VectorAdd_stdVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<int> v;
    for (int i = 0; i < kValues; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v[kValues - 1]);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(VectorAdd_stdVector)->Unit(benchmark::kMillisecond);

constexpr int kKeys = 1000000;

// Net-like names in a scrambled order, so that neither map sees sorted input.
const std::vector<std::string>& StdKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    out.reserve(kKeys);
    char text[32];
    for (uint32_t i = 0; i < kKeys; ++i) {
      const uint32_t n = static_cast<uint32_t>((uint64_t{i} * 7919u) % kKeys);
      std::snprintf(text, sizeof text, "NET_%07u", n);
      out.emplace_back(text);
    }
    return out;
  }();
  return keys;
}

const std::vector<qeString>& QeKeys() {
  static const std::vector<qeString> keys = [] {
    std::vector<qeString> out;
    out.reserve(kKeys);
    for (const std::string& k : StdKeys()) out.emplace_back(k.c_str());
    return out;
  }();
  return keys;
}

void MapInsert_qeContainerMap(benchmark::State& state) {
  const auto& keys = QeKeys();
  for (auto _ : state) {
    qeContainerMap<qeString, int> map;
    for (int i = 0; i < kKeys; ++i) map.SetAt(keys[i], i);
    benchmark::DoNotOptimize(map.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapInsert_qeContainerMap)->Unit(benchmark::kMillisecond)->Iterations(3);

void MapInsert_stdMap(benchmark::State& state) {
  const auto& keys = StdKeys();
  for (auto _ : state) {
    std::map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapInsert_stdMap)->Unit(benchmark::kMillisecond)->Iterations(3);

void MapLookup_qeContainerMap(benchmark::State& state) {
  const auto& keys = QeKeys();
  qeContainerMap<qeString, int> map;
  for (int i = 0; i < kKeys; ++i) map.SetAt(keys[i], i);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = kKeys - 1; i >= 0; --i) sum += map.Lookup(keys[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapLookup_qeContainerMap)->Unit(benchmark::kMillisecond)->Iterations(3);

void MapLookup_stdMap(benchmark::State& state) {
  const auto& keys = StdKeys();
  std::map<std::string, int> map;
  for (int i = 0; i < kKeys; ++i) map[keys[i]] = i;
  for (auto _ : state) {
    int64_t sum = 0;
    for (int i = kKeys - 1; i >= 0; --i) {
      auto found = map.find(keys[i]);
      sum += found != map.end() ? found->second : 0;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(MapLookup_stdMap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
