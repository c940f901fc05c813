// Selection across views at full size: Ctrl+A on a board of 500k objects,
// and a selection of 10k pins and segments on a board carried into the
// schematic view of the same design.
//
// Peers in the same run: the model's own pick of the same rectangle and filter
// without the view (result selected in place), and the bare
// name searches of the model for the same 10k objects without the event
// manager, so the view's and the event manager's own costs show as the
// differences.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/framework/qePcbParser.h"
#include "foundation/qeEnvironmentINI.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000, kSyncObjects = 10000;
constexpr int32_t kKind = 0x7D0000;

class SelectFrame : public qeQuietViewFrame {
 public:
  uint32_t GetCrossProbeOptions() const override { return 0x02; }
  void GetOpenDesignViews(qeContainerLinear<qePCBView*>& out) const override {
    for (qePCBView* v : views) out.AddTail(v);
  }
  std::vector<qePCBView*> views;
};

std::unique_ptr<qePCBView> LoadBoard(SelectFrame& frame, int32_t objects) {
  auto view = std::make_unique<qePCBView>();
  qeBench::LoadSyntheticBoard(*view, frame, kKind, objects);
  view->ZoomAll(false);
  for (uint32_t code : {QE_TYPE_INSTCOMP, QE_TYPE_INSTVIA, QE_TYPE_NETTRACE, QE_TYPE_NETFILL})
    view->GetDisplay().SetAt(code, QE_FILTER_ALL_ITEMS, true);
  return view;
}

struct BigBoard {
  BigBoard() { view = LoadBoard(frame, kObjects); }
  SelectFrame frame;
  std::unique_ptr<qePCBView> view;
};

BigBoard& Big() {
  static BigBoard board;
  return board;
}

void BM_ViewSelectAll(benchmark::State& state) {
  BigBoard& b = Big();
  for (auto _ : state) b.view->SelectAll();
  state.counters["selected"] = b.view->GetBoardPtr()->GetSelectionManager().GetList(1)->GetCount();
}
BENCHMARK(BM_ViewSelectAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the model's pick of the same rectangle with the same filter,
// selected in place.
void BM_PeerModelPickAll(benchmark::State& state) {
  BigBoard& b = Big();
  qePcbFilter filter;
  b.view->FillPcbFilter(filter, 1);
  filter.rects.Add(b.view->GetViewRect());
  qeContainerVector<qePoint> scratch;
  qeMgrObjCad& manager = b.view->GetBoardPtr()->GetSelectionManager();
  for (auto _ : state) manager.PickPcb(&filter, &scratch, qeMgrObjCad::COMBINE_REPLACE);
  state.counters["selected"] = manager.GetList(1)->GetCount();
}
BENCHMARK(BM_PeerModelPickAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// A board of 5k components (pins 1 and 2 on net N<n % 997>) and its
// schematic: one sheet of 5k instances of the same names and pins, and
// same-net groups of the 997 nets. The source selection: 5k pins and 5k
// net segments.
struct Pair {
  Pair() {
    board = LoadBoard(frame, 5000 * 13);
    schematic = std::make_unique<qePCBView>();
    schematic->SetFrame(&frame);
    schematic->OnSize(1920, 1080);
    auto* design = new qeSchematic();
    auto* sheet = new qeSchSheet();
    design->AddSheet(sheet);
    for (int n = 0; n < 5000; ++n) {
      auto* inst = new qeSchInst();
      inst->refDes = ("U" + std::to_string(n)).c_str();
      for (const char* pinName : {"1", "2"}) {
        auto* pin = new qeSchPin();
        pin->pinName = pinName;
        pin->netName = ("N" + std::to_string(n % 997)).c_str();
        inst->AddPin(pin);
      }
      sheet->AddItem(inst);
    }
    for (int n = 0; n < 997; ++n) {
      auto* group = new qeSchSameNet();
      group->name = ("N" + std::to_string(n)).c_str();
      sheet->AddItem(group);
    }
    sheet->BuildTypedLists();
    schematic->m_schematic = design;
    frame.views = {board.get(), schematic.get()};
    qeContainerLinear<qeInstComp*> comps;
    board->GetBoardPtr()->GetComponents(&comps);
    for (auto it = comps.GetIterator(); it.GetNode() != nullptr && selection.GetCount() < kSyncObjects / 2;)
      selection.AddTail(it.GetNext()->FindPin("1"));
    segments.resize(kSyncObjects / 2);
    for (size_t i = 0; i < segments.size(); ++i) {
      segments[i].SetNetName(("N" + std::to_string(i % 997)).c_str());
      selection.AddTail(&segments[i]);
    }
  }
  SelectFrame frame;
  std::unique_ptr<qePCBView> board, schematic;
  std::vector<qeNetSeg> segments;
  qeContainerLinear<qeObjCad*> selection;
};

Pair& Shared() {
  static Pair pair;
  return pair;
}

void BM_ViewSynchronizeSelection(benchmark::State& state) {
  Pair& p = Shared();
  for (auto _ : state) qeEventManager().SynchronizeSelection(p.board.get(), &p.selection, 0);
  state.counters["objects"] = p.selection.GetCount();
  state.counters["matched"] = p.schematic->GetSchematic()->GetSelectionManager().GetList(1)->GetCount();
}
BENCHMARK(BM_ViewSynchronizeSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the model's name searches for the same objects, no event manager.
void BM_PeerNameSearches(benchmark::State& state) {
  Pair& p = Shared();
  qeSchematic* design = p.schematic->GetSchematic();
  for (auto _ : state) {
    int32_t found = 0;
    for (auto it = p.selection.GetIterator(); it.GetNode() != nullptr;) {
      qeObjCad* object = it.GetNext();
      int32_t sheet = 1;
      if (object->GetTypeCode() == QE_TYPE_INSTPIN) {
        const qeInstComp* comp = qeInstVia::GetOwnerComponent(static_cast<const qeCadPcb*>(object));
        qeSchInst* inst = design->FindInstance(sheet, comp->GetRefDes(), qeString(""));
        found += inst != nullptr && inst->FindPin(static_cast<qeInstPin*>(object)->GetPinNumber()) != nullptr;
      } else {
        found += design->FindSameNet(sheet, static_cast<qeNetSeg*>(object)->GetNetName()) != nullptr;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PeerNameSearches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
