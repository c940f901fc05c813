// The comparison of two boards: differences where, and only where, the
// boards differ on a compared layer pair; the ignore area; the most results
// kept over all pairs; tiles that cut a difference; a stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeFile.h"
#include "geometry/qeUnits.h"
#include "support/msg_capture.h"
#include "net_length_fixtures.h"
#include "ui/qeComparePCBEngine.h"
#include "ui/qeComparePCBRunner.h"

namespace qeTest {
namespace {

constexpr double kMil = 1.0 / 39.37007874;  // millimetres per mil

// A board of a few objects on layers 1 and 2 with an outline-free extent
// fixed by two far vias, in mils.
struct CompareBoard : NetLengthBoard {
  CompareBoard() {
    Via("A", 0, 0);
    Via("A", 2000, 1000);
  }
  void Finish() {
    Derive();
    board().XUpdateBoundBox();
  }
};

stCompareRequest Request(CompareBoard& a, CompareBoard& b, double cellMil = 2.0) {
  stCompareRequest r;
  r.reference = &a.board();
  r.comparison = &b.board();
  r.pairs = {{1, 1}, {2, 2}};
  r.cellSize = cellMil;
  r.mmPerUnit = kMil;
  r.ignoreArea = 0.0025;
  r.maxErrors = 1000;
  r.tileSide = 256;
  r.threads = 2;
  return r;
}

std::unique_ptr<qeComparePCBJob> Compare(const stCompareRequest& r) {
  auto job = std::make_unique<qeComparePCBJob>();
  EXPECT_TRUE(qeComparePCBEngine::Run(r, *job, plat::StopToken()));
  return job;
}

TEST(DesignCompareEngine, ABoardAgainstItselfHasNoDifference) {
  CompareBoard a;
  a.Track("N1", 1, {{100, 100}, {900, 100}, {900, 600}});
  a.Via("N1", 900, 600);
  a.Finish();
  const auto job = Compare(Request(a, a));
  ASSERT_EQ(job->items.GetCount(), 2);
  EXPECT_EQ(job->FoundCount(), 0);
  EXPECT_EQ(job->items.GetAt(0)->number, 1);
  EXPECT_EQ(job->items.GetAt(1)->number, 2);
  EXPECT_EQ(job->items.GetAt(1)->referenceLayer, 2u);
}

TEST(DesignCompareEngine, AMovedViaAndARemovedTraceShowWhereTheyAreOnTheirLayersOnly) {
  // Reference: a trace on layer 2 and a via; comparison: the trace gone
  // and the via 1 mm to the right. Vias reach every layer: both places
  // differ on both pairs; the trace only on layer 2.
  CompareBoard a, b;
  const double mm = 1.0 / kMil;
  a.Track("N1", 2, {{200, 800}, {800, 800}});
  a.Via("N2", 1000, 300);
  b.Via("N2", 1000 + mm, 300);
  a.Finish();
  b.Finish();
  const stCompareRequest r = Request(a, b);
  const auto job = Compare(r);
  ASSERT_EQ(job->items.GetCount(), 2);
  const double cell = job->cellSize;
  auto near = [cell](const qeComparePCBResult& d, double x, double y) {
    return std::fabs(d.position.x - x) <= cell && std::fabs(d.position.y - y) <= cell;
  };
  const qeComparePCBItem& top = *job->items.GetAt(0);
  ASSERT_EQ(top.differences.GetCount(), 2);
  EXPECT_TRUE(near(*top.differences.GetAt(0), 1000, 300) || near(*top.differences.GetAt(1), 1000, 300));
  EXPECT_TRUE(near(*top.differences.GetAt(0), 1000 + mm, 300) || near(*top.differences.GetAt(1), 1000 + mm, 300));
  const qeComparePCBItem& inner = *job->items.GetAt(1);
  ASSERT_EQ(inner.differences.GetCount(), 3);
  int traces = 0;
  for (int32_t i = 0; i < 3; ++i) {
    const qeComparePCBResult& d = *inner.differences.GetAt(i);
    if (!near(d, 500, 800)) continue;
    ++traces;
    // The trace's box: 600 long, 8 wide, within a cell.
    EXPECT_NEAR(d.bounds.GetWidth(), 608, 2 * cell);
    EXPECT_NEAR(d.bounds.GetHeight(), 8, 2 * cell);
    EXPECT_GT(d.cells.GetCount(), 0);
    EXPECT_NEAR(d.CellArea() * kMil * kMil, d.area, 1e-9);
  }
  EXPECT_EQ(traces, 1);
  EXPECT_EQ(job->FoundCount(), 5);
}

TEST(DesignCompareEngine, TheIgnoreAreaDropsSmallerDifferences) {
  // One via (10 mil across, about 0.05 mm²) only on the comparison board.
  CompareBoard a, b;
  b.Via("N", 500, 500);
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b, 1.0);
  r.pairs = {{1, 1}};
  const auto sized = Compare(r);
  ASSERT_EQ(sized->FoundCount(), 1);
  const double area = sized->items.GetAt(0)->differences.GetAt(0)->area;
  EXPECT_NEAR(area, 3.14159 * 25 * kMil * kMil, 0.2 * area);
  r.ignoreArea = area * 1.0001;  // just over: dropped
  EXPECT_EQ(Compare(r)->FoundCount(), 0);
  r.ignoreArea = area;  // exactly: kept
  EXPECT_EQ(Compare(r)->FoundCount(), 1);
  r.ignoreArea = area / 2;  // the difference is twice the area: kept
  EXPECT_EQ(Compare(r)->FoundCount(), 1);
}

TEST(DesignCompareEngine, TheMostResultsAreKeptOverAllPairsInOrder) {
  // 40 vias only on the comparison board differ on both pairs: 80 in all;
  // with a maximum of 50 the first pair keeps 40 and the second 10, and
  // both still count all they found.
  CompareBoard a, b;
  for (int i = 0; i < 40; ++i) b.Via("N", 100 + (i % 10) * 150, 100 + (i / 10) * 150);
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b);
  r.maxErrors = 50;
  const auto job = Compare(r);
  ASSERT_EQ(job->items.GetCount(), 2);
  EXPECT_EQ(job->items.GetAt(0)->found, 40);
  EXPECT_EQ(job->items.GetAt(1)->found, 40);
  EXPECT_EQ(job->items.GetAt(0)->differences.GetCount(), 40);
  EXPECT_EQ(job->items.GetAt(1)->differences.GetCount(), 10);
  // Rows from the top: the first results are the top row of vias.
  EXPECT_NEAR(job->items.GetAt(0)->differences.GetAt(0)->position.y, 550, 2);
}

TEST(DesignCompareEngine, TileSizeAndThreadsChangeNothing) {
  // Two long diagonal traces cross many tile edges: one region whatever
  // the tiles, of the same area and place within the rim that drawing a
  // line clipped at a tile edge may add or take (a cell or two along the
  // line).
  CompareBoard a, b;
  b.Track("N", 1, {{50, 50}, {1950, 950}});
  b.Track("N", 1, {{50, 950}, {1950, 50}});
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b);
  r.pairs = {{1, 1}};
  struct Case {
    int32_t tile, threads;
  } cases[] = {{4096, 1}, {64, 1}, {100, 3}, {17, 4}};
  double area = -1;
  for (const Case& c : cases) {
    r.tileSide = c.tile;
    r.threads = c.threads;
    const auto job = Compare(r);
    ASSERT_EQ(job->FoundCount(), 1) << c.tile;
    const qeComparePCBResult& d = *job->items.GetAt(0)->differences.GetAt(0);
    if (area < 0) area = d.area;
    EXPECT_NEAR(d.area, area, 0.02 * area) << c.tile;
    EXPECT_NEAR(d.position.x, 1000, 3 * r.cellSize) << c.tile;
    EXPECT_NEAR(d.position.y, 500, 3 * r.cellSize) << c.tile;
  }
}

TEST(DesignCompareEngine, WorkersDrawingAheadOfTheJoinGiveTheOneThreadResultsInOrder) {
  // Many small differences spread over many small tiles, so workers draw
  // several rows ahead of the join and finish out of order: every count of
  // workers must give the one-thread results, in the same order, to the cell.
  CompareBoard a, b;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 5; ++j) b.Via("N", 120 + 260 * i + 13 * j, 110 + 180 * j + 7 * i);
  b.Track("N", 1, {{60, 60}, {1940, 940}});
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b);
  r.tileSide = 40;
  r.threads = 1;
  const auto one = Compare(r);
  ASSERT_GT(one->FoundCount(), 30);
  for (int32_t threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    r.threads = threads;
    const auto many = Compare(r);
    ASSERT_EQ(many->items.GetCount(), one->items.GetCount());
    for (int32_t p = 0; p < one->items.GetCount(); ++p) {
      const qeComparePCBItem& x = *one->items.GetAt(p);
      const qeComparePCBItem& y = *many->items.GetAt(p);
      ASSERT_EQ(y.differences.GetCount(), x.differences.GetCount());
      for (int32_t k = 0; k < x.differences.GetCount(); ++k) {
        const qeComparePCBResult& u = *x.differences.GetAt(k);
        const qeComparePCBResult& v = *y.differences.GetAt(k);
        EXPECT_EQ(v.position.x, u.position.x);
        EXPECT_EQ(v.position.y, u.position.y);
        EXPECT_EQ(v.area, u.area);
        EXPECT_EQ(v.cells.GetCount(), u.cells.GetCount());
      }
    }
  }
}

TEST(DesignCompareEngine, TheCompareRectangleBoundsTheArea) {
  CompareBoard a, b;
  b.Via("N", 300, 300);
  b.Via("N", 1500, 700);
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b);
  r.pairs = {{1, 1}};
  r.area = qeRect(1000, 1000, 2000, 500);
  const auto job = Compare(r);
  ASSERT_EQ(job->FoundCount(), 1);
  EXPECT_NEAR(job->items.GetAt(0)->differences.GetAt(0)->position.x, 1500, 2);
}

TEST(DesignCompareEngine, AStopEndsTheRunEarly) {
  CompareBoard a, b;
  b.Via("N", 300, 300);
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b);
  r.tileSide = 64;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  int64_t seen = 0;
  qeComparePCBJob job;
  const bool done = qeComparePCBEngine::Run(r, job, plat::StopToken(flag), [&](int64_t d, int64_t) {
    seen = d;
    flag->store(true);
  });
  EXPECT_FALSE(done);
  EXPECT_TRUE(job.stopped);
  EXPECT_LT(seen, 10);
  EXPECT_EQ(job.items.GetCount(), 0);
}

TEST(DesignCompareEngine, AnAreaThatIsNotFiniteComparesNothingAndSaysSo) {
  // A board reaching to both ends of the number range makes the union of
  // the boxes infinitely wide; a view rectangle gone wrong is NaN. Neither
  // may reach the grid's cell count.
  struct Case {
    const char* what;
    qePoint far1, far2;
    qeRect area;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"vias at x = 1e308 and -1e308", {1e308, 300}, {-1e308, 300}, qeRect()},
      {"vias at y = -1e308 and 1e308", {300, -1e308}, {300, 1e308}, qeRect()},
      {"a NaN compare rectangle", {500, 300}, {600, 300}, qeRect(nan, nan, nan, nan)},
      {"an infinite compare rectangle", {500, 300}, {600, 300}, qeRect(0, 0, HUGE_VAL, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompareBoard a, b;
    b.Via("N", c.far1.x, c.far1.y);
    b.Via("N", c.far2.x, c.far2.y);
    a.Finish();
    b.Finish();
    stCompareRequest r = Request(a, b);
    r.area = c.area;
    MsgCapture capture;
    qeComparePCBJob job;
    EXPECT_FALSE(qeComparePCBEngine::Run(r, job, plat::StopToken()));
    EXPECT_EQ(job.items.GetCount(), 0);
    EXPECT_TRUE(capture.Contains("The compare area is not finite"));
  }
}

TEST(DesignCompareEngine, AFineCellIsEnlargedSoTheGridStaysBoundedAndTheUserIsTold) {
  // 2000 x 1000 mils at 1e-6 mil would be 2e18 cells; the grid holds at
  // most the request's cell count (the run's own default is far larger),
  // keeps the area's shape and still finds the via.
  CompareBoard a, b;
  b.Via("N", 300, 300);
  a.Finish();
  b.Finish();
  stCompareRequest r = Request(a, b, 1e-6);
  r.pairs = {{1, 1}};
  r.maxCells = int64_t{1} << 20;
  r.tileSide = 256;
  int64_t tiles = 0;
  MsgCapture capture;
  qeComparePCBJob job;
  ASSERT_TRUE(qeComparePCBEngine::Run(r, job, plat::StopToken(), [&](int64_t, int64_t total) { tiles = total; }));
  const qeRect area = qeComparePCBEngine::CompareArea(r);
  const double cells = std::ceil(area.GetWidth() / job.cellSize) * std::ceil(area.GetHeight() / job.cellSize);
  EXPECT_LE(cells, static_cast<double>(r.maxCells) * 1.01);
  EXPECT_GE(cells, static_cast<double>(r.maxCells) * 0.98);
  EXPECT_GT(tiles, 1);  // progress is told tile by tile
  EXPECT_TRUE(capture.Contains("was enlarged to"));
  EXPECT_EQ(job.FoundCount(), 1);
  // The default cell is left as asked, without a word.
  capture.Clear();
  qeComparePCBJob plain;
  ASSERT_TRUE(qeComparePCBEngine::Run(Request(a, b), plain, plat::StopToken()));
  EXPECT_EQ(plain.cellSize, 2.0);
  EXPECT_FALSE(capture.Contains("was enlarged to"));
}

// With NORVANE_COMPARE_CHECK set to a folder: compares layer 1 of two
// committed boards (written by hand in the ".qea" layout: tests/formats/qea/
// data/board.qea and tests/app/data/three_nets.qea) and writes the engine's
// figures there ("window" in inches and dots per inch: the grid; "cells":
// the summed area of the differences in cells; "rim": the cells of a
// one-cell rim around each difference's box), for compare_check.py to set
// beside ImageMagick's count of the differing pixels of boardpng's pictures
// of the same layer.
TEST(DesignCompareCheck, WritesTheEngineFiguresOfTwoBoards) {
  const char* folder = std::getenv("NORVANE_COMPARE_CHECK");
  if (folder == nullptr) GTEST_SKIP() << "only for compare_check.py";
  qeManagedBoard a, b;
  qeLoadQeaBoard(qeFile((std::string(NORVANE_SOURCE_DIR) + "/tests/formats/qea/data/board.qea").c_str()), &a.board);
  qeLoadQeaBoard(qeFile((std::string(NORVANE_SOURCE_DIR) + "/tests/app/data/three_nets.qea").c_str()), &b.board);
  a.board.XUpdateBoundBox();
  b.board.XUpdateBoundBox();
  stCompareRequest r;
  r.reference = &a.board;
  r.comparison = &b.board;
  r.pairs = {{1, 1}};
  const double perInch = qeGetUnitFactor(QE_UNIT_INCH, a.board.GetUnit());
  const qeRect box = qeComparePCBEngine::CompareArea(r);
  // About 1000 cells across, a whole number of dots per inch.
  const double dpi = std::round(1000 * perInch / std::max(box.GetWidth(), box.GetHeight()));
  r.cellSize = perInch / dpi;
  r.mmPerUnit = 1.0 / qeGetUnitFactor(QE_UNIT_MM, a.board.GetUnit());
  r.threads = 1;
  const auto job = Compare(r);
  ASSERT_EQ(job->items.GetCount(), 1);
  double cells = 0, rim = 0;
  const double c = job->cellSize;
  for (int32_t i = 0; i < job->items.GetAt(0)->differences.GetCount(); ++i) {
    const qeComparePCBResult& d = *job->items.GetAt(0)->differences.GetAt(i);
    cells += d.CellArea() / (c * c);
    rim += 2 * (d.bounds.GetWidth() + d.bounds.GetHeight()) / c + 4;
  }
  const qeRect area = qeComparePCBEngine::CompareArea(r);
  std::ofstream out(std::string(folder) + "/engine.txt");
  out.precision(17);
  // The grid hangs from the area's top edge: the window's lower edge is
  // that many whole cells below it.
  const double w = std::ceil(area.GetWidth() / c - 1e-9) / dpi, h = std::ceil(area.GetHeight() / c - 1e-9) / dpi;
  out << "window " << area.GetMinX() / perInch << "," << area.GetMaxY() / perInch - h << "," << w << "," << h << " "
      << dpi << "\n";
  out << "cells " << cells << "\nrim " << rim << "\nregions " << job->items.GetAt(0)->found << "\n";
}

TEST(DesignCompareRunner, ARunFinishesOnItsWorkerAndAStopDropsItsResult) {
  CompareBoard a, b;
  b.Via("N", 300, 300);
  a.Finish();
  b.Finish();
  std::atomic<int> finished{0};
  qeComparePCBRunner runner;
  ASSERT_TRUE(runner.Start(Request(a, b), [&] { ++finished; }));
  while (!runner.HasResult() && runner.IsRunning()) std::this_thread::yield();
  qeComparePCBJob job;
  ASSERT_TRUE(runner.TakeResult(job));
  EXPECT_EQ(finished.load(), 1);
  EXPECT_EQ(job.FoundCount(), 2);
  EXPECT_FALSE(runner.TakeResult(job));
  EXPECT_EQ(job.FoundCount(), 2);

  // A long run stopped at once: joined, nothing kept, nothing told.
  stCompareRequest slow = Request(a, b, 0.05);
  slow.tileSide = 64;
  ASSERT_TRUE(runner.Start(slow, [&] { ++finished; }));
  runner.Stop();
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_FALSE(runner.HasResult());
  EXPECT_FALSE(runner.TakeResult(job));
  EXPECT_EQ(finished.load(), 1);
}

}  // namespace
}  // namespace qeTest
