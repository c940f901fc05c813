// The find page's search on a board of 500,000 objects (100,000 nets,
// 100,000 components with 200,000 pins, 100,000 vias): from the start of a
// search to the last row in the results grid, for "R1", "*" and an
// attribute value, with the worker on its own thread and the page filling
// its grid on this one while a 10 ms timer keeps running here (its longest
// period is reported). The peer: SQLite selecting the same names with LIKE
// (which ignores ASCII case as the search does) in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/quick_pass.h"
#include "model/qeCadFilter.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeSyntheticBoard.h"
#include "platform/ui/controls.h"
#include "platform/ui/widget.h"
#include "platform/window.h"
#include "ui/qeFindEngine.h"
#include "ui/qeQFindDlg.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

int32_t FromEnv(const char* name, int32_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : fallback;
}

// The window of the 10 ms timer: it keeps the longest period it saw.
class Ticker : public plat::ui::Widget {
 public:
  Ticker() : Widget("Ticker", nullptr) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message != plat::kMsgTimer) return Widget::OnMessage(message, wparam, lparam);
    const auto now = std::chrono::steady_clock::now();
    if (ticking) longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    ticking = true;
    return 0;
  }
  std::chrono::steady_clock::time_point last;
  bool ticking = false;
  double longest = 0;
};

struct Searched {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  std::unique_ptr<qePCBView> view;
  std::unique_ptr<plat::ui::Widget> parent;
  qeQFindDlg page;
  struct Host : qeFindHost {
    qePCBView* view = nullptr;
    qePCBView* GetFindView() override { return view; }
  } host;
  int32_t count = 0;

  explicit Searched(int32_t n) : count(n) {
    plat::SetUiThread();
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
    qeFillSyntheticBoard(board, 13);  // the layers (and one cell)
    for (int32_t i = 0; i < n; ++i) {
      const std::string id = std::to_string(i);
      auto* net = new qeCadNet();
      net->SetNetName(("N" + id).c_str());
      nets.AddNet(net);
      auto* comp = new qeInstComp();
      comp->SetRefDes(("R" + id).c_str());
      comp->SetPlaced(true);
      comp->GetAttributes().SetProperty("Mfr", ("M" + id).c_str());
      for (const char* number : {"1", "2"}) {
        auto* pin = new qeInstPin();
        pin->SetNetName(("N" + id).c_str());
        pin->SetPinNumber(number);
        pin->SetQualifiedName(("R" + id + "." + number).c_str());
        comp->AddPin(pin);
      }
      board.AddChild(comp);
      auto* via = new qeInstVia();
      via->SetNetName(("N" + id).c_str());
      board.AddChild(via);
    }
    board.AddUsedAttribute(0x01020201, "Mfr");
    view = std::make_unique<qePCBView>();
    view->m_board = &board;
    view->GetStackup().SetDesign(&board, nullptr);
    host.view = view.get();
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 320, 800});
    page.SetHost(&host);
    page.CreateAsChild(parent.get());
    page.Window()->SetRect({0, 0, 320, 800});
    page.ResetPage();
    page.EnableForDesign();
  }
  ~Searched() { view->m_board = nullptr; }

  // One search from its start to the last row; answers the rows.
  size_t Run(const std::string& text, bool properties, Ticker& ticker) {
    if (auto* box = page.ItemAs<plat::ui::CheckBox>(qeQFindDlg::IDC_PROPERTIES)) box->SetCheck(properties ? 1 : 0);
    page.ItemAs<plat::ui::Edit>(qeQFindDlg::IDC_SEARCH_BOX)->SetText(text);
    page.OnSearchTextChange();
    ticker.ticking = false;
    plat::SetTimer(ticker.Handle(), 1, 10);
    page.StartSearch();
    while (page.IsSearching())
      if (plat::DispatchOneMessage() == false) plat::WaitForMessage(1);
    plat::KillTimer(ticker.Handle(), 1);
    return page.GetResultGrid()->DisplayRows().size();
  }
};

Searched& Board() {
  static Searched* searched = new Searched(FromEnv("NORVANE_FIND_BENCH_COMPONENTS", 100000));
  return *searched;
}

void Search(benchmark::State& state, const std::string& text, bool properties) {
  Searched& s = Board();
  Ticker ticker;
  size_t rows = 0;
  double longest = 0;
  for (auto _ : state) {
    rows = s.Run(text, properties, ticker);
    longest = std::max(longest, ticker.longest);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["timer_max_ms"] = longest;
}

void BM_FindR1(benchmark::State& state) { Search(state, "R1", false); }
void BM_FindAll(benchmark::State& state) { Search(state, "*", false); }
void BM_FindAttribute(benchmark::State& state) { Search(state, "M4242", true); }
BENCHMARK(BM_FindR1)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_FindAttribute)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// A run of stars typed or pasted into the box: 10,000 and 100,000 of them
// around "R1". Each run of stars is split as one star; the "before" rows
// test every name of the board against the pieces the pattern gave before
// that (one empty piece per extra star), the same names the search tests.
std::string Stars(int64_t n) { return std::string(static_cast<size_t>(n), '*') + "R1" + std::string(static_cast<size_t>(n), '*'); }

