// Finishing one comment shape on a board of 500k objects: the stroke of the
// rectangle tool from press to release, which puts the shape in the current
// review, stores the view's display settings with it and rebuilds the
// board's quadtree so that picks find the shape. Goal: under 50 ms a shape.
//
// Peer in the same run: the quadtree rebuild alone (the finished stroke's
// own cost shows as the difference).
#include <benchmark/benchmark.h>

#include <memory>

#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "synthetic_board.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"
#include "view/qeReviewItemProc.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000;
constexpr int32_t kKind = 0x7B0000;

struct BigBoard {
  BigBoard() {
    view = std::make_unique<qePCBView>();
    qeBench::LoadSyntheticBoard(*view, frame, kKind, kObjects);
    view->ZoomAll(false);
  }
  qeQuietViewFrame frame;
  std::unique_ptr<qePCBView> view;
};

BigBoard& Big() {
  static BigBoard board;
  return board;
}

void BM_FinishCommentShape(benchmark::State& state) {
  BigBoard& b = Big();
  qeReviewItemProc& proc = b.view->m_reviewProc;
  proc.SetTool(qeReviewItemProc::TOOL_RECT);
  for (auto _ : state) {
    proc.SetMode(qeReviewItemProc::MODE_NEW);
    proc.StartShape(b.view.get(), qePoint(900, 500));
    proc.DragShape(b.view.get(), qePoint(1000, 560));
    proc.FinishShape(b.view.get(), qePoint(1000, 560));
  }
  benchmark::DoNotOptimize(b.view->m_currentReview);
}
BENCHMARK(BM_FinishCommentShape)->Unit(benchmark::kMillisecond);

void BM_FinishCommentShapePeerQuadTreeRebuild(benchmark::State& state) {
  BigBoard& b = Big();
  for (auto _ : state) b.view->GetBoardPtr()->XUpdateQuadTree();
  benchmark::DoNotOptimize(b.view->GetBoardPtr()->GetQuadTree().GetRoot());
}
BENCHMARK(BM_FinishCommentShapePeerQuadTreeRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
