// The properties pane on a synthetic board of 500,000 objects: Ctrl+A with
// the object-count summary of the whole selection, the sheet of the
// generator's 5,000-pin net (counts, length and pin rows walk the whole
// board) and the sheet of a fill whose outline has 100,000 vertices. Goal:
// under 100 ms each. The peer, SQLite, counts the same rows by type and the
// same net's pins, vias and segments from one table in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "formats/framework/qePcbParser.h"
#include "geometry/qePolygon.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "ui/qePropertiesBar.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kObjects = 500000;
// Ties the generator to the loader: Reader passes it to its base, the set-up registers Reader
// under it and SetInput names it, so the three uses must stay equal.
constexpr int32_t kKind = 0x7B0000;
constexpr int32_t kOutlineVertices = 100000;

class PaneFrame : public qeQuietViewFrame {
 public:
  qePCBView* GetActiveDesignView() const override { return view; }
  qePCBView* view = nullptr;
};

// Builds the board in memory and takes nothing from the file it is given. The net comes first
// because the generator takes it as an argument; the fill then gets the same net name, "BIG",
// which the set-up and the SQL also look up.
class Reader : public qePcbParser {
 public:
  Reader(const qeFile& file) : qePcbParser(kKind, file) {}
  void Parse(qeLibBoard* board) override {
    auto* net = new qeCadNet();
    net->SetNetName("BIG");
    board->GetNetManager()->AddNet(net);
    qeFillSyntheticBoard(*board, kObjects, true, net);
    auto* fill = new qeNetFill();
    fill->SetNetName("BIG");
    fill->SetLayer(2);
    auto* outline = new qePolygon();
    // A zigzag: y alternates between 0.125 and 0.625 while x grows by 0.01, so vertices 0, 1 and 2
    // are (0, 0.125), (0.01, 0.625) and (0.02, 0.125).
    for (int32_t i = 0; i < kOutlineVertices; ++i) outline->AddPointXY(i * 0.01, (i % 2) * 0.5 + 0.125, false);
    outline->UpdateBounds();
    fill->SetOutline(outline);
    board->AddChild(fill);
  }
  bool Bind() override { return true; }
};

struct Bench {
  Bench() {
    plat::ui::ResetKit();
    plat::SetUiThread();
    qeRegisterDesignReader(kKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      return std::make_unique<Reader>(*input.file);
    });
    view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->OnSize(1920, 1080);
    view->SetInput("synthetic.brd", kKind);
    view->RunLoader(false);
    view->ZoomAll(false);
    frame.view = view.get();
    root = std::make_unique<plat::ui::Widget>("Main", nullptr);
    pane = std::make_unique<qePropertiesBar>(root.get());
    pane->OnCreate();
    pane->SetMainFrame(&frame);
    const auto& children = view->GetBoardPtr()->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      // The fill is told from any others by its exact vertex count, so no generated fill may have
      // kOutlineVertices vertices too; with several matches the last one wins.
      if (child->GetTypeCode() == QE_TYPE_NETFILL && static_cast<qeNetFill*>(child)->GetOutline() &&
          static_cast<qeNetFill*>(child)->GetOutline()->GetCount() == kOutlineVertices)
        fill = static_cast<qeNetFill*>(child);
    }
    net = view->GetBoardPtr()->GetNetManager()->FindNet("BIG");
    FillPeer();
  }
  ~Bench() {
    if (db) sqlite3_close(db);
  }
  // One row per object of the board (pins included): its type and net.
  void FillPeer() {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE objects(type INTEGER, net TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(?, ?)", -1, &insert, nullptr);
    // Runs the one prepared insert for each row. SQLITE_TRANSIENT makes SQLite copy the text, so
    // the caller's string may change or go away afterwards; the reset readies the statement for
    // the next row.
    auto add = [&](uint32_t type, const qeString& name) {
      sqlite3_bind_int64(insert, 1, type);
      sqlite3_bind_text(insert, 2, static_cast<const char*>(name), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      ++rows;
    };
    const auto& children = view->GetBoardPtr()->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      qeString name;
      if (auto* n = dynamic_cast<const qePcbNet*>(child)) name = n->GetNetName();
      if (auto* v = dynamic_cast<const qeInstVia*>(child)) name = v->GetNetName();
      add(child->GetTypeCode(), name);
      // Pins are reached through their component, not through the board's children, so they get
      // rows of their own: a component with two pins adds three rows.
      if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
        for (int32_t k = 0; k < pins.GetCount(); ++k) add(QE_TYPE_INSTPIN, pins.GetAt(k)->GetNetName());
      }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Built after the load, so the inserts need not maintain it; it serves the query that filters
    // on one net.
    sqlite3_exec(db, "CREATE INDEX objects_net ON objects(net)", nullptr, nullptr, nullptr);
  }
  // Adds up the second column of the result, so each statement has to return its count there: two
  // groups counting 3 and 4 give 7, and no matching row gives 0. Preparing the statement is part
  // of the measured time.
  int64_t Query(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) sum += sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    return sum;
  }

  PaneFrame frame;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<plat::ui::Widget> root;
  std::unique_ptr<qePropertiesBar> pane;
  qeNetFill* fill = nullptr;
  qeCadNet* net = nullptr;
  sqlite3* db = nullptr;
  int64_t rows = 0;
};

