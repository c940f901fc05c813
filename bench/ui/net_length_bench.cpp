// The net-length engine on a generated board of 100,000 small nets (about
// 1.5 million objects counting the parts' pins): Connection mode over every
// net, over one net (what "Real Time" re-runs at each selection change) and
// Segment mode over every net; and one mesh net of a 40 x 40 grid of
// traces, whose walk is bounded. Segment mode runs beside SQLite summing the
// same segment rows by net in the same process; KiCad's pcbnew module does
// the same sum over the board written as a ".kicad_pcb" file in its own
// process (bench/ui/kicad_net_lengths.py, timed with farm-bench). The
// output page's refill and saved report follow at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/quick_pass.h"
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
#include "platform/window.h"
#include "platform/ui/widget.h"
#include "ui/qeNetLength.h"
#include "ui/qeOutputNetlengthDlg.h"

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
BENCHMARK(BM_ConnectionAllNets)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(2));

// One net, as "Real Time" measures it: the selection moves to another net
// before each run and the engine is kept, so its scan of the board is made
// once, by the first run (timed apart below).
void BM_ConnectionOneNet(benchmark::State& state) {
  Design& design = Big();
  const auto& nets = design.nets.GetNets();
  qeNetLength engine;
  engine.SetBoard(&design.board);
  int32_t next = nets.GetCount() / 2;
  design.board.GetSelectionManager().ClearSelection();
  design.board.GetSelectionManager().SetObjectMode(nets.GetAt(next), true, 1);
  engine.Run();
  for (auto _ : state) {
    state.PauseTiming();
    design.board.GetSelectionManager().ClearSelection();
    next = (next + 7919) % nets.GetCount();
    design.board.GetSelectionManager().SetObjectMode(nets.GetAt(next), true, 1);
    state.ResumeTiming();
    engine.Run();
  }
  Report(state, design, engine);
}
BENCHMARK(BM_ConnectionOneNet)->Unit(benchmark::kMillisecond);

