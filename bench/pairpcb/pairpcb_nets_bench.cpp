// The net steps of a run (gamma nets, net mapping table, net change and the
// reversed-DIC routing) on built board pairs of 5k and 50k parts a side,
// after the earlier steps as the driver calls them. Beside it, in the same
// run, the target's own link steps (traces, net links, box, quadtree) on
// the same board as the yardstick.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

namespace {

void Refresh(qeLibBoard& board) {
  board.XGenerateNetTrace(nullptr);
  board.XLinkCadNet();
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
  board.SetFollowEdits(false);
}

// Steps 1 to 16 and 19 to 22 of the run.
bool UpToPorts(qePairPcb& e) {
  if (!qeRunPairingSteps(e)) return false;
  e.CollectReversedDicBlocks();
  e.FindRepeatedPattern();
  e.PlaceTargetComponents();
  e.CopyTraces();
  Refresh(*e.m_pTarBoard);
  e.DivideObjectsByArea();
  e.FlipObjects();
  Refresh(*e.m_pTarBoard);
  e.GeneratePortList();
  e.DecideSweepDirection();
  e.RemoveUnpairedComponentRouting();
  Refresh(*e.m_pTarBoard);
  return true;
}

struct Prepared {
  std::unique_ptr<stPairBuild> build;
  std::unique_ptr<qePairPcb> engine;
};

Prepared Prepare(int64_t parts, benchmark::State& state) {
  Prepared p;
  stPairBuildOptions options;
  options.parts = static_cast<int32_t>(parts);
  p.build = std::make_unique<stPairBuild>(qeBuildBoardPair(options));
  p.engine = std::make_unique<qePairPcb>(&p.build->target->board);
  p.engine->m_vecRefBoards.push_back(&p.build->reference->board);
  if (!UpToPorts(*p.engine)) state.SkipWithError("pairing failed");
  return p;
}

void BM_PairNetSteps(benchmark::State& state) {
  qeMsgSetMask(0);
  Prepared p;
  for (auto _ : state) {
    state.PauseTiming();
    p = Prepared();
    p = Prepare(state.range(0), state);
    state.ResumeTiming();
    qePairPcb& e = *p.engine;
    e.GetGammaNetPrefix();
    e.CreateNetMappingTable();
    e.ChangeNet();
    e.ReverseSegments();
  }
  state.counters["mapped"] = static_cast<double>(p.engine->m_mapNetMap.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairNetSteps)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TargetLinkStepsAfterCopy(benchmark::State& state) {
  qeMsgSetMask(0);
  Prepared p;
  for (auto _ : state) {
    state.PauseTiming();
    p = Prepared();
    p = Prepare(state.range(0), state);
    state.ResumeTiming();
    Refresh(*p.engine->m_pTarBoard);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TargetLinkStepsAfterCopy)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
