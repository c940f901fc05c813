// The Visibility page on a 500k-object board with 64 layer rows: one
// toggle of 64 selected layer rows, and Anything/Nothing of the object
// grid, beside one rebuild of the visible objects alone (what every toggle
// must do at least once) and beside the same 64 rows rebuilt once per row.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../view/synthetic_board.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/widget.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

namespace {

using namespace qeLibrary;

constexpr int32_t kObjects = 500000;
constexpr int32_t kRows = 64;
constexpr int32_t kKind = 0x7E1000;

struct OpenPage {
  struct Frame : qeQuietViewFrame {
    qePCBView* active = nullptr;
    qePCBView* GetActiveDesignView() const override { return active; }
  };
  OpenPage() {
    qeBench::LoadSyntheticBoard(view, frame, kKind, kObjects);
    frame.active = &view;
    // Conductor layers up to 64 rows in all.
    qeMgrLayer& layers = *view.GetBoardPtr()->GetLayerManager();
    for (int32_t id = 4; layers.GetLayerCount() < kRows + 8 && id < 4094; ++id) {
      if (layers.FindLayer(static_cast<uint32_t>(id)) != nullptr) continue;
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layer->SetName(("L" + std::to_string(id)).c_str());
      layers.AddLayer(layer);
      view.GetDisplay().SetLayerVisible(static_cast<uint32_t>(id), true);
    }
    dialog.Create();
    dialog.Attach(&view.GetDisplay());
  }
  qeDisplayControlVisibilityDlg& Page() { return dialog.GetVisibilityPage(); }
  Frame frame;
  qePCBView view;
  qeDisplayControlDlg dialog{&frame};
};

void BM_ToggleLayerRows(benchmark::State& state) {
  OpenPage open;
  qeCBCGPGridCtrl& grid = *open.Page().GetLayerGrid();
  const int32_t rows = std::min<int32_t>(kRows, static_cast<int32_t>(grid.DisplayRows().size()));
  grid.SetCurrent(grid.DisplayRows()[0], 1);
  grid.AddSelectionRange({0, 0, grid.ColumnCount() - 1, rows - 1});
  for (auto _ : state) open.Page().OnGridKeyUp(grid, plat::ui::kKeySpace);
  state.counters["rows"] = rows;
  state.counters["visible"] = static_cast<double>(open.view.GetDisplay().GetVisibleObjects().GetCount());
}
BENCHMARK(BM_ToggleLayerRows)->Unit(benchmark::kMillisecond);

void BM_ObjectGridAnything(benchmark::State& state) {
  OpenPage open;
  bool on = false;
  for (auto _ : state) open.Page().SetAllObjects(on = !on);
}
BENCHMARK(BM_ObjectGridAnything)->Unit(benchmark::kMillisecond);

// The floor: one rebuild of the visible objects.
void BM_UpdateVisibleObjectsOnce(benchmark::State& state) {
  OpenPage open;
  for (auto _ : state) open.view.GetDisplay().UpdateVisibleObjects();
}
BENCHMARK(BM_UpdateVisibleObjectsOnce)->Unit(benchmark::kMillisecond);

// The same 64 rows with a rebuild after each row.
void BM_ToggleLayerRowsRebuildPerRow(benchmark::State& state) {
  OpenPage open;
  qeDisplayDB& display = open.view.GetDisplay();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    int32_t n = 0;
    for (auto it = open.view.GetBoardPtr()->GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr && n < kRows;
         ++n) {
      const uint32_t id = it.GetKey();
      it.GetNext();
      display.SetLayerVisible(id, on);
      display.UpdateVisibleObjects();
    }
  }
}
BENCHMARK(BM_ToggleLayerRowsRebuildPerRow)->Unit(benchmark::kMillisecond);

}  // namespace
