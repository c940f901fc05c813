// Writing a generated board of a million objects into a memory archive and
// reading it back: bytes per second and objects per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/quick_pass.h"
#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbLayer.h"
#include "model/qeTypedObject.h"

using namespace qeLibrary;

namespace {

// Generates one board in memory, then measures its trip through the archive in each direction. The
// board and its layer manager live in a fixture built once, outside the timed loops, and shared by
// both benchmarks. Writing starts each pass with an empty archive; reading serializes the board
// once before timing and then loads those same bytes in each pass. Both directions set the same
// archive version before the object goes through.
constexpr int kObjects = 1000000;
constexpr uint32_t kVersion = 20200101;

// Mostly straight segments, with arcs, wires, guides, teardrops and small
// fills mixed in the way routed boards hold them.
std::unique_ptr<qeLibBoard> MakeBoard(qeMgrLayer& layers) {
  for (int32_t id : {1, 2, 3, 4094}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    layers.AddLayer(layer);
  }
  auto board = std::make_unique<qeLibBoard>();
  board->SetLayerManager(&layers);
  // The fixed seed makes repeated runs of one build place their objects alike, so their timings
  // can be compared.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> where(0.0, 10000.0);
  const int32_t layerIds[] = {1, 2, 3, 4094};
  const char* nets[] = {"GND", "VCC", "CLK", "DATA0", "DATA1", "RESET_N"};
  for (int i = 0; i < kObjects; ++i) {
    // Cycles through 100 slots: 80 straight segments, 12 arcs, 3 wires, 3 guides, 1 teardrop and 1
    // fill. A million objects thus hold 800,000 straight segments and 10,000 fills.
    const int kind = i % 100;
    qePcbNet* object = nullptr;
    const double x = where(random), y = where(random);
    if (kind < 80) {
      auto* seg = new qeNetSeg();
      seg->start = qePoint(x, y);
      seg->end = qePoint(x + 25, y);
      seg->width = 6;
      object = seg;
    } else if (kind < 92) {
      auto* arc = new qeNetSegArc();
      arc->start = qePoint(x + 10, y);
      arc->end = qePoint(x, y + 10);
      arc->SetCenter(qePoint(x, y, 0, 10));
      object = arc;
    } else if (kind < 95) {
      auto* wire = new qeNetSegWire();
      wire->SetEndLayer(4094);
      object = wire;
    } else if (kind < 98) {
      object = new qeNetSegGuide();
    } else if (kind < 99) {
      auto* tear = new qeNetTear();
      auto* shape = new qeGfxShape();
      shape->kind = QE_SHAPE_DIAMOND;
      shape->size = qeSize(4, 8);
      shape->position = qePoint(x, y);
      shape->UpdateOutline();
      tear->SetShape(shape);
      object = tear;
    } else {
      auto* fill = new qeNetFill();
      fill->kind = QE_SHAPE_RECT;
      fill->size = qeSize(100, 50);
      fill->position = qePoint(x, y);
      fill->UpdateOutline();
      object = fill;
    }
    // As 100 is divisible by 4, a slot gets the same layer in every round: the wires in slots 92
    // to 94 get layers 1, 2 and 3, never their end layer 4094, and the fill in slot 99 gets 4094.
    object->SetLayer(layerIds[i % 4]);
    object->SetNetName(nets[i % 6]);
    board->AddChild(object);
  }
  return board;
}

struct Fixture {
  // Must stay declared before board: MakeBoard fills it while board is being initialised, and it
  // is destroyed only after the board that was given its address.
  qeMgrLayer layers;
  std::unique_ptr<qeLibBoard> board = MakeBoard(layers);
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_WriteBoard(benchmark::State& state) {
  const qeLibBoard& board = *Shared().board;
  int64_t bytes = 0;
  for (auto _ : state) {
    qeArchiveString out;
    out.SetVersion(kVersion);
    WriteOptionalObject(out, &board);
    bytes = out.GetLength();
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["archive_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ReadBoard(benchmark::State& state) {
  qeArchiveString out;
  out.SetVersion(kVersion);
  WriteOptionalObject(out, Shared().board.get());
  for (auto _ : state) {
    qeArchiveString in;
    in.Load(out.GetData(), out.GetLength());
    in.SetVersion(kVersion);
    qeCadPcb* slot = nullptr;
    qeLibBoard::ReadObject(in, slot);
    if (in.HasFailed()) state.SkipWithError("read failed");
    // Freeing a million objects is kept out of the measured time, and doing it in each pass keeps
    // the boards read from piling up in memory.
    state.PauseTiming();
    delete slot;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * out.GetLength());
  state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

BENCHMARK(BM_WriteBoard)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_ReadBoard)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
