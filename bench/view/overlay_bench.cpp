// The display grid on a full-HD frame at its densest (a line or dot every
// 12 pixels), far from the origin where the column count no longer fits 32
// bits; and the recognition of a long mouse stroke.
//
// Peers in the same run: one copy of the whole frame (the overlay pass makes
// two per paint) and the plain fill of the frame, so the grid's cost reads
// against the work every paint does anyway.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "foundation/qeEnvironmentINI.h"
#include "render/qePainterDC.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"
#include "view/qeStroke.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;

struct GridView {
  explicit GridView(int32_t style) {
    frame.settings.AddGrid(qeEnvironmentINI::KIND_PCB, 0.1, 0.1);
    frame.settings.SetGridInterval(qeEnvironmentINI::KIND_PCB, 1);
    frame.settings.SetGridStyle(qeEnvironmentINI::KIND_PCB, style);
    view.SetFrame(&frame);
    view.OnSize(kWidth, kHeight);
    // 120 pixels per unit (a line every 12 pixels), a billion units from
    // the origin.
    view.SetViewRect(1.0e9, 1.0e9, 1.0e9 + 16.0, 1.0e9 + 9.0);
    view.GetDisplay().SetOption(QE_OPT_GRID, 1);
  }
  // False when the grid drew nothing (the figure would measure an early out).
  bool Draws() {
    qePainterDC painter(nullptr, kWidth, kHeight);
    view.DrawGrid(painter);
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t y = 0; y < 20; ++y)
        if ((painter.GetPixel(x, y) & 0xFFFFFFu) != 0u) return true;
    return false;
  }
  qeQuietViewFrame frame;
  qePCBView view;
};

void BM_GridLines(benchmark::State& state) {
  GridView grid(1);
  if (!grid.Draws()) state.SkipWithError("no grid drawn");
  qePainterDC painter(nullptr, kWidth, kHeight);
  for (auto _ : state) {
    grid.view.DrawGrid(painter);
    benchmark::DoNotOptimize(painter.GetBits());
  }
}
BENCHMARK(BM_GridLines)->Unit(benchmark::kMicrosecond);

void BM_GridDots(benchmark::State& state) {
  GridView grid(0);
  if (!grid.Draws()) state.SkipWithError("no grid drawn");
  qePainterDC painter(nullptr, kWidth, kHeight);
  for (auto _ : state) {
    grid.view.DrawGrid(painter);
    benchmark::DoNotOptimize(painter.GetBits());
  }
}
BENCHMARK(BM_GridDots)->Unit(benchmark::kMicrosecond);

void BM_PeerFrameCopy(benchmark::State& state) {
  qePainterDC from(nullptr, kWidth, kHeight), to(nullptr, kWidth, kHeight);
  from.Clear(10, 20, 30);
  for (auto _ : state) {
    std::memcpy(to.GetSurface().pixels, from.GetBits(), static_cast<size_t>(from.GetByteCount()));
    benchmark::DoNotOptimize(to.GetBits());
  }
}
BENCHMARK(BM_PeerFrameCopy)->Unit(benchmark::kMicrosecond);

void BM_PeerFrameFill(benchmark::State& state) {
  qePainterDC painter(nullptr, kWidth, kHeight);
  int32_t shade = 0;
  for (auto _ : state) {
    painter.Clear(shade, shade, shade);
    shade = (shade + 1) & 0xFF;
    benchmark::DoNotOptimize(painter.GetBits());
  }
}
BENCHMARK(BM_PeerFrameFill)->Unit(benchmark::kMicrosecond);

// A ten-cell stroke of 2,000 recorded moves, from the press to the id.
void BM_StrokeRecognize(benchmark::State& state) {
  const char cells[] = "3214789654";
  qeStroke stroke;
  for (auto _ : state) {
    stroke.Clear();
    for (int32_t i = 0; i < 2000; ++i) {
      const int32_t c = cells[i * 10 / 2000] - '1';
      stroke.AddPoint(qePoint(50.0 + 100.0 * (c % 3) + (i % 7), 50.0 + 100.0 * (c / 3) + (i % 5)));
    }
    benchmark::DoNotOptimize(stroke.Recognize());
  }
}
BENCHMARK(BM_StrokeRecognize)->Unit(benchmark::kMicrosecond);

}  // namespace
