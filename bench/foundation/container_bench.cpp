// Container hot paths beside their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/qeContainerVector.h"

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

}  // namespace
