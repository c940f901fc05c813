// The routing steps of a run (areas and their cuts, the flip, the ports, the
// sweep direction and the removal at unpaired parts, with their refreshes)
// on built board pairs of 5k and 50k parts; and the point query they rest
// on, answered from the engine's index and, beside it in the same run, by a
// pass over every child of the board (5k only: the pass is quadratic over a
// whole board's worth of queries).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/quick_pass.h"
#include "foundation/qeMsg.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPointIndex.h"

using namespace qeLibrary;

namespace {

stPairBuild Build(int64_t parts) {
  stPairBuildOptions options;
  options.parts = static_cast<int32_t>(parts);
  return qeBuildBoardPair(options);
}

// The run up to its routing steps: pairing, the DICs placed after their
// partners and the reference routing on the target, mirrored as the trace
// copy mirrors it.
bool PrepareRouting(qePairPcb& e) {
  if (!qeRunPairingSetUp(e)) return false;
  qeLibBoard& tar = *e.m_pTarBoard;
  const double axis = e.CopyMirrorAxis();
  auto mirror = [&](double x) { return e.m_bSameDirConn ? x : axis - x; };
  const auto& children = e.m_pRefBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETSEG) continue;
    qeNetSeg* seg = static_cast<qeNetSeg*>(child)->Clone();
    seg->SetTrace(nullptr);
    seg->SetStartConnection(nullptr);
    seg->SetEndConnection(nullptr);
    seg->SetNet(nullptr);
    seg->Set(mirror(seg->start.x), seg->start.y, mirror(seg->end.x), seg->end.y);
    tar.AddChild(seg);
  }
  for (size_t i = 0; i < e.m_vecTarDic.size(); ++i) {
    qeInstComp* dic = e.m_vecTarDic[i];
    qeInstComp* partner = e.PartnerOfTarget(dic);
    if (partner == nullptr || e.m_mapRefDicArea.count(partner) == 0) continue;
    const qePoint at = partner->GetOrigin();
    const qeRect box = partner->GetBoundBox();
    dic->SetPosition(qePoint(mirror(at.x), at.y));
    dic->SetBoundBox(qeRect(mirror(box.x1), box.y1, mirror(box.x2), box.y2));
    const qeRect area = e.m_mapRefDicArea[partner];
    e.m_mapTarDicArea[dic] = qeRect(mirror(area.x1), area.y1, mirror(area.x2), area.y2);
    // Every other DIC the same way round, so there are borders to cut.
    if (i % 2 == 1) e.m_mapDicSameDir[dic] = true;
  }
  tar.XGenerateNetTrace(nullptr);
  tar.XLinkCadNet();
  tar.XUpdateBoundBox();
  tar.XUpdateQuadTree();
  tar.SetFollowEdits(false);
  return true;
}

void Refresh(qeLibBoard& board) {
  board.XGenerateNetTrace(nullptr);
  board.XLinkCadNet();
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
  board.SetFollowEdits(false);
}

void BM_PairRoutingSteps(benchmark::State& state) {
  qeMsgSetMask(0);
  std::unique_ptr<stPairBuild> build;
  std::unique_ptr<qePairPcb> engine;
  size_t divided = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    build = std::make_unique<stPairBuild>(Build(state.range(0)));
    engine = std::make_unique<qePairPcb>(&build->target->board);
    engine->m_vecRefBoards.push_back(&build->reference->board);
    if (!PrepareRouting(*engine)) state.SkipWithError("pairing failed");
    state.ResumeTiming();
    qePairPcb& e = *engine;
    e.DivideObjectsByArea();
    e.FlipObjects();
    Refresh(*e.m_pTarBoard);
    e.GeneratePortList();
    e.DecideSweepDirection();
    e.RemoveUnpairedComponentRouting();
    Refresh(*e.m_pTarBoard);
    divided = e.m_listDividedSegs.size();
  }
  state.counters["divided"] = static_cast<double>(divided);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PairRoutingSteps)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// A built reference board and the points a walk asks about: every segment
// end and every pin.
struct QueryBoard {
  stPairBuild build;
  std::vector<qePoint> points;
  explicit QueryBoard(int64_t parts) : build(Build(parts)) {
    const auto& children = build.reference->board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_NETSEG) {
        points.push_back(static_cast<const qeNetSeg*>(child)->start);
        points.push_back(static_cast<const qeNetSeg*>(child)->end);
      } else if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
        for (int32_t p = 0; p < pins.GetCount(); ++p) points.push_back(pins.GetAt(p)->GetOrigin());
      }
    }
  }
};

void BM_PointQueryIndex(benchmark::State& state) {
  QueryBoard q(state.range(0));
  qePairPcb engine(&q.build.reference->board);
  std::vector<qeCadPcb*> out;
  engine.CollectObjectsAtPoint(qePoint(0, 0), out);  // the index is built outside the timing
  size_t found = 0;
  for (auto _ : state) {
    for (const qePoint& p : q.points) {
      out.clear();
      engine.CollectObjectsAtPoint(p, out);
      found += out.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(q.points.size()));
  state.counters["children"] = q.build.reference->board.GetChildren().GetCount();
}
BENCHMARK(BM_PointQueryIndex)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PointQueryScan(benchmark::State& state) {
  QueryBoard q(state.range(0));
  std::vector<qeCadPcb*> out;
  size_t found = 0;
  for (auto _ : state) {
    for (const qePoint& p : q.points) {
      out.clear();
      qeCollectRoutingAtPointByScan(q.build.reference->board, p, out);
      found += out.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(q.points.size()));
  state.counters["children"] = q.build.reference->board.GetChildren().GetCount();
}
BENCHMARK(BM_PointQueryScan)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
