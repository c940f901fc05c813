// Picking among Gerber objects: the point and rectangle tests that the
// selection runs on every candidate the quadtree hands it, for draws and
// for flashes of each aperture kind.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrShape.h"

using namespace qeLibrary;

namespace {

constexpr int kObjects = 10000;
constexpr double kSide = 1000.0;

std::unique_ptr<qeGbrAperture> MakeAperture(int32_t kind, double sx, double sy) {
  auto aperture = std::make_unique<qeGbrAperture>();
  aperture->kind = kind;
  aperture->sizeX = sx;
  aperture->sizeY = sy;
  aperture->XUpdateBoundBox();
  return aperture;
}

// The fixed seed gives the same points on every run, so timings compare like with like; each
// coordinate runs from 0 up to, but not including, kSide.
std::vector<qePoint> Points(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> where(0.0, kSide);
  std::vector<qePoint> points(n);
  for (qePoint& p : points) p = qePoint(where(random), where(random));
  return points;
}

void BM_GerberDrawPointPick(benchmark::State& state) {
  std::vector<std::unique_ptr<qeGbrLine>> draws;
  const auto ends = Points(2 * kObjects, 3);
  for (int i = 0; i < kObjects; ++i) {
    auto draw = std::make_unique<qeGbrLine>();
    draw->Set(ends[2 * i].x, ends[2 * i].y, ends[2 * i].x + 5, ends[2 * i + 1].y / 100);
    draw->width = 0.2;
    draw->XUpdateBoundBox();
    draws.push_back(std::move(draw));
  }
  const auto picks = Points(kObjects, 5);
  size_t k = 0;
  for (auto _ : state) {
    // The index wraps after the last pick, so the loop can run any number of times: with 10000
    // picks, iteration 10001 takes picks[0] again.
    const qePoint& p = picks[k++ % picks.size()];
    int hits = 0;
    for (const auto& draw : draws) hits += draw->HitTestPoint(p, 4.0) ? 1 : 0;
    // Handing the count to the library keeps the optimizer from dropping the hit tests as unused
    // work.
    benchmark::DoNotOptimize(hits);
  }
  // Counts draws, not picks: one iteration is 10000 items, so the rate reads as hit tests per
  // second.
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// Argument: the aperture kind (1 circle, 2 rectangle, 3 obround).
void BM_GerberFlashPick(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  // Every flash gets a raw pointer to this one aperture. It is declared before them, so it is
  // destroyed after them.
  const auto aperture = MakeAperture(kind, 1.2, 0.6);
  std::vector<std::unique_ptr<qeGbrShape>> flashes;
  for (const qePoint& at : Points(kObjects, 7)) {
    auto flash = std::make_unique<qeGbrShape>();
    flash->AddOutlinePoint(at.x, at.y, 0);
    flash->SetAperture(aperture.get());
    // The outline is built last, once the flash has its place and its aperture.
    flash->BuildOutline(true);
    flashes.push_back(std::move(flash));
  }
  const auto picks = Points(kObjects, 9);
  size_t k = 0;
  for (auto _ : state) {
    const qePoint& p = picks[k++ % picks.size()];
    const qeRect window(p.x, p.y, p.x + 2, p.y + 2);
    int hits = 0;
    // Both tests run on each flash, so one that passes both adds 2 to hits, while the item count
    // below still takes it as one.
    for (const auto& flash : flashes)
      hits += (flash->HitTestPoint(p, 4.0) ? 1 : 0) + (flash->HitTestRect(window) ? 1 : 0);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

BENCHMARK(BM_GerberDrawPointPick);
BENCHMARK(BM_GerberFlashPick)->Arg(1)->Arg(2)->Arg(3);
