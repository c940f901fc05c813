// The design view painting a full-HD window (1920 x 1080) of a synthetic
// board of 500k objects, as a user sees it after a zoom step and a pan:
// the layer image rebuilt in one piece or in four quadrants on four
// threads, the marked objects and overlays drawn over it, the picture
// presented. The overlay-only repaint (a mouse move) reuses the layer image.
//
// Peer in the same run: the renderer drawing the same kind of board into a
// full-HD frame without the view (tools/common's tiled frame, one or four
// tiles), so the view's own cost (threads, quadrant margins, copies,
// overlays) shows as the difference.
#include <benchmark/benchmark.h>

#include <memory>

#include "board_view.h"
#include "formats/framework/qePcbParser.h"
#include "foundation/qeEnvironmentINI.h"
#include "model/qeSyntheticBoard.h"
#include "synthetic_board.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080, kObjects = 500000;
constexpr int32_t kKind = 0x7F0000;

using BenchFrame = qeQuietViewFrame;

struct Loaded {
  Loaded() {
    qeBench::LoadSyntheticBoard(view, frame, kKind, kObjects, kWidth, kHeight);
    // The user's step: one zoom in about a point and a pan.
    view.ZoomStep(1, 1, qePoint(700, 400));
    view.PanByFraction(1);
  }
  BenchFrame frame;
  qePCBView view;
};

Loaded& Shared() {
  static Loaded loaded;
  return loaded;
}

void BM_ViewPaint(benchmark::State& state) {
  Loaded& l = Shared();
  l.frame.processors = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The same zoom step and pan each time, undone afterwards, so every
    // frame shows the same area.
    l.view.ZoomStep(1, 1, qePoint(700, 400));
    l.view.PanByFraction(4);
    l.view.Redraw();
    l.view.Paint();
    state.PauseTiming();
    l.view.PanByFraction(1);
    l.view.ZoomStep(-1, 1, qePoint(700, 400));
    state.ResumeTiming();
  }
  state.counters["threads"] = state.range(0) == 4 ? 4 : 1;
}
BENCHMARK(BM_ViewPaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewOverlayRepaint(benchmark::State& state) {
  Loaded& l = Shared();
  l.frame.processors = static_cast<int>(state.range(0));
  l.view.Redraw();
  l.view.Paint();
  for (auto _ : state) {
    l.view.Invalidate();
    l.view.Paint();
  }
}
BENCHMARK(BM_ViewOverlayRepaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the renderer alone over a synthetic board of the same size.
void BM_PeerTiledFrame(benchmark::State& state) {
  static tools::SyntheticBoard board(kObjects);
  static tools::BoardView view(&board.board);
  const qeTransform T = view.Fit(kWidth, kHeight, 2.0);
  tools::TiledFrame frame(kWidth, kHeight, static_cast<int32_t>(state.range(0)));
  for (auto _ : state) frame.DrawMain(&board.board, view, T);
}
BENCHMARK(BM_PeerTiledFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