void BM_FindStars(benchmark::State& state) { Search(state, Stars(state.range(0)), false); }
BENCHMARK(BM_FindStars)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Nothing but stars: the pattern matches every name, as "*" does (the
// BM_FindAll row is its peer), but each object tested read the pattern
// through a copy of its 100,000 bytes.
void BM_FindOnlyStars(benchmark::State& state) {
  Search(state, std::string(static_cast<size_t>(state.range(0)), '*'), false);
}
BENCHMARK(BM_FindOnlyStars)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<qeString> BoardNames() {
  std::vector<qeString> names;
  Searched& s = Board();
  for (int32_t i = 0; i < s.nets.GetNets().GetCount(); ++i) names.push_back(s.nets.GetNets().GetAt(i)->GetNetName());
  for (int32_t i = 0; i < s.board.GetChildren().GetCount(); ++i)
    if (const auto* comp = dynamic_cast<const qeInstComp*>(s.board.GetChildren().GetAt(i))) {
      names.push_back(comp->GetRefDes());
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) names.push_back(comp->GetPins().GetAt(k)->GetQualifiedName());
    }
  return names;
}

void MatchNames(benchmark::State& state, bool before) {
  const std::vector<qeString> names = BoardNames();
  const std::string pattern = Stars(state.range(0));
  qeContainerVector<qeString> pieces;
  qeCadFilter filter;
  if (before)
    qeString(pattern.c_str()).Split("*", &pieces, 0);
  else
    filter.SetText(pattern.c_str());
  const qeContainerVector<qeString>& used = before ? pieces : filter.GetPieces();
  int64_t matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const qeString& name : names) matched += name.MatchPieces(used, 1) ? 1 : 0;
  }
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["matched"] = static_cast<double>(matched);
  state.counters["pieces"] = used.GetCount();
}
void BM_StarNamesBefore(benchmark::State& state) { MatchNames(state, true); }
void BM_StarNamesAfter(benchmark::State& state) { MatchNames(state, false); }
BENCHMARK(BM_StarNamesBefore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StarNamesAfter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// How long a search takes to end once it is asked to stop, 20 ms into a
// query that tests every name of the board against a slow pattern (each
// name is searched for 200 pieces that never match the first).
void BM_FindStopAnswer(benchmark::State& state) {
  Searched& s = Board();
  std::string slow;
  for (int i = 0; i < 200; ++i) slow += "R*";
  slow += "Q";
  double longest = 0;
  for (auto _ : state) {
    stFindRequest request;
    request.view = s.view.get();
    request.kinds = {QE_FIND_NET, QE_FIND_COMP, QE_FIND_PIN};
    request.text = slow.c_str();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> ended{false};
    std::chrono::steady_clock::time_point endedAt;
    std::thread worker([&] {
      qeFindEngine::Run(request, plat::StopToken(flag), [](const stFindBatch&) {});
      endedAt = std::chrono::steady_clock::now();
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto asked = std::chrono::steady_clock::now();
    flag->store(true);
    worker.join();
    longest = std::max(longest, ended ? std::chrono::duration<double, std::milli>(endedAt - asked).count() : 0.0);
  }
  state.counters["answer_ms"] = longest;
}
BENCHMARK(BM_FindStopAnswer)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

// ------------------------------------------------------------------ peer

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

sqlite3* Database() {
  static sqlite3* db = [] {
    Searched& s = Board();
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    Exec(d, "CREATE TABLE objs(kind INT, name TEXT, number TEXT, pin TEXT, value TEXT); BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO objs VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    const auto put = [&](int kind, const std::string& name, const std::string& number, const std::string& pin,
                         const std::string& value) {
      sqlite3_bind_int(insert, 1, kind);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, pin.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    };
    for (int32_t i = 0; i < s.count; ++i) {
      const std::string id = std::to_string(i);
      put(0, "N" + id, "", "", "");
      put(1, "R" + id, "", "", "M" + id);
      for (const char* number : {"1", "2"}) put(2, "N" + id, number, "R" + id + "." + number, "");
    }
    sqlite3_finalize(insert);
    Exec(d, "COMMIT");
    return d;
  }();
  return db;
}

void Peer(benchmark::State& state, const char* sql, const char* pattern) {
  sqlite3* db = Database();
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    sqlite3_bind_text(query, 1, pattern, -1, SQLITE_STATIC);
    rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
      std::string text = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
      benchmark::DoNotOptimize(text);
      ++rows;
    }
    sqlite3_finalize(query);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

constexpr const char* kNames =
    "SELECT kind, CASE kind WHEN 2 THEN pin ELSE name END FROM objs WHERE name LIKE ?1 OR number LIKE ?1 "
    "OR pin LIKE ?1 ORDER BY kind";

void BM_FindR1Sqlite(benchmark::State& state) { Peer(state, kNames, "%R1%"); }
void BM_FindAllSqlite(benchmark::State& state) { Peer(state, kNames, "%"); }
void BM_FindAttributeSqlite(benchmark::State& state) {
  Peer(state,
       "SELECT kind, name FROM objs WHERE kind = 1 AND (name LIKE ?1 OR value LIKE ?1) ORDER BY kind", "%M4242%");
}
BENCHMARK(BM_FindR1Sqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_FindAllSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));
BENCHMARK(BM_FindAttributeSqlite)->Unit(benchmark::kMillisecond)->Iterations(qeBench::Rounds(3));

}  // namespace

