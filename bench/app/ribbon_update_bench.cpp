// One idle update pass over the whole ribbon with the 500,000-object board
// active and 100,000 objects selected (every component of the board, about
// 38,000, then pins): the worst case for the "the selection holds only
// ..." rules and for IsSelectionHighlighted, which run at every idle (pins
// make the highlight test look their nets up). Beside it, the same pass
// with empty update handlers (the ribbon walk and the routing alone), and
// the pass right after the selection changed (the one walk it costs).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../view/synthetic_board.h"
#include "app/CMainFrame.h"
#include "frame_setup.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000, kSelected = 100000;
constexpr int32_t kKind = 0x7D0000;

struct RibbonSetup {
  RibbonSetup() {
    CMainFrame* frame = setup.frame.get();
    view = std::make_unique<qePCBView>();
    qeBench::LoadSyntheticBoard(*view, *frame, kKind, kObjects);
    frame->SetActiveView(view.get());
    frame->SetToolMode(CMainFrame::TOOL_SELECT);
    // Components first, then pins.
    qeMgrObjCad& lists = view->GetBoardPtr()->GetSelectionManager();
    const qeContainerVector<qeCadPcb*>& children = view->GetBoardPtr()->GetChildren();
    std::vector<qeInstComp*> parts;
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
        parts.push_back(static_cast<qeInstComp*>(children.GetAt(i)));
    for (qeInstComp* part : parts)
      if (lists.GetList(1)->GetCount() < kSelected) lists.SetObjectMode(part, true, 1);
    for (qeInstComp* part : parts)
      for (int32_t p = 0; p < part->GetPins().GetCount() && lists.GetList(1)->GetCount() < kSelected; ++p)
        lists.SetObjectMode(part->GetPins().GetAt(p), true, 1);
    selected = lists.GetList(1)->GetCount();
    for (auto it = lists.GetList(1)->GetIterator(); it.GetNode() != nullptr;)
      components += it.GetNext()->GetTypeCode() == QE_TYPE_INSTCOMP ? 1 : 0;
    for (int32_t id : frame->GetRibbon()->AllCommands()) empty.OnUpdate(id, [](plat::ui::CmdUI&) {});
  }
  ~RibbonSetup() {
    view->SetFrame(nullptr);
    setup.frame->SetActiveView(nullptr);
  }
  qeBench::FrameSetup<CMainFrame> setup;
  std::unique_ptr<qePCBView> view;
  plat::ui::CommandTarget empty;
  int32_t selected = 0, components = 0;
};

RibbonSetup& Setup() {
  static RibbonSetup setup;
  return setup;
}

void BM_RibbonIdleUpdatePass(benchmark::State& state) {
  RibbonSetup& s = Setup();
  for (auto _ : state) s.setup.app.UpdatePass();
  state.counters["selected"] = s.selected;
  state.counters["components"] = s.components;
  state.counters["commands"] = static_cast<double>(s.setup.frame->GetRibbon()->AllCommands().size());
}
BENCHMARK(BM_RibbonIdleUpdatePass)->Unit(benchmark::kMillisecond);

// Peer: the same ribbon updated through empty update handlers.
void BM_RibbonEmptyUpdatePass(benchmark::State& state) {
  RibbonSetup& s = Setup();
  for (auto _ : state) s.setup.frame->GetRibbon()->UpdateElements({&s.empty});
}
BENCHMARK(BM_RibbonEmptyUpdatePass)->Unit(benchmark::kMillisecond);

// The first pass after a selection change walks the selection once; with
// a net highlighted, each selected pin's net is looked up until one is.
void BM_RibbonUpdatePassAfterSelectionChange(benchmark::State& state) {
  RibbonSetup& s = Setup();
  qeMgrObjCad& lists = s.view->GetBoardPtr()->GetSelectionManager();
  qeCadNet* net = nullptr;
  if (state.range(0) != 0) {
    // A net no selected object is on: the walk runs to the end.
    net = new qeCadNet();
    net->SetNetName("UNCONNECTED_BENCH");
    lists.SetObjectMode(net, true, 2);
  }
  for (auto _ : state) {
    s.setup.frame->InvalidateSelectionFacts();
    s.setup.app.UpdatePass();
  }
  if (net != nullptr) {
    lists.SetObjectMode(net, false, 2);
    delete net;
  }
  state.counters["selected"] = s.selected;
}
BENCHMARK(BM_RibbonUpdatePassAfterSelectionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