// The first run over one net, by a fresh engine: it scans the board.
void BM_ConnectionOneNetFirstRun(benchmark::State& state) {
  Design& design = Big();
  design.board.GetSelectionManager().ClearSelection();
  design.board.GetSelectionManager().SetObjectMode(design.nets.GetNets().GetAt(design.nets.GetNets().GetCount() / 2),
                                                   true, 1);
  for (auto _ : state) {
    qeNetLength engine;
    engine.SetBoard(&design.board);
    engine.Run();
    state.PauseTiming();
    Report(state, design, engine);
    engine.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConnectionOneNetFirstRun)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void BM_SegmentAllNets(benchmark::State& state) {
  Design& design = Big();
  design.SelectNets(1);
  qeNetLength engine;
  engine.SetBoard(&design.board);
  engine.mode = qeNetLength::MODE_SEGMENT;
  for (auto _ : state) engine.Run();
  Report(state, design, engine);
}
BENCHMARK(BM_SegmentAllNets)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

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
BENCHMARK(BM_SegmentAllNetsSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// The board's routed segments as a KiCad 6 board (millimetres; the
// generated board is in mils). KiCad has no guides, so they are left out.
std::string WriteKicadBoard(const Design& design) {
  const std::string path = "/tmp/norvane_net_length_bench_" + std::to_string(getpid()) + ".kicad_pcb";
  std::ofstream out(path);
  out << "(kicad_pcb (version 20211014) (generator norvane_bench)\n(general (thickness 1.6))\n(paper \"A4\")\n"
         "(layers (0 \"F.Cu\" signal) (1 \"In1.Cu\" signal) (2 \"In2.Cu\" signal) (31 \"B.Cu\" signal)"
         " (44 \"Edge.Cuts\" user))\n(setup (pad_to_mask_clearance 0))\n(net 0 \"\")\n";
  const auto& nets = design.nets.GetNets();
  for (int32_t i = 0; i < nets.GetCount(); ++i)
    out << "(net " << i + 1 << " \"" << static_cast<const char*>(nets.GetAt(i)->GetNetName()) << "\")\n";
  std::map<std::string, int32_t> numbers;
  for (int32_t i = 0; i < nets.GetCount(); ++i) numbers[static_cast<const char*>(nets.GetAt(i)->GetNetName())] = i + 1;
  auto mm = [](double mil) {
    char text[40];
    return std::string(text, std::to_chars(text, text + sizeof text, mil * 0.0254, std::chars_format::fixed, 6).ptr);
  };
  const auto& children = design.board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    if (children.GetAt(i)->GetTypeCode() != QE_TYPE_NETSEG) continue;
    const auto* s = static_cast<const qeNetSeg*>(children.GetAt(i));
    const int32_t layer = s->GetLayer();
    const char* name = layer == 1 ? "F.Cu" : layer == 2 ? "In1.Cu" : layer == 3 ? "In2.Cu" : "B.Cu";
    out << "(segment (start " << mm(s->start.x) << " " << mm(s->start.y) << ") (end " << mm(s->end.x) << " "
        << mm(s->end.y) << ") (width 0.1524) (layer \"" << name << "\") (net "
        << numbers[static_cast<const char*>(s->GetNetName())] << "))\n";
  }
  out << ")\n";
  return path;
}

// Runs a program with an argument vector and returns what it wrote.
std::string RunProgram(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; failed == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  if (failed == 0) waitpid(pid, &status, 0);
  return output;
}

// The KiCad peer: its own process reads the board and sums the tracks per
// net; the sum's time (measured inside it) is the iteration time, the load
// time a counter.
void BM_SegmentAllNetsKicad(benchmark::State& state) {
  if (access("/usr/lib/python3/dist-packages/pcbnew.py", R_OK) != 0) {
    state.SkipWithError("KiCad's pcbnew module is not installed (Debian kicad)");
    return;
  }
  Design& design = Big();
  const std::string path = WriteKicadBoard(design);
  double load = 0, nets = 0;
  for (auto _ : state) {
    std::istringstream lines(RunProgram({"/usr/bin/python3", NORVANE_SOURCE_DIR "/bench/ui/kicad_net_lengths.py", path}));
    std::string word;
    double value = 0, sum = 0;
    while (lines >> word >> value) {
      if (word == "load") load = value;
      if (word == "sum") sum = value;
      if (word == "nets") nets = value;
    }
    state.SetIterationTime(sum);
  }
  std::remove(path.c_str());
  state.counters["load_s"] = load;
  state.counters["nets"] = nets;
}
BENCHMARK(BM_SegmentAllNetsKicad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
BENCHMARK(BM_MeshNet)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// One mesh net with a pin at every point of its grid (arg 1: 50 x 50, 2,500
// pins; 100 x 100, 10,000 pins), in Connection mode: every other pin is a
// target of the one start pin. Arg 0 = 0 searches each target on its own,
// as before; 1 reads them all off one tree of shortest walks.
void BM_MeshNetEveryPointAPin(benchmark::State& state) {
  static std::map<int64_t, Design*> meshes;
  Design*& mesh = meshes[state.range(1)];
  if (mesh == nullptr) {
    stSyntheticNets what;
    what.nets = 0;
    what.meshSize = static_cast<int32_t>(state.range(1));
    what.meshPinEverywhere = true;
    mesh = new Design(what);
  }
  mesh->SelectNets(1);
  qeNetLength engine;
  engine.SetBoard(&mesh->board);
  engine.SetSearchPerTarget(state.range(0) == 0);
  for (auto _ : state) engine.Run();
  Report(state, *mesh, engine);
  state.counters["steps"] = static_cast<double>(engine.GetStepCount());
}
BENCHMARK(BM_MeshNetEveryPointAPin)
    ->Args({0, 50})
    ->Args({1, 50})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ------------------------------------------------------ the output page
// The "Net Length" page refilled from the run over every net, and the
// report of those rows saved as tab-delimited text; beside it the peer,
// SQLite writing the same rows (taken from the page's cells, loaded
// untimed) as tab-separated text into a file. Then the whole "Real Time"
// round: a run over one net and the page's refill.

struct PageKit {
  PageKit() {
    plat::ui::ResetKit();
    plat::SetUiThread();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 1200, 300});
    page.SetEngine(&engine);
    page.CreateAsChild(parent.get());
  }
  ~PageKit() {
    page.EndDialog(0);
    engine.Clear();
  }
  qeNetLength engine;
  std::unique_ptr<plat::ui::Widget> parent;
  qeOutputNetlengthDlg page;
};

