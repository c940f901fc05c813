// The part-list report on a board of 50,000 components of 500 part types,
// one of them a group of 20,000 identical capacitors: one row per component
// and the grouped report, each with the grid fill, beside SQLite grouping the
// same rows (GROUP BY with group_concat and count) in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/window.h"
#include "ui/qeOutputPartListDlg.h"
#include "ui/qePartListReportPreferenceDlg.h"

using namespace qeLibrary;

namespace {

constexpr int kComponents = 50000, kTypes = 500, kCapacitors = 20000;

struct PartListBoard {
  qeMgrLayer layers;
  qeLibBoard board;
  std::unique_ptr<qePartListReportPreferenceDlg> prefs;
  std::unique_ptr<qeOutputPartListDlg> page;

  PartListBoard() {
    plat::SetUiThread();
    for (int id = 1; id <= 4; ++id) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers.AddLayer(layer);
    }
    board.SetLayerManager(&layers);
    for (int i = 0; i < kComponents; ++i) {
      auto* comp = new qeInstComp();
      // Two of every five components are the capacitor (20,000 spread over
      // the board); the rest cycle through the other 499 part types.
      const bool capacitor = i % 5 < 2;
      const int type = capacitor ? 0 : 1 + i % (kTypes - 1);
      comp->SetRefDes((std::string(capacitor ? "C" : "U") + std::to_string(i)).c_str());
      comp->SetPartName(("PART" + std::to_string(type)).c_str());
      comp->SetGeometryName(("GEOM" + std::to_string(type % 50)).c_str());
      comp->SetPosition(qePoint(i % 1000 * 2.54, i / 1000 * 2.54));
      comp->SetAngle(i % 4 * 90.0);
      comp->SetMirror(i % 3 == 0);
      comp->AddPin(new qeInstPin(comp));
      comp->AddPin(new qeInstPin(comp));
      board.AddChild(comp);
    }
    prefs = std::make_unique<qePartListReportPreferenceDlg>(nullptr);
    prefs->Create();
    page = std::make_unique<qeOutputPartListDlg>(nullptr);
    page->Create();
    page->columns = &prefs->columns;
  }
};

PartListBoard& Board() {
  static PartListBoard board;
  return board;
}

void BM_PartListSeparate(benchmark::State& state) {
  PartListBoard& b = Board();
  b.page->showSeparateLines = 1;
  for (auto _ : state) {
    b.page->BuildRows(&b.board);
    benchmark::DoNotOptimize(b.page->GetGrid()->DisplayRows().size());
  }
  state.counters["rows"] = static_cast<double>(b.page->GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_PartListSeparate)->Unit(benchmark::kMillisecond);

void BM_PartListGrouped(benchmark::State& state) {
  PartListBoard& b = Board();
  b.page->showSeparateLines = 0;
  for (auto _ : state) {
    b.page->BuildRows(&b.board);
    benchmark::DoNotOptimize(b.page->GetGrid()->DisplayRows().size());
  }
  state.counters["rows"] = static_cast<double>(b.page->GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_PartListGrouped)->Unit(benchmark::kMillisecond);

// The peer: the same rows in an in-memory SQLite table (filled once, outside
// the timing), grouped by geometry and part with the designators joined in
// board order and counted; every result row is read out.
void BM_SqliteGroupBy(benchmark::State& state) {
  PartListBoard& b = Board();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE comps (id INTEGER PRIMARY KEY, refdes TEXT, part TEXT, geometry TEXT)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO comps (refdes, part, geometry) VALUES (?, ?, ?)", -1, &insert, nullptr);
  qeContainerLinear<qeInstComp*> comps;
  b.board.GetComponents(&comps);
  for (auto it = comps.GetIterator(); it.GetNode() != nullptr;) {
    const qeInstComp* comp = it.GetNext();
    sqlite3_bind_text(insert, 1, comp->GetRefDes(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, comp->GetPartName(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, comp->GetGeometryName(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT min(id), part, geometry, count(*), group_concat(refdes, ',') FROM "
                     "(SELECT * FROM comps ORDER BY id) GROUP BY geometry, part ORDER BY min(id)",
                     -1, &query, nullptr);
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(query, 4));
      ++rows;
    }
    sqlite3_reset(query);
  }
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_finalize(query);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond);

}  // namespace
