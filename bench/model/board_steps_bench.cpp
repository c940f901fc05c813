// The trace and guide steps run again on a board that follows edits (the
// state a board is in after a load or an edit): every step adds its new
// traces or guides and then rebuilds the quadtree once. Boards of 4k, 16k
// and 64k segments, two per net, with two pins per net; time per step
// should grow with the board, not with its square. Also the connection
// points of a one-layer board, and the link of a board whose objects are
// mostly hidden.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeInstPad.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qePcbLayer.h"

using namespace qeLibrary;

namespace {

struct Board {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrNet nets;
  qeLibBoard board;
};

std::unique_ptr<Board> MakeBoard(int segments, bool singleLayer = false) {
  auto b = std::make_unique<Board>();
  for (int32_t id : {1, 4094}) {
    if (singleLayer && id != 1) continue;
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    b->layers.AddLayer(layer);
  }
  auto* pad = new qeLibPad();
  pad->SetName("Round");
  pad->SetUnit(QE_UNIT_MIL);
  auto* shape = new qeGfxShape();
  shape->kind = QE_SHAPE_CIRCLE;
  shape->size = qeSize(4, 4);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  b->library.AddPad(pad);
  auto* stack = new qeLibStack();
  stack->SetName("Through");
  for (int32_t layer : {1, 4094}) {
    auto* placed = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    placed->SetLayer(layer);
    stack->AddPad(placed);
  }
  b->library.AddStack(stack);
  qeLibBoard& board = b->board;
  board.SetUnit(QE_UNIT_MIL);
  board.SetLayerManager(&b->layers);
  board.SetLibraryManager(&b->library);
  board.SetNetManager(&b->nets);
  for (int n = 0; n < segments / 2; ++n) {
    const qeString name(("N" + std::to_string(n)).c_str());
    const double x = 100.0 * (n % 200);
    const double y = 20.0 * (n / 200);
    for (double px : {x, x + 80}) {
      auto* via = static_cast<qeInstVia*>(stack->CreateInstance(px, y, 0, false, false));
      qeInstPin* pin = via->CreatePinCopy();
      delete via;
      pin->SetNetName(name);
      board.AddChild(pin);
    }
    for (double sx : {x, x + 40}) {
      auto* seg = new qeNetSeg();
      seg->SetStart(sx, y);
      seg->SetEnd(sx + 40, y);
      seg->width = 6;
      seg->SetLayer(1);
      seg->SetNetName(name);
      board.AddChild(seg);
    }
  }
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
  return b;
}

Board& BoardOf(int segments) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& slot = boards[segments];
  if (!slot) slot = MakeBoard(segments);
  return *slot;
}

void BM_TracesWhileFollowingEdits(benchmark::State& state) {
  qeLibBoard& board = BoardOf(static_cast<int>(state.range(0))).board;
  for (auto _ : state) benchmark::DoNotOptimize(board.XGenerateNetTrace());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TracesWhileFollowingEdits)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GuidesWhileFollowingEdits(benchmark::State& state) {
  qeLibBoard& board = BoardOf(static_cast<int>(state.range(0))).board;
  for (auto _ : state) benchmark::DoNotOptimize(board.XGenerateGuide());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GuidesWhileFollowingEdits)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// The connection points of a one-layer board whose through pins span 1 to
// 4094: the numbers between are not skipped there.
void BM_ConnectionsOnOneLayer(benchmark::State& state) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& slot = boards[static_cast<int>(state.range(0))];
  if (!slot) slot = MakeBoard(static_cast<int>(state.range(0)), true);
  for (auto _ : state) slot->board.UpdateNetConnections();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ConnectionsOnOneLayer)->Arg(4000)->Arg(64000)->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Linking a board read back with most of its objects hidden (the flag is
// stored): the hidden list is rebuilt from the flags.
void BM_LinkWithHiddenObjects(benchmark::State& state) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& slot = boards[static_cast<int>(state.range(0))];
  if (!slot) {
    slot = MakeBoard(static_cast<int>(state.range(0)));
    const auto& children = slot->board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      children.GetAt(i)->SetFlags(children.GetAt(i)->GetFlags() | 8u);
  }
  for (auto _ : state) slot->board.Link(&slot->board);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_LinkWithHiddenObjects)->Arg(4000)->Arg(16000)->Arg(64000)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
