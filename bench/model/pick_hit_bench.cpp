// The per-type hit tests on generated boards: a click over n candidate
// components (their pins and outlines are scanned in candidate order) and a
// drag box over n vias or components, which must stay linear in n however
// many objects it lists.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbFilter.h"
#include "model/qePcbLayer.h"
#include "model/qeSelHit.h"

using namespace qeLibrary;

namespace {

constexpr double kPitch = 100.0;
constexpr int kColumns = 1000;

class BenchBoard : public qeLibComp {
 public:
  BenchBoard() : qeLibComp(nullptr, QE_TYPE_LIBBOARD) {
    SetUnit(QE_UNIT_MIL);
    for (int32_t id : {1, 2, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers->AddLayer(layer);
    }
    auto* pad = new qeLibPad();
    pad->SetName("Round");
    pad->SetUnit(QE_UNIT_MIL);
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(10, 10);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    library->AddPad(pad);
    stack = new qeLibStack();
    stack->SetName("Through");
    stack->SetUnit(QE_UNIT_MIL);
    for (int32_t id : {1, 2, 4094}) {
      auto* placed = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
      placed->SetLayer(id);
      stack->AddPad(placed);
    }
    library->AddStack(stack);
    footprint = new qeLibComp();
    footprint->SetName("SO2");
    footprint->SetUnit(QE_UNIT_MIL);
    footprint->SetBoundBox(qeRect(-40, -20, 40, 20));
    footprint->EnsurePlaceOutline();
    library->AddComp(footprint);
  }
  qeMgrPcbLib* GetLibraryManager() const override { return library.get(); }
  qeMgrLayer* GetLayerManager() const override { return layers.get(); }

  // The i-th place of a grid of kColumns columns.
  static qePoint At(int i) { return qePoint(kPitch * (i % kColumns), kPitch * (i / kColumns)); }

  std::unique_ptr<qeMgrPcbLib> library = std::make_unique<qeMgrPcbLib>();
  std::unique_ptr<qeMgrLayer> layers = std::make_unique<qeMgrLayer>();
  qeLibStack* stack = nullptr;
  qeLibComp* footprint = nullptr;
};

// n components of two pins each, or n vias, on a grid; every one is a
// candidate of the pick.
struct Picking {
  Picking(int n, bool components) {
    mgr.SetBoard(&board);
    mgr.SetScratch(&scratch);
    mgr.GetCandidates().Allocate(n);
    for (int i = 0; i < n; ++i) {
      const qePoint p = BenchBoard::At(i);
      qeCadPcb* object = nullptr;
      if (components) {
        auto* comp =
            static_cast<qeInstComp*>(board.footprint->CreateInstance(p.x, p.y, 0, false, false));
        board.AddChild(comp);
        for (double dx : {-25.0, 25.0}) {
          auto* via =
              static_cast<qeInstVia*>(board.stack->CreateInstance(p.x + dx, p.y, 0, false, false));
          qeInstPin* pin = via->CreatePinCopy();
          delete via;
          comp->AddPin(pin);
          pin->XUpdateBoundBox();
        }
        comp->XUpdateBoundBox();
        object = comp;
      } else {
        object = board.stack->CreateInstance(p.x, p.y, 0, false, false);
        board.AddChild(object);
      }
      mgr.GetCandidates().GetAt(i) = object;
    }
    mgr.candidateCount = n;
    for (int32_t id : {1, 2, 4094}) filter.SetLayerFlag(id, true);
    filter.transform.scaleX = 1;
  }
  BenchBoard board;
  qeMgrObjCad mgr;
  qeContainerVector<qePoint> scratch;
  qePcbFilter filter;
};

using HitTest = qeSelHit::ObjectList* (*)(qeMgrObjCad&, const qePcbFilter&, qeSelHit::ObjectList&);

// Runs the hit test over the n candidates; every run must list `expected`
// objects.
void TimeHitTest(benchmark::State& state, Picking& pick, HitTest test, int expected,
                 const char* miss) {
  for (auto _ : state) {
    qeMgrObjCad::ObjectList target;
    benchmark::DoNotOptimize(test(pick.mgr, pick.filter, target));
    if (target.GetCount() != expected) state.SkipWithError(miss);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A drag box over the whole grid of n places.
qeRect OverAll(int n) { return qeRect(-50, -50, kPitch * kColumns, kPitch * (n / kColumns + 1)); }

// A click on the last pin of the candidates: every component is looked at.
void BM_PickPinsClick(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Picking pick(n, true);
  const qePoint last = BenchBoard::At(n - 1);
  pick.filter.points.Add(qePoint(last.x + 25, last.y));
  TimeHitTest(state, pick, &qeSelHit::PickPins, 1, "the pin was not picked");
}
BENCHMARK(BM_PickPinsClick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PickComponentsClick(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Picking pick(n, true);
  pick.filter.points.Add(BenchBoard::At(n - 1));
  TimeHitTest(state, pick, &qeSelHit::PickComponents, 1, "the component was not picked");
}
BENCHMARK(BM_PickComponentsClick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A drag box over everything: every candidate is listed once.
void BM_PickViasBox(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Picking pick(n, false);
  pick.filter.rects.Add(OverAll(n));
  TimeHitTest(state, pick, &qeSelHit::PickVias, n, "not every via was listed");
}
BENCHMARK(BM_PickViasBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PickComponentsBox(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Picking pick(n, true);
  pick.filter.rects.Add(OverAll(n));
  TimeHitTest(state, pick, &qeSelHit::PickComponents, n, "not every component was listed");
}
BENCHMARK(BM_PickComponentsBox)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
