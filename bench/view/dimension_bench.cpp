// The dimension tool's mouse move on a board of 500k objects seen whole,
// where a 40-pixel snap box holds the most objects: the area pick, the
// candidate edges of every pad, hole and segment found, and the layout of
// the pending dimension. Goal: well within one 60 Hz frame (16 ms).
//
// Peer in the same run: the model's own pick of the same box with the same
// filter, without the tool (the tool's own cost shows as the difference).
#include <benchmark/benchmark.h>

#include <memory>

#include "formats/framework/qePcbParser.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qeDimensionProc.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000;
constexpr int32_t kKind = 0x7C0000;

class DimensionFrame : public qeQuietViewFrame {
 public:
  int GetToolMode() const override { return qeDimensionProc::TOOL_MODE; }
  qeDimensionProc* GetDimensionProc() override { return &tool; }
  qePCBView* GetActiveDesignView() const override { return view; }
  qeDimensionProc tool;
  qePCBView* view = nullptr;
};

struct BigBoard {
  BigBoard() {
    view = std::make_unique<qePCBView>();
    qeBench::LoadSyntheticBoard(*view, frame, kKind, kObjects);
    view->ZoomAll(false);
    frame.view = view.get();
  }
  DimensionFrame frame;
  std::unique_ptr<qePCBView> view;
};

BigBoard& Big() {
  static BigBoard board;
  return board;
}

// The window centre, where the grid of cells is full.
const qePoint kCursor(960, 540);

void BM_DimensionMouseMove(benchmark::State& state) {
  BigBoard& b = Big();
  double dx = 0;
  for (auto _ : state) {
    // A small sway so that no two moves are alike.
    b.frame.tool.OnMouseMove(b.frame, qePoint(kCursor.x + dx, kCursor.y), 0);
    dx = dx > 0 ? -1 : 1;
    benchmark::DoNotOptimize(b.frame.tool.GetCurrentPoint());
  }
  state.counters["snapped"] = b.frame.tool.IsSnapped() ? 1 : 0;
}
BENCHMARK(BM_DimensionMouseMove)->Unit(benchmark::kMillisecond);

// Yardstick: the model's pick of the same 40-pixel box and filter.
void BM_ModelPickSnapBox(benchmark::State& state) {
  BigBoard& b = Big();
  qeContainerVector<qePoint> scratch;
  qeMgrObjCad& manager = b.view->GetBoardPtr()->GetSelectionManager();
  int64_t found = 0;
  for (auto _ : state) {
    qePcbFilter filter;
    b.view->FillPcbFilter(filter, 1);
    for (uint32_t code :
         {QE_TYPE_NETSEG, QE_TYPE_NETTRACE, QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP, QE_TYPE_INSTVIA, QE_TYPE_PCBDIM})
      filter.SetAt(code, QE_FILTER_ALL_ITEMS, true);
    filter.SetAt(QE_TYPE_CADNET, QE_FILTER_ALL_ITEMS, false);
    const qePoint p1 = b.view->ToWorld(qePoint(kCursor.x - 20, kCursor.y - 20));
    const qePoint p2 = b.view->ToWorld(qePoint(kCursor.x + 20, kCursor.y + 20));
    filter.rects.Add(qeRect(std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)));
    const auto* list = manager.PickPcb(&filter, &scratch, qeMgrObjCad::COMBINE_LIST_ONLY);
    found = list != nullptr ? list->GetCount() : 0;
    manager.ClearMode(1);
  }
  state.counters["objects"] = static_cast<double>(found);
}
BENCHMARK(BM_ModelPickSnapBox)->Unit(benchmark::kMillisecond);

}  // namespace
