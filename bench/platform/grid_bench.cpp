// The kit grid alone (no screen; changes go to a presenter that only
// counts them): filling the review grid's shape (header rows, each with a
// comment sub-row merged across the text columns) and the net grid's
// (plain rows), sorting a column, typing a filter and one selection change.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/grid.h"
#include "platform/window.h"

namespace {

using namespace qeLibrary::plat;
using namespace qeLibrary::plat::ui;

// Measures a grid widget with no display behind it: its changes end in a presenter that adds up
// the bytes of their keys and values. Each benchmark makes its own KitGrid, which resets the kit,
// names the user-interface thread and builds a root with the grid on it. Two fill functions load
// rows between BeginUpdate and EndUpdate; the fill benchmarks time them, the others fill once
// untimed and time a single operation.
struct CountingPresenter : Presenter {
  void OnChange(const ModelChange& c) override { bytes += static_cast<int64_t>(c.key.size() + c.value.size()); }
  int64_t bytes = 0;
};

struct KitGrid {
  KitGrid() {
    ResetKit();
    SetUiThread();
    SetPresenter(&screen);
    root = std::make_unique<Widget>("Dialog", nullptr);
    grid = std::make_unique<Grid>(root.get(), 1);
  }
  // The grid goes before the root it was built on. The kit is reset here, not later, because
  // screen is still alive in the destructor's body.
  ~KitGrid() {
    grid.reset();
    root.reset();
    ResetKit();
  }
  CountingPresenter screen;
  std::unique_ptr<Widget> root;
  std::unique_ptr<Grid> grid;
};

void FillReview(Grid& g, int32_t n) {
  // Columns are added on the first fill only; later iterations replace just the rows.
  if (g.ColumnCount() == 0)
    for (const char* t : {"Flag", "Id", "Subject", "Reviewer", "Date"}) g.AddColumn(t, 80);
  g.BeginUpdate();
  g.DeleteAll();
  for (int32_t i = 0; i < n; ++i) {
    int32_t head = g.AddRow();
    g.SetCell(head, 0, GridCell::Check(i % 3 == 0));
    g.SetCell(head, 1, GridCell::Integer(i + 1));
    g.SetCell(head, 2, GridCell::Text("Subject " + std::to_string(i + 1)));
    g.SetCell(head, 3, GridCell::Text("reviewer"));
    g.SetCell(head, 4, GridCell::Text("2026-12-14"));
    int32_t comment = g.AddRow(head);
    g.SetCell(comment, 1, GridCell::Text("Clearance of the via to pad " + std::to_string(i) + " is below 0.1 mm"));
    // Each item takes two rows, so the comment of item 3 is row 7, merged from column 1 to column
    // 4.
    g.Merge(1, 2 * i + 1, 4, 2 * i + 1);
  }
  g.EndUpdate();
}

void FillNets(Grid& g, int32_t n) {
  if (g.ColumnCount() == 0)
    for (const char* t : {"Net", "Length", "Vias", "Done"}) g.AddColumn(t, 80);
  g.BeginUpdate();
  g.DeleteAll();
  for (int32_t i = 0; i < n; ++i) {
    int32_t row = g.AddRow();
    g.SetCell(row, 0, GridCell::Text("NET" + std::to_string(i)));
    // 37 shares no factor with 1000, so the lengths run through 1000 scattered values before
    // repeating: i = 27 gives 999 / 7 + 10, i = 28 only 36 / 7 + 10.
    g.SetCell(row, 1, GridCell::Number(10.0 + (i * 37 % 1000) / 7.0));
    g.SetCell(row, 2, GridCell::Integer(i % 17));
    g.SetCell(row, 3, GridCell::Check(i % 2 == 0));
  }
  g.EndUpdate();
}

void BM_KitGridFillReview20k(benchmark::State& state) {
  KitGrid k;
  for (auto _ : state) FillReview(*k.grid, 20000);
  state.counters["rows"] = static_cast<double>(k.grid->DisplayRows().size());
}
BENCHMARK(BM_KitGridFillReview20k)->Unit(benchmark::kMillisecond);

void BM_KitGridFillNets100k(benchmark::State& state) {
  KitGrid k;
  for (auto _ : state) FillNets(*k.grid, 100000);
}
BENCHMARK(BM_KitGridFillNets100k)->Unit(benchmark::kMillisecond);

void BM_KitGridSortNets100k(benchmark::State& state) {
  KitGrid k;
  FillNets(*k.grid, 100000);
  bool up = false;
  // The direction flips each time, so no iteration sorts rows already in the requested order.
  for (auto _ : state) k.grid->Sort(1, up = !up);
}
BENCHMARK(BM_KitGridSortNets100k)->Unit(benchmark::kMillisecond);

void BM_KitGridTypeFilterNets100k(benchmark::State& state) {
  KitGrid k;
  FillNets(*k.grid, 100000);
  k.grid->EnableFilterBar(true);
  const std::string typed = "NET12";
  // One iteration is six filters, from no text to NET12; the first replaces the full text left by
  // the iteration before.
  for (auto _ : state)
    for (size_t i = 0; i <= typed.size(); ++i) k.grid->SetFilter(0, typed.substr(0, i));  // a key at a time
}
BENCHMARK(BM_KitGridTypeFilterNets100k)->Unit(benchmark::kMillisecond);

void BM_KitGridSelectionChangeNets100k(benchmark::State& state) {
  KitGrid k;
  FillNets(*k.grid, 100000);
  InputEvent click;
  click.kind = InputEvent::Kind::ButtonDown;
  click.button = InputEvent::Button::Left;
  click.x = 5;
  int32_t y = 0;
  for (auto _ : state) {
    // Steps through 30 rows, one pixel inside each, so consecutive clicks land on different rows.
    click.y = k.grid->HeaderHeight() + 1 + (y++ % 30) * k.grid->RowHeight();
    DeliverInput(k.grid->Handle(), click);
  }
}
BENCHMARK(BM_KitGridSelectionChangeNets100k)->Unit(benchmark::kMicrosecond);

}  // namespace
