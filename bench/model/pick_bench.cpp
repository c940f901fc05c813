// Click and hover picks on generated boards of 10k, 100k and 500k objects:
// vias, pins and short routed segments spread evenly over a board that
// grows with the object count, so the density under the pointer stays that
// of a routed board. A click selects what a select pick finds (retrying an
// empty click with every type); a hover refills the hover list. Each
// benchmark times a run of picks one by one and reports the median and the
// 99th percentile in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qeUnits.h"
#include "model/qeCadPart.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbLayer.h"

using namespace qeLibrary;

namespace {

constexpr int kPicks = 4000;
constexpr int kNets = 400;
// Board area per object, in square mil: 10k objects on a 5 x 5 inch board.
constexpr double kAreaPerObject = 2500.0;

// A generated board with its managers and the points the picks go to.
struct Board {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrNet nets;
  std::unique_ptr<qeLibBoard> board;
  std::vector<qePoint> picks;
};

qeLibStack* MakeStack(qeMgrPcbLib& library, const char* name, double diameter) {
  auto* pad = new qeLibPad();
  pad->SetName(name);
  pad->SetUnit(QE_UNIT_MIL);
  auto* shape = new qeGfxShape();
  shape->kind = QE_SHAPE_CIRCLE;
  shape->size = qeSize(diameter, diameter);
  shape->UpdateOutline();
  pad->AddShape(shape);
  pad->XUpdateBoundBox();
  library.AddPad(pad);
  auto* stack = new qeLibStack();
  stack->SetName(name);
  stack->SetUnit(QE_UNIT_MIL);
  for (int32_t layer : {1, 4094}) {
    auto* instance = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    instance->SetLayer(layer);
    stack->AddPad(instance);
  }
  library.AddStack(stack);
  return stack;
}

std::unique_ptr<Board> MakeBoard(int objects) {
  auto b = std::make_unique<Board>();
  for (int32_t id : {1, 2, 3, 4094}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    b->layers.AddLayer(layer);
  }
  b->board = std::make_unique<qeLibBoard>();
  qeLibBoard& board = *b->board;
  board.SetUnit(QE_UNIT_MIL);
  board.SetLayerManager(&b->layers);
  board.SetLibraryManager(&b->library);
  board.SetNetManager(&b->nets);
  std::vector<qeString> names;
  for (int n = 0; n < kNets; ++n) {
    names.emplace_back(("N" + std::to_string(n)).c_str());
    auto* net = new qeCadNet();
    net->SetNetName(names.back());
    b->nets.AddNet(net);
  }
  qeLibStack* viaStack = MakeStack(b->library, "VIA", 20);
  qeLibStack* pinStack = MakeStack(b->library, "PIN", 40);

  const double side = std::sqrt(kAreaPerObject * objects);
  std::mt19937 random(17);
  std::uniform_real_distribution<double> where(50.0, side - 50.0);
  std::uniform_int_distribution<int> net(0, kNets - 1), layer(0, 3);
  const int32_t layerIds[] = {1, 2, 3, 4094};
  std::vector<qePoint> onObjects;
  for (int i = 0; i < objects; ++i) {
    const double x = where(random), y = where(random);
    const qeString& name = names[static_cast<size_t>(net(random))];
    switch (i % 3) {
      case 0: {
        auto* via = static_cast<qeInstVia*>(viaStack->CreateInstance(x, y, 0, false, false));
        via->SetNetName(name);
        board.AddChild(via);
        break;
      }
      case 1: {
        auto* via = static_cast<qeInstVia*>(pinStack->CreateInstance(x, y, 0, false, false));
        qeInstPin* pin = via->CreatePinCopy();
        delete via;
        pin->SetNetName(name);
        board.AddChild(pin);
        break;
      }
      default: {
        auto* seg = new qeNetSeg();
        seg->SetStart(x, y);
        seg->SetEnd(x + 40, y + ((i / 3) % 2 == 0 ? 0 : 40));
        seg->width = 6;
        seg->SetLayer(layerIds[layer(random)]);
        seg->SetNetName(name);
        board.AddChild(seg);
        break;
      }
    }
    if (i % 97 == 0) onObjects.emplace_back(x, y);
  }
  board.XGenerateNetTrace();
  board.XLinkCadNet();
  board.XUpdateBoundBox();
  board.XUpdateQuadTree();
  // Half the picks land on an object, half anywhere on the board.
  for (int k = 0; k < kPicks; ++k)
    b->picks.push_back(k % 2 == 0 ? onObjects[static_cast<size_t>(k / 2) % onObjects.size()]
                                  : qePoint(where(random), where(random)));
  return b;
}

Board& BoardOf(int objects) {
  static std::map<int, std::unique_ptr<Board>> boards;
  auto& slot = boards[objects];
  if (!slot) slot = MakeBoard(objects);
  return *slot;
}

// The filter of a pointer pick: vias, pins, segments, components, fills and
// labels on every layer, at 0.5 pixels per mil.
void PointerFilter(qePcbFilter& filter) {
  for (int32_t id : {1, 2, 3, 4094}) filter.SetLayerFlag(id, true);
  for (uint32_t code : {QE_TYPE_INSTVIA, QE_TYPE_INSTPIN, QE_TYPE_NETSEG, QE_TYPE_INSTCOMP,
                        QE_TYPE_NETFILL})
    filter.SetAt(code, QE_FILTER_ALL_ITEMS, true);
  filter.SetAt(QE_TYPE_PCBLABEL, 2, true);
  filter.transform.scaleX = 0.5;
}

template <class Pick>
void TimePicks(benchmark::State& state, Pick pick) {
  Board& b = BoardOf(static_cast<int>(state.range(0)));
  qeContainerVector<qePoint> scratch;
  scratch.Allocate(1024);
  std::vector<double> micros;
  micros.reserve(kPicks);
  int64_t found = 0;
  int64_t candidates = 0;
  for (auto _ : state) {
    micros.clear();
    for (const qePoint& p : b.picks) {
      const auto start = std::chrono::steady_clock::now();
      found += pick(*b.board, p, scratch);
      const auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      candidates += b.board->GetSelectionManager().candidateCount;
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  const double picks = static_cast<double>(state.iterations() * kPicks);
  state.counters["found_per_pick"] = static_cast<double>(found) / picks;
  // What the index hands the per-type tests for one point.
  state.counters["candidates"] = static_cast<double>(candidates) / picks;
  state.SetItemsProcessed(state.iterations() * kPicks);
}

void BM_ClickPick(benchmark::State& state) {
  TimePicks(state, [](qeLibBoard& board, const qePoint& p, qeContainerVector<qePoint>& scratch) {
    qePcbFilter filter;
    PointerFilter(filter);
    filter.mode = 4;
    filter.points.Add(p);
    qeMgrObjCad& mgr = board.GetSelectionManager();
    const auto* selection = mgr.SelectPcb(&filter, &scratch, false, 0, true);
    return selection != nullptr ? selection->GetCount() : 0;
  });
}

void BM_HoverPick(benchmark::State& state) {
  qePcbFilter filter;
  PointerFilter(filter);
  filter.mode = 16;
  TimePicks(state, [&](qeLibBoard& board, const qePoint& p, qeContainerVector<qePoint>& scratch) {
    filter.points.RemoveAll();
    filter.points.Add(p);
    const auto* hover = board.GetSelectionManager().PickPcb(&filter, &scratch, 0);
    return hover != nullptr ? hover->GetCount() : 0;
  });
}

// Select everything the pointer filter takes, then deselect by a rectangle
// over the left half of the board: the time of the deselect alone.
void BM_DeselectByRect(benchmark::State& state) {
  Board& b = BoardOf(static_cast<int>(state.range(0)));
  qeMgrObjCad& mgr = b.board->GetSelectionManager();
  const qeRect box = b.board->GetBoundBox();
  qePcbFilter filter;
  PointerFilter(filter);
  int64_t selected = 0;
  int64_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    filter.mode = 4;
    filter.rects.RemoveAll();
    mgr.SelectPcb(&filter, nullptr, false, 0, false);
    selected = mgr.GetList(1)->GetCount();
    filter.rects.Add(qeRect(box.GetMinX(), box.GetMinY(), (box.GetMinX() + box.GetMaxX()) / 2,
                            box.GetMaxY()));
    state.ResumeTiming();
    mgr.DeselectPcb(&filter, nullptr, true);
    kept = mgr.GetList(1)->GetCount();
  }
  mgr.ClearMode(1);
  state.counters["selected"] = static_cast<double>(selected);
  state.counters["kept"] = static_cast<double>(kept);
}

}  // namespace

// One iteration times kPicks picks one by one; the counters carry the result.
BENCHMARK(BM_ClickPick)->Arg(10000)->Arg(100000)->Arg(500000)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_HoverPick)->Arg(10000)->Arg(100000)->Arg(500000)->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_DeselectByRect)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
