// The fill step of the guide generator: the indexed step beside the first
// version that tries every node for every fill and shape and walks every
// node for every join, in the same run, on the same random net (a ground
// net of a 20 x 20 inch board in mils: pads, trace ends, and fills of
// boxes and triangles with ties).
#include <benchmark/benchmark.h>

#include <vector>

#include "model/qeGuideGenerator.h"
#include "tests/model/fill_merge_reference.h"

using namespace qeLibrary;

namespace {

template <class Merge>
void RunMerge(benchmark::State& state, Merge&& merge) {
  const qeTest::FillCase c{"ground net", static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                           static_cast<int>(state.range(2)), 300, false, false, 20000};
  std::mt19937 random(135);
  const qeTest::FillNet net(c, random);
  int64_t joined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<qeGuideNode> copy = net.nodes;
    std::vector<qeGuideNode*> nodes;
    for (qeGuideNode& n : copy) nodes.push_back(&n);
    qeContainerVector<qePoint> scratch1, scratch2;
    state.ResumeTiming();
    merge(nodes, net.fills, 4, scratch1, scratch2);
    state.PauseTiming();
    joined = 0;
    for (size_t i = 0; i < copy.size(); ++i) joined += copy[i].count != net.nodes[i].count;
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(net.nodes.size());
  state.counters["joined"] = static_cast<double>(joined);
}

void BM_FillMerge(benchmark::State& state) { RunMerge(state, qeMergeGuideFills); }
void BM_FillMergeEveryNode(benchmark::State& state) { RunMerge(state, qeTest::MergeFillsByEveryNode); }

// Pads, traces (two trace ends each), fills.
BENCHMARK(BM_FillMerge)->Args({2000, 1000, 300})->Args({13000, 6000, 2000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillMergeEveryNode)->Args({2000, 1000, 300})->Args({13000, 6000, 2000})->Unit(benchmark::kMillisecond);

}  // namespace