PageKit& AllNetsPage() {
  static PageKit* kit = [] {
    auto* made = new PageKit();
    Design& design = Big();
    design.SelectNets(1);
    made->engine.SetBoard(&design.board);
    made->engine.Run();
    made->page.Refresh(&design.board);
    return made;
  }();
  return *kit;
}

std::string ReportPath(const char* name) { return "/tmp/norvane_bench_" + std::to_string(::getpid()) + name; }

void BM_PageRefillAllNets(benchmark::State& state) {
  PageKit& kit = AllNetsPage();
  for (auto _ : state) kit.page.Refresh(&Big().board);
  state.counters["rows"] = static_cast<double>(kit.page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_PageRefillAllNets)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void BM_PageSaveReport(benchmark::State& state) {
  PageKit& kit = AllNetsPage();
  const std::string path = ReportPath("_page.txt");
  for (auto _ : state) benchmark::DoNotOptimize(kit.page.WriteReport(path));
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["bytes"] = static_cast<double>(in.tellg());
  std::remove(path.c_str());
}
BENCHMARK(BM_PageSaveReport)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

void BM_PageSaveReportSqlite(benchmark::State& state) {
  PageKit& kit = AllNetsPage();
  const qeCBCGPGridCtrl& grid = *kit.page.GetGrid();
  const int32_t columns = grid.ColumnCount() - 1;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  std::string create = "CREATE TABLE report(";
  for (int32_t c = 0; c < columns; ++c) create += (c ? ", c" : "c") + std::to_string(c) + " TEXT";
  sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::string insertSql = "INSERT INTO report VALUES(";
  for (int32_t c = 0; c < columns; ++c) insertSql += c ? ",?" : "?";
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, (insertSql + ")").c_str(), -1, &insert, nullptr);
  for (int32_t row : grid.DisplayRows()) {
    for (int32_t c = 0; c < columns; ++c)
      sqlite3_bind_text(insert, c + 1, grid.Cell(row, c + 1)->text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const std::string path = ReportPath("_sqlite.txt");
  for (auto _ : state) {
    // The titles, then every row, tab-separated with CR LF between lines.
    std::string text;
    for (int32_t c = 0; c < columns; ++c) text += (c ? "\t" : "") + grid.ColumnTitle(c + 1);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM report ORDER BY rowid", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
      text += "\r\n";
      for (int32_t c = 0; c < columns; ++c) {
        if (c) text += '\t';
        const unsigned char* cell = sqlite3_column_text(query, c);
        if (cell != nullptr) text += reinterpret_cast<const char*>(cell);
      }
    }
    sqlite3_finalize(query);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  sqlite3_close(db);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["bytes"] = static_cast<double>(in.tellg());
  std::remove(path.c_str());
}
BENCHMARK(BM_PageSaveReportSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// "Real Time": the selection moves to another net, the engine runs over it
// and the page refills.
void BM_RealTimeRound(benchmark::State& state) {
  Design& design = Big();
  static PageKit* kit = new PageKit();
  const auto& nets = design.nets.GetNets();
  kit->engine.SetBoard(&design.board);
  int32_t next = nets.GetCount() / 3;
  design.board.GetSelectionManager().ClearSelection();
  design.board.GetSelectionManager().SetObjectMode(nets.GetAt(next), true, 1);
  kit->engine.Run();
  for (auto _ : state) {
    state.PauseTiming();
    design.board.GetSelectionManager().ClearSelection();
    next = (next + 7919) % nets.GetCount();
    design.board.GetSelectionManager().SetObjectMode(nets.GetAt(next), true, 1);
    state.ResumeTiming();
    kit->engine.Run();
    kit->page.Refresh(&design.board);
  }
  state.counters["objects"] = static_cast<double>(design.objects);
  state.counters["rows"] = static_cast<double>(kit->page.GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_RealTimeRound)->Unit(benchmark::kMillisecond);

}  // namespace
