// Polygon hot paths: offsetting a large fill outline (beside the same mitred
// offset done by the Clipper library, when installed), joining a thousand
// holes into it, point-in-polygon tests, and short traces against a large
// outline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "geometry/qePolygonOps.h"

#ifdef NORVANE_HAVE_POLYCLIPPING
#include <clipper.hpp>
#endif

using namespace qeLibrary;

namespace {

constexpr int kOutlineVertices = 10000;
constexpr int kHoles = 1000;
constexpr int kPointTests = 1000000;
constexpr double kDistance = 0.5;

// A closed counter-clockwise outline of n vertices about the origin whose
// radius alternates between 1000 and 990, so that half its corners are
// reflex.
void MakeOutline(qePolygon& p, int n) {
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, r = (i % 2) ? 990 : 1000;
    p.AddPointXY(r * std::cos(a), r * std::sin(a), true);
  }
  p.Close();
}

// kHoles small squares (side 10) on a 40 x 25 grid well inside the outline.
std::vector<std::unique_ptr<qePolygon>> MakeHoles() {
  std::vector<std::unique_ptr<qePolygon>> holes;
  for (int i = 0; i < kHoles; ++i) {
    const double x = -600 + (i % 40) * 30, y = -600 + (i / 40) * 48;
    auto h = std::make_unique<qePolygon>();
    for (auto [dx, dy] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})
      h->AddPointXY(x + dx, y + dy, true);
    holes.push_back(std::move(h));
  }
  return holes;
}

void PolygonOffset_qePolygonOperator(benchmark::State& state) {
  qePolygon outline, result;
  MakeOutline(outline, kOutlineVertices);
  for (auto _ : state) {
    qePolygonOperator::OffsetPolygon(&outline, &result, 32, kDistance);
    benchmark::DoNotOptimize(result.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kOutlineVertices);
}
BENCHMARK(PolygonOffset_qePolygonOperator)->Unit(benchmark::kMillisecond);

void PolygonOffset_Clipper(benchmark::State& state) {
#ifdef NORVANE_HAVE_POLYCLIPPING
  // Clipper works on integers: the same outline in thousandths.
  constexpr double kScale = 1000;
  ClipperLib::Path path;
  for (int i = 0; i < kOutlineVertices; ++i) {
    const double a = 2 * M_PI * i / kOutlineVertices, r = (i % 2) ? 990 : 1000;
    path.push_back(ClipperLib::IntPoint(std::llround(r * std::cos(a) * kScale),
                                        std::llround(r * std::sin(a) * kScale)));
  }
  for (auto _ : state) {
    // A mitre limit this high keeps every corner sharp, as our offset does.
    ClipperLib::ClipperOffset offset(1e6);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, kDistance * kScale);
    benchmark::DoNotOptimize(solution.size());
  }
  state.SetItemsProcessed(state.iterations() * kOutlineVertices);
#else
  state.SkipWithError("Clipper library not installed (libpolyclipping-dev)");
  for (auto _ : state) {
  }
#endif
}
BENCHMARK(PolygonOffset_Clipper)->Unit(benchmark::kMillisecond);

// The 10,000-vertex outline with its 1,000 holes joined in (holes grown by
// the offset distance, as the board writers do).
void PolygonKeyholeJoin(benchmark::State& state) {
  const std::vector<std::unique_ptr<qePolygon>> holes = MakeHoles();
  qeContainerVector<qePolygon*> holeList;
  for (const auto& h : holes) holeList.Add(h.get());
  qePolygon base;
  MakeOutline(base, kOutlineVertices);
  for (auto _ : state) {
    state.PauseTiming();
    qePolygon outline(base);
    state.ResumeTiming();
    qePolygonOperator op;
    op.Offset(32, &outline, holeList, kDistance);
    benchmark::DoNotOptimize(outline.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * kHoles);
}
BENCHMARK(PolygonKeyholeJoin)->Unit(benchmark::kMillisecond);

// Splitting the joined outline back into outline and holes.
void PolygonKeyholeSplit(benchmark::State& state) {
  const std::vector<std::unique_ptr<qePolygon>> holes = MakeHoles();
  qeContainerVector<qePolygon*> holeList;
  for (const auto& h : holes) holeList.Add(h.get());
  qePolygon joined;
  MakeOutline(joined, kOutlineVertices);
  qePolygonOperator join;
  join.Offset(32, &joined, holeList, 0);
  for (auto _ : state) {
    state.PauseTiming();
    qePolygon keyhole(joined);
    state.ResumeTiming();
    qeContainerLinear<qePolygon*> parts;
    qePolygonOperator op(&keyhole);
    op.SplitOutline(&parts);
    state.PauseTiming();
    benchmark::DoNotOptimize(parts.GetCount());
    while (parts.GetCount() > 0) delete parts.RemoveHead();
    state.ResumeTiming();
  }
}
BENCHMARK(PolygonKeyholeSplit)->Unit(benchmark::kMillisecond);

// 1e6 even-odd tests of points spread over the box of an outline of n
// vertices, flattened once into a point list as the pickers keep it.
void PointInPolygon(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qePolygon outline;
  MakeOutline(outline, n);
  qeContainerVector<qePoint> points;
  int32_t count = 0;
  outline.FlattenArcs(180, &points, count);
  std::vector<qePoint> probes;
  for (int i = 0; i < 1000; ++i) probes.emplace_back(-1100 + (i * 7919 % 2200), -1100 + (i * 104729 % 2200));
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < kPointTests; ++i) inside += qeIsPointInPointList(probes[i % 1000], points, 0, count);
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kPointTests);
}
BENCHMARK(PointInPolygon)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The same through the polygon's own vertex chain.
void PointInPolygon_ContainsPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qePolygon outline;
  MakeOutline(outline, n);
  std::vector<qePoint> probes;
  for (int i = 0; i < 1000; ++i) probes.emplace_back(-1100 + (i * 7919 % 2200), -1100 + (i * 104729 % 2200));
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < kPointTests; ++i) inside += outline.ContainsPoint(probes[i % 1000]);
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kPointTests);
}
BENCHMARK(PointInPolygon_ContainsPoint)->Arg(64)->Unit(benchmark::kMillisecond);

// Short traces (three points) tried against a plane's outline of n
// vertices, as the guide step's fill merge tries them: the outline walked
// whole for each trace, beside the outline prepared once (its box, edge
// bands and run boxes made in the timed loop too).
template <bool kPrepared>
void TracesAgainstOutline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  qePolygon outline;
  MakeOutline(outline, n);
  qeContainerVector<qePoint> ring;
  int32_t count = 0;
  outline.FlattenArcs(30, &ring, count);
  std::vector<qeContainerVector<qePoint>> traces(1000);
  for (int i = 0; i < 1000; ++i) {
    const double x = -1100 + (i * 7919 % 2200), y = -1100 + (i * 104729 % 2200);
    traces[static_cast<size_t>(i)].Add({x, y});
    traces[static_cast<size_t>(i)].Add({x + 40, y});
    traces[static_cast<size_t>(i)].Add({x + 40, y + 40});
  }
  for (auto _ : state) {
    int overlapping = 0;
    qePointListOverlap prepared;
    if (kPrepared) prepared.Build(ring, count);
    for (const auto& trace : traces)
      overlapping += kPrepared ? prepared.Overlaps(trace, 3) : qeArePointListsOverlapping(ring, count, trace, 3);
    benchmark::DoNotOptimize(overlapping);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(traces.size()));
}
BENCHMARK(TracesAgainstOutline<false>)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(TracesAgainstOutline<true>)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
