// Raster mask hot paths, as the board's fill processing uses them: painting
// a large copper fill with holes into a 2000 x 2000 grid, and tracing a
// thousand pads against it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qeRasterMask.h"

using namespace qeLibrary;

namespace {

constexpr int kCells = 2000;
constexpr int kOutlineVertices = 2000;
constexpr int kPads = 1000;

// A fill of 2000 vertices about (500, 500) whose radius alternates between
// 450 and 440, with a grid of 100 round and square holes, stroked 2 wide.
std::unique_ptr<qeGfxShape> MakeFill() {
  auto fill = std::make_unique<qeGfxShape>();
  auto* outline = new qePolygon;
  for (int i = 0; i <= kOutlineVertices; ++i) {
    const double a = 2 * M_PI * (i % kOutlineVertices) / kOutlineVertices;
    const double r = i % 2 == 0 ? 450 : 440;
    outline->AddPoint(qePoint(500 + r * std::cos(a), 500 + r * std::sin(a)), false);
  }
  outline->UpdateBounds();
  fill->SetOutline(outline);
  fill->width = 2;
  for (int gx = 0; gx < 10; ++gx) {
    for (int gy = 0; gy < 10; ++gy) {
      qeGfxShape hole;
      hole.kind = (gx + gy) % 2 == 0 ? QE_SHAPE_CIRCLE : QE_SHAPE_RECT;
      hole.size = qeSize(20, 20);
      hole.position = qePoint(250 + 55 * gx, 250 + 55 * gy);
      hole.UpdateOutline();
      fill->AddVoid(hole.GetOutline()->Clone());
    }
  }
  return fill;
}

std::vector<std::unique_ptr<qeGfxShape>> MakePads() {
  std::vector<std::unique_ptr<qeGfxShape>> pads;
  for (int i = 0; i < kPads; ++i) {
    auto pad = std::make_unique<qeGfxShape>();
    pad->kind = i % 3 == 0 ? QE_SHAPE_CIRCLE : i % 3 == 1 ? QE_SHAPE_RECT : QE_SHAPE_OBLONG;
    pad->size = qeSize(6, 12);
    pad->position = qePoint(100 + (i * 37) % 800, 100 + (i * 53) % 800);
    pad->UpdateOutline();
    pads.push_back(std::move(pad));
  }
  return pads;
}

void BM_PaintFill(benchmark::State& state) {
  const auto fill = MakeFill();
  qeRasterMask mask(kCells, kCells, qeRect(0, 0, 1000, 1000));
  for (auto _ : state) {
    mask.BeginRegion();
    mask.AddShape(fill.get(), true);
    benchmark::DoNotOptimize(mask.GetCells());
  }
}
BENCHMARK(BM_PaintFill)->Unit(benchmark::kMillisecond);

void BM_TestPads(benchmark::State& state) {
  const auto fill = MakeFill();
  const auto pads = MakePads();
  qeRasterMask mask(kCells, kCells, qeRect(0, 0, 1000, 1000));
  mask.BeginRegion();
  mask.AddShape(fill.get(), true);
  for (auto _ : state) {
    int inside = 0;
    for (const auto& pad : pads) inside += mask.TestShape(pad.get()) ? 1 : 0;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kPads);
}
BENCHMARK(BM_TestPads)->Unit(benchmark::kMillisecond);

}  // namespace
