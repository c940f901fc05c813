// Joining a net's pad groups with guides: the grid-based join beside the
// first version that compares every pair, in the same run, on the same
// nodes. "one pass": 50k pads, each a group of its own (a ground net of
// unrouted pads: above the group limit, each pad joins its nearest joined
// pad). "tree": pads in 300 groups (routed clusters), joined by repeated
// nearest pairs; the every-pair version runs at 10k pads only, as at 50k
// it takes minutes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "model/qeGuideGenerator.h"
#include "tests/model/guide_join_reference.h"

using namespace qeLibrary;

namespace {

// Pads spread over a 20 x 20 inch board in mils; `groups` 0 gives each pad
// a group of its own, otherwise each group is a cluster of nearby pads.
std::vector<qeGuideNode> MakeNodes(int count, int groups) {
  std::mt19937 random(75);
  std::uniform_real_distribution<double> coord(0, 20000);
  std::uniform_real_distribution<double> spread(-600, 600);
  std::vector<qePoint> centres;
  for (int g = 0; g < groups; ++g) centres.emplace_back(coord(random), coord(random));
  std::vector<qeGuideNode> nodes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    qeGuideNode& n = nodes[static_cast<size_t>(i)];
    n.count = 1;
    if (groups == 0) {
      n.group = i;
      n.x = coord(random);
      n.y = coord(random);
    } else {
      n.group = i % groups;
      n.x = centres[static_cast<size_t>(n.group)].x + spread(random);
      n.y = centres[static_cast<size_t>(n.group)].y + spread(random);
    }
  }
  return nodes;
}

template <class Join>
void RunJoin(benchmark::State& state, Join&& join) {
  const int count = static_cast<int>(state.range(0));
  const int groups = static_cast<int>(state.range(1));
  const std::vector<qeGuideNode> start = MakeNodes(count, groups);
  int64_t guides = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<qeGuideNode> copy = start;
    std::vector<qeGuideNode*> nodes;
    for (qeGuideNode& n : copy) nodes.push_back(&n);
    guides = 0;
    state.ResumeTiming();
    join(nodes, qeGuideGenerator::kMaxPairGroups, [&](qeGuideNode&, qeGuideNode&) { ++guides; });
  }
  state.counters["guides"] = static_cast<double>(guides);
}

void BM_GuideJoinGrid(benchmark::State& state) { RunJoin(state, qeJoinGuidePadGroups); }
void BM_GuideJoinEveryPair(benchmark::State& state) { RunJoin(state, qeTest::JoinByEveryPair); }

BENCHMARK(BM_GuideJoinGrid)->Name("GuideJoin/onepass/grid")->Args({50000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideJoinEveryPair)->Name("GuideJoin/onepass/everypair")->Args({50000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GuideJoinGrid)->Name("GuideJoin/tree/grid")->Args({10000, 300})->Args({50000, 300})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideJoinEveryPair)->Name("GuideJoin/tree/everypair")->Args({10000, 300})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
