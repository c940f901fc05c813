// The link steps after a load on a generated board of 100k pins and 200k
// routed segments: 50k nets, each two pins joined by a chain of four
// segments, with every fourth net left unrouted at one end so its guides
// have work to do. One iteration per step and repetition: each step deletes
// and rebuilds what it derives.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/quick_pass.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeBoardLink.h"
#include "model/qeCadPart.h"
#include "model/qeGuideGenerator.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qePcbLayer.h"

using namespace qeLibrary;

namespace {

constexpr int kNets = 50000;

class BenchBoard : public qeLibComp {
 public:
  // The default member initializers below run before this body, so the layer manager already
  // exists here.
  BenchBoard() : qeLibComp(nullptr, QE_TYPE_LIBBOARD) {
    SetUnit(QE_UNIT_MIL);
    for (int32_t id : {1, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers->AddLayer(layer);
    }
  }
  qeMgrPcbLib* GetLibraryManager() const override { return library.get(); }
  qeMgrLayer* GetLayerManager() const override { return layers.get(); }
  // The link steps are handed this list without const. The cast is allowed because the board
  // object itself is not const.
  qeChildVector& Children() { return const_cast<qeChildVector&>(GetChildren()); }

  std::unique_ptr<qeMgrPcbLib> library = std::make_unique<qeMgrPcbLib>();
  std::unique_ptr<qeMgrLayer> layers = std::make_unique<qeMgrLayer>();
  qeMgrNet nets;
  qeGuideGeneratorMap generators;
};

// Built once, on the first call, and shared by the benchmarks here, so each starts from what
// earlier ones left on it; it is never deleted. Callers fetch it before their timed loop, which
// keeps the building out of the timings.
BenchBoard& Board() {
  static BenchBoard* board = [] {
    auto* b = new BenchBoard();
    auto* pad = new qeLibPad();
    pad->SetName("Round");
    auto* shape = new qeGfxShape();
    shape->kind = QE_SHAPE_CIRCLE;
    shape->size = qeSize(4, 4);
    shape->UpdateOutline();
    pad->AddShape(shape);
    pad->XUpdateBoundBox();
    b->library->AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName("Through");
    for (int32_t layer : {1, 4094}) {
      auto* placed = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
      placed->SetLayer(layer);
      stack->AddPad(placed);
    }
    b->library->AddStack(stack);
    for (int n = 0; n < kNets; ++n) {
      const qeString name(("N" + std::to_string(n)).c_str());
      auto* net = new qeCadNet();
      net->SetNetName(name);
      b->nets.AddNet(net);
      // Nets stand in columns of 1000, 10 apart in y and 100 apart in x: net 2345 gets y 3450 and
      // x 200, with pins at x 200 and 280.
      const double y = 10.0 * (n % 1000);
      const double x = 100.0 * (n / 1000);
      for (double px : {x, x + 80}) {
        auto* via = static_cast<qeInstVia*>(stack->CreateInstance(px, y, 0, false, false));
        // The via serves only to make the pin: the copy is taken first, then the via is deleted,
        // as it never joins the board.
        qeInstPin* pin = via->CreatePinCopy();
        delete via;
        pin->SetNetName(name);
        b->AddChild(pin);
      }
      const double end = n % 4 == 0 ? 70 : 80;  // a gap before the second pin
      for (int s = 0; s < 4; ++s) {
        auto* seg = new qeNetSeg();
        // Multiplying by end, a double, comes first and avoids whole-number division: with end 70
        // the joints lie at 17.5, 35 and 52.5 from x. One segment's end and the next one's start
        // use the same expression, so they meet exactly.
        seg->SetStart(x + end * s / 4, y);
        seg->SetEnd(x + end * (s + 1) / 4, y);
        seg->width = 1;
        seg->SetLayer(1);
        seg->SetNetName(name);
        b->AddChild(seg);
      }
    }
    return b;
  }();
  return *board;
}

// Holds the board by reference, so the returned function must not outlive it.
qeAddChildFn Adder(BenchBoard& b) {
  return [&b](qeCadPcb* child) { b.AddChild(child); };
}

void BM_CreateTrace(benchmark::State& state) {
  BenchBoard& b = Board();
  for (auto _ : state) benchmark::DoNotOptimize(qeGenerateNetTraces(b.Children(), nullptr, false, Adder(b)));
}
BENCHMARK(BM_CreateTrace)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(qeBench::Rounds(2));

// Links the children as they stand: generated traces are among them only if an earlier benchmark
// made them.
void BM_LinkCadNet(benchmark::State& state) {
  BenchBoard& b = Board();
  for (auto _ : state) qeLinkCadNets(b.Children(), &b.nets);
}
BENCHMARK(BM_LinkCadNet)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(qeBench::Rounds(2));

void BM_CreateGuide(benchmark::State& state) {
  BenchBoard& b = Board();
  // Traces are made outside the timed loop, so the guide step has them even when this benchmark
  // runs alone.
  qeGenerateNetTraces(b.Children(), nullptr, false, Adder(b));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        qeGenerateGuides(b.Children(), nullptr, nullptr, 2, b.generators, &b.nets, Adder(b)));
}
BENCHMARK(BM_CreateGuide)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(qeBench::Rounds(2));

void BM_AddUsingAttributes(benchmark::State& state) {
  BenchBoard& b = Board();
  for (auto _ : state) {
    int keys = 0;
    // The callback only counts its calls and ignores the key, so no time goes into storing keys.
    qeAddUsingAttributes(b.GetChildren(), [&keys](uint32_t, const qeString&) { ++keys; });
    benchmark::DoNotOptimize(keys);
  }
}
BENCHMARK(BM_AddUsingAttributes)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(qeBench::Rounds(2));

}  // namespace
