// The quick menu's layer page on a 500k-object board: binding it to the
// active view and filling its grid with Used Layer Only on (what every
// change of the active view does), beside the used-layer walk alone (the
// spatial index) and beside the board's older walk of its children and
// their library parts. No other program does this: the figure to watch is
// the bind and fill, which should stay under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../view/synthetic_board.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/widget.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

namespace {

using namespace qeLibrary;

constexpr int32_t kObjects = 500000;
constexpr int32_t kKind = 0x7E1001;

struct OpenPage {
  struct Frame : qeQuietViewFrame {};
  struct Host : qeQuickMenuHost {
    qePCBView* active = nullptr;
    qePCBView* GetActiveView() override { return active; }
  };
  OpenPage() {
    qeBench::LoadSyntheticBoard(view, frame, kKind, kObjects);
    host.active = &view;
    // Twenty logical layers, half of them holding objects.
    qeLibBoard& board = *view.GetBoardPtr();
    for (uint32_t i = 1; i <= 20; ++i) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(static_cast<int32_t>(0x10100000u + i));
      layer->SetName(("SILK" + std::to_string(i)).c_str());
      board.GetLayerManager()->AddLayer(layer);
      if (i % 2 == 0) board.GetChildren().GetAt(static_cast<int32_t>(i) * 997)->SetLayer(0x10100000 + static_cast<int32_t>(i));
    }
    view.GetDisplay().SetOption(QE_OPT_USED_LAYER_ONLY, 1);
    window = std::make_unique<plat::ui::Widget>("Frame", nullptr);
    page.SetHost(&host);
    page.Create(window.get());
  }
  Frame frame;
  Host host;
  qePCBView view;
  std::unique_ptr<plat::ui::Widget> window;
  qeQuickMenuLayerDlg page;
};

void BM_BindAndFillUsedLayersOnly(benchmark::State& state) {
  OpenPage open;
  for (auto _ : state) open.page.BindDisplayDB(&open.view.GetDisplay());
  state.counters["rows"] = static_cast<double>(open.page.GetPage().GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_BindAndFillUsedLayersOnly)->Unit(benchmark::kMillisecond);

void BM_CollectUsedLayers(benchmark::State& state) {
  OpenPage open;
  qeContainerMap<uint32_t, bool> used;
  for (auto _ : state) open.view.GetBoardPtr()->CollectUsedLayers(used);
  state.counters["layers"] = used.GetCount();
}
BENCHMARK(BM_CollectUsedLayers)->Unit(benchmark::kMillisecond);

// The same question by the walk of children and library parts.
void BM_GetUsedLayersByChildren(benchmark::State& state) {
  OpenPage open;
  qeContainerMap<int32_t, bool> used;
  for (auto _ : state) open.view.GetBoardPtr()->GetUsedLayers(used);
  state.counters["layers"] = used.GetCount();
}
BENCHMARK(BM_GetUsedLayersByChildren)->Unit(benchmark::kMillisecond);

}  // namespace
