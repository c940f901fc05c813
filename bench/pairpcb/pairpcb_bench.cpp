// The placement pairing of a run (the driver's steps up to the last pairing
// pass: collections, connector and DIC pairing, the clean-up, outline copy
// and zero place, and every pairing pass) on built board pairs of 5k and 50k
// parts a side; time should grow with the board, not with its square.
// Beside it, in the same run, the target's own link steps (traces, guides,
// net links, quadtree) on a freshly built target of the same size: the work
// every load of such a board does anyway, as the yardstick.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

namespace {

stPairBuild Build(int64_t parts) {
  stPairBuildOptions options;
  options.parts = static_cast<int32_t>(parts);
  return qeBuildBoardPair(options);
}

void BM_PairPlacementSteps(benchmark::State& state) {
  qeMsgSetMask(0);
  int32_t pairs = 0;
  // Building and freeing the boards stay outside the timed part.
  std::unique_ptr<stPairBuild> build;
  std::unique_ptr<qePairPcb> engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    build = std::make_unique<stPairBuild>(Build(state.range(0)));
    engine = std::make_unique<qePairPcb>(&build->target->board);
    engine->m_vecRefBoards.push_back(&build->reference->board);
    state.ResumeTiming();
    if (!qeRunPairingSteps(*engine)) state.SkipWithError("pairing failed");
    pairs = engine->PairCount();
  }

  state.counters["pairs"] = pairs;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairPlacementSteps)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void BM_TargetLinkSteps(benchmark::State& state) {
  qeMsgSetMask(0);
  std::unique_ptr<stPairBuild> build;
  for (auto _ : state) {
    state.PauseTiming();
    build = std::make_unique<stPairBuild>(Build(state.range(0)));
    qeLibBoard& board = build->target->board;
    state.ResumeTiming();
    board.XGenerateNetTrace(nullptr);
    board.XGenerateGuide(nullptr, nullptr);
    board.XLinkCadNet();
    board.XUpdateQuadTree();
  }

  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TargetLinkSteps)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
