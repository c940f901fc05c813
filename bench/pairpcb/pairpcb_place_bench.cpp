// Placement and trace copy of a run (the reversed-DIC blocks, the repeated
// pattern, the placement after the reference, the copy of the reference
// routing and the refresh after it) on built board pairs of 5k and 50k parts
// a side; the pairing before them runs untimed. Time should grow with the
// board, not with its square. BM_TargetLinkSteps in the same binary is the
// yardstick: the link steps every load of such a board does anyway.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

namespace {

void BM_PlaceAndCopySteps(benchmark::State& state) {
  qeMsgSetMask(0);
  int32_t pairs = 0;
  std::unique_ptr<stPairBuild> build;
  std::unique_ptr<qePairPcb> engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    stPairBuildOptions options;
    options.parts = static_cast<int32_t>(state.range(0));
    build = std::make_unique<stPairBuild>(qeBuildBoardPair(options));
    engine = std::make_unique<qePairPcb>(&build->target->board);
    engine->m_vecRefBoards.push_back(&build->reference->board);
    if (!qeRunPairingSteps(*engine)) state.SkipWithError("pairing failed");
    state.ResumeTiming();
    engine->CollectReversedDicBlocks();
    engine->FindRepeatedPattern();
    engine->PlaceTargetComponents();
    engine->CopyTraces();
    qeLibBoard& board = build->target->board;
    board.XGenerateNetTrace(nullptr);
    board.XLinkCadNet();
    board.XUpdateBoundBox();
    board.XUpdateQuadTree();
    pairs = engine->PairCount();
  }
  state.counters["pairs"] = pairs;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlaceAndCopySteps)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace
