// The design compare on two synthetic boards of about 500,000 objects that
// differ in 100 places (100 vias taken off the comparison board, each a
// difference on all four conductor layers), all four conductor layers
// paired, at a cell of 0.05 mm. Goal: seconds, not minutes (under 10 s),
// with the peak memory reported.
//
// The peers run beside it in the same session: ImageMagick's `compare
// -metric AE` on two PNGs of one layer at the same cell size (written by
// tools/boardpng --synthetic 500000 --layer 1 with the window and dots per
// inch that BM_Compare prints), and `diff` of the two boards' ".qea"
// exports, which BM_Compare writes (NORVANE_COMPARE_QEA=folder) so the
// peers' times are taken with farm-bench --vs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/qea/qePcbWriterQEA.h"
#include "foundation/qeFile.h"
#include "geometry/qeUnits.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "ui/qeComparePCBEngine.h"

namespace {

using namespace qeLibrary;

constexpr int32_t kObjects = 500000;
constexpr int kPlaces = 100;

struct Board {
  explicit Board(bool thinned) {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    qeFillSyntheticBoard(board, kObjects, false);
    board.XUpdateBoundBox();
    if (!thinned) return;
    std::vector<qeCadPcb*> vias;
    const qeContainerVector<qeCadPcb*>& children = board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTVIA)
        vias.push_back(children.GetAt(i));
    if (vias.size() < kPlaces) return;
    // Spread over the board; the board deletes what it removes. The box
    // stays that of the full board: the grid is the same.
    for (int k = 0; k < kPlaces; ++k) board.RemoveChild(vias[vias.size() * static_cast<size_t>(k) / kPlaces]);
  }
  ~Board() { board.Reset(); }
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeLibBoard board;
};

// The sections of the export in one file.
struct QeaWriter : qePcbWriterQEA {
  explicit QeaWriter(const qeLibBoard* board) : qePcbWriterQEA(board) {}
  bool Export(qeFile* file) override {
    if (!file->Open(QE_FILE_WRITE)) return false;
    pFileOut = file;
    const bool ok = WriteHeader() && WriteStackup() && WriteLibrary() && WriteLayout();
    return file->Close() && ok;
  }
};

void ExportQea(const qeLibBoard& board, const std::string& path) {
  QeaWriter writer(&board);
  qeFile file(path.c_str());
  writer.Export(&file);
}

void BM_Compare(benchmark::State& state) {
  static Board reference(false), comparison(true);
  stCompareRequest r;
  r.reference = &reference.board;
  r.comparison = &comparison.board;
  r.pairs = {{1, 1}, {2, 2}, {3, 3}, {4094, 4094}};
  const int32_t unit = reference.board.GetUnit();
  const double perMm = qeGetUnitFactor(QE_UNIT_MM, unit);
  r.mmPerUnit = 1.0 / perMm;
  r.cellSize = 0.05 * perMm;
  r.ignoreArea = 0.0025;
  r.maxErrors = 1000;
  r.threads = static_cast<int32_t>(state.range(0));
  int32_t found = 0;
  for (auto _ : state) {
    qeComparePCBJob job;
    qeComparePCBEngine::Run(r, job, plat::StopToken());
    found = job.FoundCount();
    benchmark::DoNotOptimize(found);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["differences"] = found;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  static bool told = false;
  if (!told) {
    told = true;
    const qeRect area = qeComparePCBEngine::CompareArea(r);
    const double perInch = qeGetUnitFactor(QE_UNIT_INCH, unit);
    std::fprintf(stderr, "compare grid: %.0f x %.0f cells; boardpng --window-inch %.9g,%.9g,%.9g,%.9g --dpi %.9g\n",
                 area.GetWidth() / r.cellSize, area.GetHeight() / r.cellSize, area.GetMinX() / perInch,
                 area.GetMinY() / perInch, area.GetWidth() / perInch, area.GetHeight() / perInch,
                 perInch / r.cellSize);
    if (const char* folder = std::getenv("NORVANE_COMPARE_QEA")) {
      ExportQea(reference.board, std::string(folder) + "/reference.qea");
      ExportQea(comparison.board, std::string(folder) + "/comparison.qea");
    }
  }
}
BENCHMARK(BM_Compare)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One layer pair of two boards of 100,000 objects at a cell of 0.0001 mm,
// typed where 0.05 was meant: before (arg 0), only the grid's side was
// bounded (65,536 cells); after (arg 1), its cell count too, and the cell is
// enlarged to fit. Four worker threads.
void BM_CompareTinyCell(benchmark::State& state) {
  static qeMgrLayer layers[2];
  static qeMgrPcbLib libraries[2];
  static qeLibBoard boards[2];
  static const bool made = [] {
    for (int i = 0; i < 2; ++i) {
      boards[i].SetLayerManager(&layers[i]);
      boards[i].SetLibraryManager(&libraries[i]);
      qeFillSyntheticBoard(boards[i], 100000 - i * 50, false);
      boards[i].XUpdateBoundBox();
    }
    return true;
  }();
  (void)made;
  stCompareRequest r;
  r.reference = &boards[0];
  r.comparison = &boards[1];
  r.pairs = {{1, 1}};
  const double perMm = qeGetUnitFactor(QE_UNIT_MM, boards[0].GetUnit());
  r.mmPerUnit = 1.0 / perMm;
  r.cellSize = 0.0001 * perMm;
  r.ignoreArea = 0.0025;
  r.threads = 4;
  if (state.range(0) == 0) r.maxCells = int64_t{1} << 40;
  int64_t tiles = 0;
  double cell = 0;
  for (auto _ : state) {
    qeComparePCBJob job;
    qeComparePCBEngine::Run(r, job, plat::StopToken(), [&](int64_t, int64_t total) { tiles = total; });
    cell = job.cellSize / perMm;
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["cell_mm"] = cell;
}
BENCHMARK(BM_CompareTinyCell)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
