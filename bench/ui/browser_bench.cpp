// The browser's list pages on generated boards: the Nets page of 100,000
// nets (pins, vias and guides counted per net) and the Parts page of about
// 50,000 components, each filled headless from the design, beside SQLite
// producing the same sorted rows from the same data in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/quick_pass.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

// Each page and its SQLite peer read one generated board, built on the first request and kept for
// the rest of the process, so neither side is charged for generating it. The page benchmarks time
// a refill of a page that already exists. The peers copy the board into an in-memory database
// before their loops and time only preparing, running and reading the query. The "rows" counter is
// reported on both sides, so a page and its peer can be checked for listing the same amount.
int32_t FromEnv(const char* name, int32_t fallback) {
  const char* text = std::getenv(name);
  // The fallback applies only when the variable is unset; text that is empty or not a number gives
  // 0 through atoi.
  return text != nullptr ? std::atoi(text) : fallback;
}

// A generated board in a view, and a list page bound to it.
struct Listed {
  // Members are destroyed in reverse order, so the page, parent and view go before the board, and
  // the board before the managers it was given. Keep this order when adding members.
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<plat::ui::Widget> parent;
  qeBrowserRightTabDlg page;
  // The page is given this host rather than the view itself, so the host must hold the view before
  // the page is used.
  struct Host : qeBrowserHost {
    qePCBView* view = nullptr;
    qePCBView* GetBrowserView() override { return view; }
  } host;
  int64_t components = 0;

  Listed(int32_t netCount, int32_t kind) {
    plat::SetUiThread();
    // The generator below receives only the board, so the managers have to be attached before it
    // runs; the nets peer later reads the generated nets straight from the net manager.
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
    stSyntheticNets what;
    what.nets = netCount;
    // A fixed seed keeps the generated data the same from run to run for a given net count.
    what.seed = 3;
    qeFillSyntheticNetBoard(board, what);
    const auto& children = board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      components += children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP ? 1 : 0;
    view = std::make_unique<qePCBView>();
    view->m_board = &board;
    view->GetStackup().SetDesign(&board, nullptr);
    host.view = view.get();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    page.SetHost(&host);
    page.SetPageKind(kind);
    page.CreateAsChild(parent.get());
  }
  // The view points at a board that is a member of this struct, so the pointer is cleared before
  // the view is destroyed.
  ~Listed() { view->m_board = nullptr; }
};

Listed& NetsBoard() {
  // The static is initialised on the first call only, and callers fetch it ahead of their timed
  // loops. The environment variable is therefore read once; changing it later in the process has
  // no effect.
  static Listed* listed = new Listed(FromEnv("NORVANE_BROWSER_BENCH_NETS", 100000), qeBrowserRightTabDlg::PAGE_NETS);
  return *listed;
}

Listed& PartsBoard() {
  // About 50,000 components: the generator places close to 3.5 parts a net.
  static Listed* listed =
      new Listed(FromEnv("NORVANE_BROWSER_BENCH_PART_NETS", 14500), qeBrowserRightTabDlg::PAGE_PARTS);
  return *listed;
}

void BM_NetsPage(benchmark::State& state) {
  Listed& l = NetsBoard();
  for (auto _ : state) {
    l.page.Refresh();
    benchmark::DoNotOptimize(l.page.GetGrid()->DisplayRows().size());
  }
  state.counters["rows"] = static_cast<double>(l.page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_NetsPage)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5));

