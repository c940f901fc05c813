// The stack-up on a 64-layer board: SetDesign with its renumbering, the
// stack-up dialog's fill and one thickness edit (the kit's model, no
// screen), and the layer gallery's refill with its ribbon update, which
// runs on every display change. The peer draws the same 64 numbered icons
// straight with cairo (frame, ring, fill, centred number) into 30 x 30
// image surfaces, as a gallery drawn by hand would.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/qeColor.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/text.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "ui/qeRibbonPaletteButton.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

namespace {

using namespace qeLibrary;

constexpr int kLayers = 64;

// A view whose board has 64 conductor layers (1 to 63 and 4094).
struct Board {
  Board() {
    board.SetLayerManager(&layers);
    for (int i = 1; i <= kLayers; ++i) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(i == kLayers ? 4094 : i);
      layer->SetName(("L" + std::to_string(i)).c_str());
      layer->SetThickness(0.035);
      layers.AddLayer(layer);
    }
  }
  ~Board() { board.SetLayerManager(nullptr); }
  qeMgrLayer layers;
  qeLibBoard board;
};

void BM_StackupSetDesign(benchmark::State& state) {
  Board b;
  qeLayerStackupDB stackup;
  for (auto _ : state) {
    stackup.SetDesign(&b.board, nullptr);
    benchmark::DoNotOptimize(stackup.GetMappedLayer(4094));
  }
}
BENCHMARK(BM_StackupSetDesign)->Unit(benchmark::kMicrosecond);

// A view on the 64-layer board, the way the program holds one.
struct LoadedBoard {
  LoadedBoard() {
    view.SetFrame(&frame);
    view.m_board = &b.board;
    view.GetDisplay().SetLayerCount(kLayers);
    for (int i = 1; i <= kLayers; ++i) {
      const uint32_t id = i == kLayers ? 4094u : static_cast<uint32_t>(i);
      view.GetDisplay().SetLayerVisible(id, true);
      view.GetDisplay().SetColor(id, 0xFFFFFFFFu, qeColor(i * 3, 255 - i * 3, 120));
    }
    view.GetStackup().SetDesign(&b.board, &view.GetDisplay());
  }
  ~LoadedBoard() { view.m_board = nullptr; }
  Board b;
  qeQuietViewFrame frame;
  qePCBView view;
};

// The dialog open on the loaded board's stack-up.
struct OpenDialog {
  struct Frame : qeQuietViewFrame {
    qePCBView* active = nullptr;
    qePCBView* GetActiveDesignView() const override { return active; }
  };
  OpenDialog() {
    frame.active = &lb.view;
    dialog.Create();
    dialog.Open({0, 0, 1600, 1000});
  }
  LoadedBoard lb;
  Frame frame;
  qeStackUpDlg dialog{&frame};
};

void BM_StackupDialogFill(benchmark::State& state) {
  OpenDialog open;
  for (auto _ : state) open.dialog.FillGrid();
}
BENCHMARK(BM_StackupDialogFill)->Unit(benchmark::kMicrosecond);

void BM_StackupThicknessEdit(benchmark::State& state) {
  OpenDialog open;
  plat::ui::Grid& grid = *open.dialog.GetGrid();
  const int32_t row = grid.DisplayRows()[10];
  int i = 0;
  for (auto _ : state) {
    const std::string typed = (++i % 2) ? "0.07" : "0.035";
    grid.BeginEdit(row, qeStackUpDlg::kColThickness);
    grid.EndEdit(&typed);
  }
}
BENCHMARK(BM_StackupThicknessEdit)->Unit(benchmark::kMicrosecond);

void BM_GalleryRefill(benchmark::State& state) {
  LoadedBoard lb;
  plat::ui::Widget window("Frame", nullptr);
  plat::ui::Ribbon ribbon(&window);
  std::vector<std::unique_ptr<qeRibbonPaletteButton>> galleries;
  std::vector<qeRibbonPaletteButton*> all;
  for (const char* name : {"Home", "Review", "View"}) {
    const int32_t c = ribbon.AddCategory(name);
    ribbon.AddElement(c, ribbon.AddPanel(c, "Layer"),
                      plat::ui::RibbonElement::Make(117, plat::ui::ElementKind::Palette, "Select"));
    galleries.push_back(std::make_unique<qeRibbonPaletteButton>(&ribbon, c));
    all.push_back(galleries.back().get());
  }
  for (auto _ : state) qeUpdateLayerPalettes(all, &lb.view, {});
  state.counters["icons"] = static_cast<double>(all[0]->GetItemCount() * 3);
}
BENCHMARK(BM_GalleryRefill)->Unit(benchmark::kMillisecond);

// The peer: the same 3 x 64 icons drawn straight with cairo.
void BM_CairoIcons(benchmark::State& state) {
  for (auto _ : state) {
    for (int gallery = 0; gallery < 3; ++gallery)
      for (int i = 1; i <= kLayers; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 30);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 198 / 255.0, 198 / 255.0, 198 / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 1, 1, 28, 28);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, i * 3 / 255.0, (255 - i * 3) / 255.0, 120 / 255.0);
        cairo_rectangle(cr, 2, 2, 26, 26);
        cairo_fill(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 24);
        const std::string text = std::to_string(i);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        cairo_move_to(cr, 15 - e.width / 2 - e.x_bearing, 15 - e.height / 2 - e.y_bearing);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_show_text(cr, text.c_str());
        cairo_destroy(cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
        cairo_surface_destroy(s);
      }
  }
}
BENCHMARK(BM_CairoIcons)->Unit(benchmark::kMillisecond);

}  // namespace