Bench& Big() {
  // Built by the first benchmark that asks, before its timed loop, then shared by the rest. It is
  // never deleted, and the selection and the pane's contents carry over from one benchmark to the
  // next.
  static Bench* bench = new Bench();
  return *bench;
}

// Nothing here clears the selection between rounds, so from the second round on SelectAll runs on
// a board where it has already run.
void BM_SelectAllAndCount(benchmark::State& state) {
  Bench& b = Big();
  int64_t selected = 0;
  for (auto _ : state) {
    b.view->SelectAll();
    const auto* list = b.view->GetBoardPtr()->GetSelectionManager().GetList(1);
    b.pane->ShowSelection(list);
    selected = list->GetCount();
    benchmark::DoNotOptimize(b.pane->GetList()->Count());
  }
  state.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(BM_SelectAllAndCount)->Unit(benchmark::kMillisecond);

// Selects once before the loop, so only the pane's summary is timed; the gap to
// BM_SelectAllAndCount is the cost of selecting.
void BM_CountOfSelection(benchmark::State& state) {
  Bench& b = Big();
  b.view->SelectAll();
  const auto* list = b.view->GetBoardPtr()->GetSelectionManager().GetList(1);
  for (auto _ : state) {
    b.pane->ShowSelection(list);
    benchmark::DoNotOptimize(b.pane->GetList()->Count());
  }
  state.counters["selected"] = static_cast<double>(list->GetCount());
}
BENCHMARK(BM_CountOfSelection)->Unit(benchmark::kMillisecond);

void BM_PeerCountByType(benchmark::State& state) {
  Bench& b = Big();
  int64_t total = 0;
  for (auto _ : state) total = b.Query("SELECT type, COUNT(*) FROM objects GROUP BY type");
  state.counters["rows"] = static_cast<double>(total);
}
BENCHMARK(BM_PeerCountByType)->Unit(benchmark::kMillisecond);

void BM_BigNetSheet(benchmark::State& state) {
  Bench& b = Big();
  for (auto _ : state) {
    b.pane->ShowObject(b.net);
    benchmark::DoNotOptimize(b.pane->GetList()->Count());
  }
  state.counters["rows"] = b.pane->GetList()->Count();
}
BENCHMARK(BM_BigNetSheet)->Unit(benchmark::kMillisecond);

// The type codes stand as numbers in the SQL and have to equal what FillPeer stored from
// GetTypeCode and QE_TYPE_INSTPIN; a code that differs drops out of the total without an error.
void BM_PeerBigNetCounts(benchmark::State& state) {
  Bench& b = Big();
  int64_t total = 0;
  for (auto _ : state)
    total = b.Query(
        "SELECT type, COUNT(*) FROM objects WHERE net = 'BIG' AND type IN (16908802, 16908803, 16909345, 16909347, "
        "16909348) GROUP BY type");
  state.counters["rows"] = static_cast<double>(total);
}
BENCHMARK(BM_PeerBigNetCounts)->Unit(benchmark::kMillisecond);

// Relies on the set-up having found the large fill, since b.fill stays null otherwise.
void BM_FillSheet100kVertices(benchmark::State& state) {
  Bench& b = Big();
  for (auto _ : state) {
    b.pane->ShowObject(b.fill);
    benchmark::DoNotOptimize(b.pane->GetList()->Count());
  }
  state.counters["rows"] = b.pane->GetList()->Count();
}
BENCHMARK(BM_FillSheet100kVertices)->Unit(benchmark::kMillisecond);

}  // namespace

