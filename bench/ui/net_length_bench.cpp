// The net-length engine on a generated board of 100,000 small nets (about
// 1.5 million objects counting the parts' pins): Connection mode over every
// net, over one net (what "Real Time" re-runs at each selection change) and
// Segment mode over every net; and one mesh net of a 40 x 40 grid of
// traces, whose walk is bounded. Segment mode runs beside SQLite summing the
// same segment rows by net in the same process; KiCad's pcbnew module does
// the same sum over the board written as a ".kicad_pcb" file in its own
// process (bench/ui/kicad_net_lengths.py, timed with farm-bench).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "ui/qeNetLength.h"

using namespace qeLibrary;

namespace {

struct Design {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  int64_t objects = 0;

  explicit Design(const stSyntheticNets& what) {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
    qeFillSyntheticNetBoard(board, what);
    const auto& children = board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      ++objects;
      if (children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTCOMP)
        objects += static_cast<const qeInstComp*>(children.GetAt(i))->GetPins().GetCount();
    }
  }
  void SelectNets(int32_t every) {
    board.GetSelectionManager().ClearSelection();
    const auto& all = nets.GetNets();
    for (int32_t i = 0; i < all.GetCount(); i += every) board.GetSelectionManager().SetObjectMode(all.GetAt(i), true, 1);
  }
};

int32_t NetCount() {
  const char* text = std::getenv("NORVANE_NETLENGTH_BENCH_NETS");
  return text != nullptr ? std::atoi(text) : 100000;
}

Design& Big() {
  static Design* design = [] {
    stSyntheticNets what;
    what.nets = NetCount();
    what.seed = 1;
    return new Design(what);
  }();
  return *design;
}

int64_t CountItems(const qeNetLength& engine) {
  int64_t items = 0;
  for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) items += it.GetNext()->GetCount();
  return items;
}

void Report(benchmark::State& state, const Design& design, const qeNetLength& engine) {
  state.counters["objects"] = static_cast<double>(design.objects);
  state.counters["items"] = static_cast<double>(CountItems(engine));
  state.counters["cut"] = engine.GetCutSearchCount();
}

void BM_ConnectionAllNets(benchmark::State& state) {
  Design& design = Big();
  design.SelectNets(1);
  qeNetLength engine;
  engine.SetBoard(&design.board);
  for (auto _ : state) engine.Run();
  Report(state, design, engine);
}
BENCHMARK(BM_ConnectionAllNets)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ConnectionOneNet(benchmark::State& state) {
  Design& design = Big();
  design.board.GetSelectionManager().ClearSelection();
  design.board.GetSelectionManager().SetObjectMode(design.nets.GetNets().GetAt(design.nets.GetNets().GetCount() / 2),
                                                   true, 1);
  qeNetLength engine;
  engine.SetBoard(&design.board);
  for (auto _ : state) engine.Run();
  Report(state, design, engine);
}
BENCHMARK(BM_ConnectionOneNet)->Unit(benchmark::kMillisecond);

void BM_SegmentAllNets(benchmark::State& state) {
  Design& design = Big();
  design.SelectNets(1);
  qeNetLength engine;
  engine.SetBoard(&design.board);
  engine.mode = qeNetLength::MODE_SEGMENT;
  for (auto _ : state) engine.Run();
  Report(state, design, engine);
}
BENCHMARK(BM_SegmentAllNets)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same segments as rows (net, length) in an in-memory SQLite
// table, summed by net. Loading the rows is not timed; the query is.
void BM_SegmentAllNetsSqlite(benchmark::State& state) {
  Design& design = Big();
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE seg(net TEXT, length REAL)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO seg VALUES(?, ?)", -1, &insert, nullptr);
  const auto& children = design.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const uint32_t code = children.GetAt(i)->GetTypeCode();
    if (code < QE_TYPE_NETSEG || code > QE_TYPE_NETSEGARC) continue;
    const auto* segment = static_cast<const qeNetSeg*>(children.GetAt(i));
    sqlite3_bind_text(insert, 1, segment->GetNetName(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 2, segment->start.GetDistance(segment->end));
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  int64_t nets = 0;
  for (auto _ : state) {
    nets = 0;
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT net, SUM(length) FROM seg GROUP BY net", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) ++nets;
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  state.counters["nets"] = static_cast<double>(nets);
}
BENCHMARK(BM_SegmentAllNetsSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshNet(benchmark::State& state) {
  static Design* mesh = [] {
    stSyntheticNets what;
    what.nets = 0;
    what.meshSize = 40;
    return new Design(what);
  }();
  mesh->SelectNets(1);
  qeNetLength engine;
  engine.SetBoard(&mesh->board);
  for (auto _ : state) engine.Run();
  Report(state, *mesh, engine);
}
BENCHMARK(BM_MeshNet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
