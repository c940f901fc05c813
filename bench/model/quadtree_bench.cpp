// Building the board's quadtree over a million objects, and one pick at a
// point in it (a million different points, taken in turn).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/quick_pass.h"
#include "model/qeContainerQuad.h"

using namespace qeLibrary;

namespace {

struct Item {
  const qeRect& GetBoundBox() const { return box; }
  qeRect box;
};

constexpr int kObjects = 1000000;
constexpr int kQueries = 1000000;
constexpr double kBoard = 10000.0;  // board side, in design units

// Pads, vias and short segments: small boxes spread over the board.
const std::vector<Item>& Items() {
  static const std::vector<Item> items = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0.0, kBoard - 30.0), size(0.5, 25.0);
    std::vector<Item> v(kObjects);
    for (Item& item : v) {
      const double x = where(random), y = where(random);
      item.box = qeRect(x, y, x + size(random), y + size(random));
    }
    return v;
  }();
  return items;
}

void Build(qeContainerQuad<Item>& quad, int32_t capacity) {
  quad.SetLeafCapacity(capacity);
  quad.SetRoot(qeRect(0, 0, kBoard, kBoard));
  for (const Item& item : Items()) quad.Insert(const_cast<Item*>(&item));
}

void BM_QuadBuild(benchmark::State& state) {
  Items();
  for (auto _ : state) {
    qeContainerQuad<Item> quad;
    Build(quad, static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(quad.GetRoot());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_QuadPointQueries(benchmark::State& state) {
  qeContainerQuad<Item> quad;
  Build(quad, static_cast<int32_t>(state.range(0)));
  std::mt19937 random(11);
  std::uniform_real_distribution<double> where(0.0, kBoard);
  std::vector<qeRect> points(kQueries);
  for (qeRect& p : points) {
    const double x = where(random), y = where(random);
    p = qeRect(x, y, x, y);
  }
  // One iteration is one pick; the points repeat after a million.
  qeContainerVector<Item*> results;
  int64_t found = 0;
  size_t next = 0;
  for (auto _ : state) {
    int32_t count = 0;
    quad.Query(points[next], &results, count, QE_QUAD_OVERLAP);
    found += count;
    if (++next == points.size()) next = 0;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

}  // namespace

// Leaf capacity 20 as constructed, and 100 as the board raises it.
BENCHMARK(BM_QuadBuild)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(qeBench::Rounds(3))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_QuadPointQueries)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(qeBench::Rounds(3))
    ->ReportAggregatesOnly(true);
