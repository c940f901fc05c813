// One mouse move over a board of 500k objects in a full-HD view: the view's
// move handling with its hover pick, then the repaint that redraws only the
// overlays over the cached layer picture. The budget is one 60 Hz frame.
//
// Peer in the same run: the bare pick of the model at the same points with
// a filter made once, without the view, so the view's own cost of a move
// (filter set-up, status, repaint) shows as the difference.
#include <benchmark/benchmark.h>

#include <memory>

#include "formats/framework/qePcbParser.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qeSyntheticBoard.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000;
constexpr int32_t kKind = 0x7C0000;
// Points the cursor alternates between: over the routed middle of the board.
constexpr double kPoints[4][2] = {{960, 540}, {961, 541}, {700, 400}, {1200, 700}};

struct BigBoard {
  BigBoard() {
    frame.processors = 4;
    view = std::make_unique<qePCBView>();
    view->UseFixedText(true);
    qeBench::LoadSyntheticBoard(*view, frame, kKind, kObjects);
    view->ZoomAll(false);
    // The layer picture is built once; moves repaint the overlays only.
    view->Redraw();
    view->Paint();
  }
  qeQuietViewFrame frame;
  std::unique_ptr<qePCBView> view;
};

BigBoard& Big() {
  static BigBoard board;
  return board;
}

// Argument 1: with the overlay repaint (the whole move); 0: the move's
// handling alone, to show how the two parts share the frame.
void BM_ViewMouseMoveHover(benchmark::State& state) {
  BigBoard& b = Big();
  const bool paint = state.range(0) != 0;
  size_t i = 0;
  int64_t hovered = 0;
  for (auto _ : state) {
    const double* p = kPoints[i++ % 4];
    b.view->OnMouseMove(0, qePoint(p[0], p[1]));
    if (paint) b.view->Paint();
    hovered += b.view->GetBoardPtr()->GetSelectionManager().GetList(16)->GetCount();
  }
  state.counters["hovered"] = benchmark::Counter(static_cast<double>(hovered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ViewMouseMoveHover)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerBarePick(benchmark::State& state) {
  BigBoard& b = Big();
  qeMgrObjCad& manager = b.view->GetBoardPtr()->GetSelectionManager();
  qeContainerVector<qePoint> scratch;
  qePcbFilter filters[4];
  for (int k = 0; k < 4; ++k) {
    b.view->FillPcbFilter(filters[k], 16);
    filters[k].points.Add(b.view->ToWorld(qePoint(kPoints[k][0], kPoints[k][1])));
  }
  size_t i = 0;
  int64_t hovered = 0;
  for (auto _ : state) {
    qeMgrObjCad::ObjectList* found = manager.PickPcb(&filters[i++ % 4], &scratch, qeMgrObjCad::COMBINE_REPLACE);
    hovered += found != nullptr ? found->GetCount() : 0;
  }
  state.counters["hovered"] = benchmark::Counter(static_cast<double>(hovered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeerBarePick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