// The same refill after the list was asked for a row's place, as a key or
// a right press on the list asks: the grid then keeps an index of the shown
// rows, which the refill drops.
void BM_NetsPageAfterRowLookUp(benchmark::State& state) {
  Listed& l = NetsBoard();
  for (auto _ : state) {
    state.PauseTiming();
    const auto& rows = l.page.GetGrid()->DisplayRows();
    // The last shown row is looked up afresh in every round, because the refill of the previous
    // round dropped the index. The lookup runs with the clock paused, so only the refill is
    // measured.
    if (!rows.empty()) benchmark::DoNotOptimize(l.page.GetGrid()->DisplayIndex(rows.back()));
    state.ResumeTiming();
    l.page.Refresh();
  }
  state.counters["rows"] = static_cast<double>(l.page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_NetsPageAfterRowLookUp)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void Insert(sqlite3_stmt* s, const char* text) {
  // SQLITE_STATIC makes SQLite keep the pointer without copying. That suffices because the row is
  // inserted before this function returns, while the caller's text is still alive.
  sqlite3_bind_text(s, 1, text, -1, SQLITE_STATIC);
  sqlite3_step(s);
  sqlite3_reset(s);
}

// The peer: the same nets, pins, vias and guides as rows; one query counts
// them per net and sorts by name; the rows are read out as texts.
void BM_NetsPageSqlite(benchmark::State& state) {
  Listed& l = NetsBoard();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // The closing BEGIN puts all the inserts into one transaction, which the COMMIT after the
  // loading ends; otherwise each insert would be a transaction of its own.
  Exec(db, "CREATE TABLE nets(name TEXT); CREATE TABLE pins(net TEXT); CREATE TABLE vias(net TEXT);"
           "CREATE TABLE guides(net TEXT); BEGIN");
  sqlite3_stmt *net = nullptr, *pin = nullptr, *via = nullptr, *guide = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO nets VALUES(?)", -1, &net, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO pins VALUES(?)", -1, &pin, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO vias VALUES(?)", -1, &via, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO guides VALUES(?)", -1, &guide, nullptr);
  const auto& all = l.nets.GetNets();
  for (int32_t i = 0; i < all.GetCount(); ++i) Insert(net, all.GetAt(i)->GetNetName());
  const auto& children = l.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    // The type code decides which cast is valid, so it must be tested first. Pins are reached
    // through their component, and children of other types are left out.
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p) Insert(pin, pins.GetAt(p)->GetNetNameRef());
    } else if (code == QE_TYPE_INSTVIA) {
      Insert(via, static_cast<const qeInstVia*>(child)->GetNetNameRef());
    } else if (code == QE_TYPE_NETSEGGUIDE) {
      Insert(guide, static_cast<const qeNetSeg*>(child)->GetNetName());
    }
  }
  for (sqlite3_stmt* s : {net, pin, via, guide}) sqlite3_finalize(s);
  Exec(db, "COMMIT");
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* query = nullptr;
    // Each table is counted per net before the join. Joining the raw rows would multiply them: a
    // net with 3 pins and 2 vias would give 6 rows and wrong counts. The left joins keep nets
    // without pins, vias or guides, and COALESCE turns their missing counts into 0. The name test
    // also drops NULL names, so column 0 can be made into a string.
    sqlite3_prepare_v2(db,
                       "SELECT n.name, COALESCE(p.c, 0), COALESCE(v.c, 0), COALESCE(g.c, 0) FROM nets n "
                       "LEFT JOIN (SELECT net, COUNT(*) c FROM pins GROUP BY net) p ON p.net = n.name "
                       "LEFT JOIN (SELECT net, COUNT(*) c FROM vias GROUP BY net) v ON v.net = n.name "
                       "LEFT JOIN (SELECT net, COUNT(*) c FROM guides GROUP BY net) g ON g.net = n.name "
                       "WHERE n.name <> '' ORDER BY n.name",
                       -1, &query, nullptr);
    // Reset in each round, so the counter shows the rows of one query and not the sum of all
    // rounds.
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
      std::string line = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      // The counts are appended without separators, since the text is only built to be paid for: 3
      // pins, 1 via and no guides add "310".
      for (int c = 1; c < 4; ++c) line += std::to_string(sqlite3_column_int(query, c));
      benchmark::DoNotOptimize(line);
      ++rows;
    }
    sqlite3_finalize(query);
  }
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_close(db);
}
BENCHMARK(BM_NetsPageSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5));

void BM_PartsPage(benchmark::State& state) {
  Listed& l = PartsBoard();
  for (auto _ : state) {
    l.page.Refresh();
    benchmark::DoNotOptimize(l.page.GetGrid()->DisplayRows().size());
  }
  state.counters["rows"] = static_cast<double>(l.page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_PartsPage)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5));

// The peer: the components as rows (designator, part, pins, side), sorted
// by designator and read out as texts.
void BM_PartsPageSqlite(benchmark::State& state) {
  Listed& l = PartsBoard();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Exec(db, "CREATE TABLE comps(refdes TEXT, part TEXT, pins INTEGER, layer INTEGER); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO comps VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
  const auto& children = l.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    if (children.GetAt(i)->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(children.GetAt(i));
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the pointers need not stay valid
    // until the step.
    sqlite3_bind_text(insert, 1, comp->GetRefDes(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, comp->GetPartName(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, comp->GetPins().GetCount());
    sqlite3_bind_int(insert, 4, comp->IsMirrored() ? 4 : 1);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* query = nullptr;
    // Preparing the statement is inside the timed loop, so every round pays for parsing, sorting
    // and reading.
    sqlite3_prepare_v2(db, "SELECT refdes, part, pins, layer FROM comps WHERE refdes <> '' ORDER BY refdes", -1,
                       &query, nullptr);
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
      std::string line = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
      line += reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
      // A mirrored component with 2 pins adds "24", an unmirrored one "21".
      line += std::to_string(sqlite3_column_int(query, 2)) + std::to_string(sqlite3_column_int(query, 3));
      benchmark::DoNotOptimize(line);
      ++rows;
    }
    sqlite3_finalize(query);
  }
  state.counters["rows"] = static_cast<double>(rows);
  // This counts every component on the board, while "rows" leaves out those with an empty
  // designator, so the two can differ.
  state.counters["components"] = static_cast<double>(l.components);
  sqlite3_close(db);
}
BENCHMARK(BM_PartsPageSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(5));

}  // namespace
