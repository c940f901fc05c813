// The kit grid on the screen through WxPresenter (a wxGrid on a table that
// reads the kit's model) beside a bare wxGrid on its own table filled with
// the same texts, in the same program and run: filling the review grid's
// shape (20k header rows, each with a merged comment sub-row) and the net
// grid's (100k plain rows) up to the first painted picture, sorting a
// column, typing a filter, and one selection change; and the real review
// page over 40k rows beside the bare wxGrid. Needs an X server:
// run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bench/gui/wx_start.h"
#include "bench/view/synthetic_board.h"
#include "model/qePcbReview.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"
#include "view/qeReviewItemProc.h"
#include "gui/presenter.h"
#include "platform/ui/grid.h"
#include "platform/window.h"

namespace {

namespace ui = qeLibrary::plat::ui;
using qeLibrary::gui::WxPresenter;

using qeBench::Settle;
using qeBench::StartWx;

// The texts both grids show: the review grid (a header row and a comment
// row per review) or the net grid.
struct Texts {
  // Column captions; their number sets how many columns both grids get.
  std::vector<std::string> titles;
  // Row first, then column. Each inner vector has one text per title, and the bare table relies on
  // that because it indexes by column without a check.
  std::vector<std::vector<std::string>> rows;
};

// Gives 2n rows: the header of review i at index 2i and its comment at 2i + 1. Both Fill methods
// recognise a comment row by its odd index, so a row added or dropped here would shift every merge
// after it.
Texts ReviewTexts(int n) {
  Texts t;
  t.titles = {"Flag", "Id", "Subject", "Reviewer", "Date"};
  for (int i = 0; i < n; ++i) {
    t.rows.push_back({i % 3 ? "0" : "1", std::to_string(i + 1), "Subject " + std::to_string(i + 1), "reviewer",
                      "2026-12-14"});
    // The text goes in column 1, the first of the merged columns 1 to 4, and the cells the merge
    // covers stay empty.
    t.rows.push_back({"", "Clearance of the via to pad " + std::to_string(i) + " is below 0.1 mm", "", "", ""});
  }
  return t;
}

Texts NetTexts(int n) {
  Texts t;
  t.titles = {"Net", "Length", "Vias", "Done"};
  // The lengths run from 10 to 152 and repeat out of step with the names. For i = 30: 30 * 37 =
  // 1110, modulo 1000 is 110, divided by 7 is 15, so the text is "25".
  for (int i = 0; i < n; ++i)
    t.rows.push_back({"NET" + std::to_string(i), std::to_string(10 + (i * 37 % 1000) / 7), std::to_string(i % 17),
                      i % 2 ? "0" : "1"});
  return t;
}

// --- The kit grid through the presenter ------------------------------------------

struct KitScreen {
  // Starts from a reset kit and ends with the dialog on the screen. The benchmarks build this
  // before their loop, so opening the window is not timed.
  KitScreen() {
    ui::ResetKit();
    qeLibrary::plat::SetUiThread();
    ui::SetLogSink([](const std::string&) {});
    presenter = std::make_unique<WxPresenter>();
    dialog = std::make_unique<ui::Widget>("Dialog", nullptr);
    dialog->SetRect({0, 0, 900, 700});
    grid = std::make_unique<ui::Grid>(dialog.get(), 1);
    grid->SetRect({0, 0, 900, 700});
    dialog->Show(true);
    presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dialog->Handle())); });
  }
  // Widgets go child first, then a last Sync runs while the presenter still exists to take note of
  // their removal. The kit is reset after that, so the next benchmark starts afresh.
  ~KitScreen() {
    grid.reset();
    dialog.reset();
    presenter->Sync();
    presenter.reset();
    ui::ResetKit();
    Settle();
  }
  void Fill(const Texts& t, bool review) {
    grid->BeginUpdate();
    grid->DeleteAll();
    // The timed loops call Fill again and again on one grid; without this test each pass could add
    // the columns once more.
    if (grid->ColumnCount() == 0)
      for (const std::string& title : t.titles) grid->AddColumn(title, 160);
    // Id of the latest header row, the parent of the comment row that follows. Row 0 is added
    // under 0 and its id kept, row 1 goes under that id, row 2 is under 0 again. Without review,
    // each row goes under 0.
    int32_t head = 0;
    for (size_t i = 0; i < t.rows.size(); ++i) {
      const bool comment = review && i % 2 == 1;
      int32_t id = grid->AddRow(comment ? head : 0);
      if (!comment) head = id;
      for (size_t c = 0; c < t.rows[i].size(); ++c)
        if (!t.rows[i][c].empty()) grid->SetCell(id, static_cast<int32_t>(c), ui::GridCell::Text(t.rows[i][c]));
      // The merge takes the column before the row, and the row as its position i, not the id
      // AddRow returned. The two agree because the grid was emptied and rows are added in order.
      if (comment) grid->Merge(1, static_cast<int32_t>(i), 4, static_cast<int32_t>(i));
    }
    grid->EndUpdate();
  }
  // The sync and the picture on the screen.
  void Show() {
    // Model changes must reach the wx windows before Update can paint them. The children are
    // updated too, since a wxGrid draws its cells and labels in child windows.
    presenter->Sync();
    if (wxWindow* w = presenter->WindowOf(grid->Handle())) w->Update();
    for (wxWindow* c : presenter->WindowOf(grid->Handle())->GetChildren()) c->Update();
    Settle();
  }
  std::unique_ptr<WxPresenter> presenter;
  std::unique_ptr<ui::Widget> dialog;
  std::unique_ptr<ui::Grid> grid;
};

// --- The bare wxGrid on its own table ------------------------------------------

class BareTable : public wxGridTableBase {
 public:
  // Counts the rows shown, not those stored, so a filter shrinks the grid without touching the
  // texts.
  int GetNumberRows() override { return static_cast<int>(shown.size()); }
  int GetNumberCols() override { return static_cast<int>(titles.size()); }
  // The grid's row is a position in shown, which holds the index into rows. With shown = {2, 0},
  // grid row 0 displays rows[2].
  wxString GetValue(int r, int c) override { return rows[static_cast<size_t>(shown[static_cast<size_t>(r)])][c]; }
  void SetValue(int, int, const wxString&) override {}
  wxString GetColLabelValue(int c) override { return titles[static_cast<size_t>(c)]; }
  std::vector<wxString> titles;
  std::vector<std::vector<wxString>> rows;
  // Indexes into rows in display order. Sorting permutes them and filtering rebuilds them; the
  // texts never move.
  std::vector<int> shown;
};

struct BareScreen : qeBench::BareGridFrame {
  BareScreen() : BareGridFrame(900, 700) {}
  // Builds a whole new table on each call, so the conversion from UTF-8 to wxString is part of the
  // timed fill.
  void Fill(const Texts& t, bool review) {
    auto* table = new BareTable;
    for (const std::string& s : t.titles) table->titles.push_back(wxString::FromUTF8(s.c_str()));
    table->rows.reserve(t.rows.size());
    for (const auto& r : t.rows) {
      std::vector<wxString> row;
      for (const std::string& s : r) row.push_back(wxString::FromUTF8(s.c_str()));
      table->rows.push_back(std::move(row));
    }
    table->shown.resize(table->rows.size());
    // Identity order: each row is shown, in the order of the texts.
    std::iota(table->shown.begin(), table->shown.end(), 0);
    // With true the grid owns the table and deletes it when another is set or the grid goes. A
    // pointer got from Table() is therefore dead after the next Fill.
    grid->SetTable(table, true);
    for (size_t c = 0; c < t.titles.size(); ++c) grid->SetColSize(static_cast<int>(c), 160);
    // Each comment cell becomes one row high and four columns wide from column 1, the span the kit
    // grid merges. The sizes are stored with the table's attributes, so a new table needs them
    // again.
    if (review)
      for (size_t i = 1; i < t.rows.size(); i += 2) grid->SetCellSize(static_cast<int>(i), 1, 1, 4);
  }
  // Valid only after Fill, which sets the table; the grid has none before that.
  BareTable* Table() { return static_cast<BareTable*>(grid->GetTable()); }
};

// The texts are made once, outside the loop. From the second pass on, the time also includes
// deleting the 40,000 rows of the pass before.
void BM_PresenterGridFillReview20k(benchmark::State& state) {
  NEED_X(state);
  Texts t = ReviewTexts(20000);
  KitScreen k;
  for (auto _ : state) {
    k.Fill(t, true);
    k.Show();
  }
}
// Wall time is used because waiting for the X server costs this process hardly any CPU time.
BENCHMARK(BM_PresenterGridFillReview20k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridFillReview20k(benchmark::State& state) {
  NEED_X(state);
  Texts t = ReviewTexts(20000);
  BareScreen b;
  for (auto _ : state) {
    b.Fill(t, true);
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridFillReview20k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresenterGridFillNets100k(benchmark::State& state) {
  NEED_X(state);
  Texts t = NetTexts(100000);
  KitScreen k;
  for (auto _ : state) {
    k.Fill(t, false);
    k.Show();
  }
}
BENCHMARK(BM_PresenterGridFillNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridFillNets100k(benchmark::State& state) {
  NEED_X(state);
  Texts t = NetTexts(100000);
  BareScreen b;
  for (auto _ : state) {
    b.Fill(t, false);
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridFillNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresenterGridSelectionChangeNets100k(benchmark::State& state) {
  NEED_X(state);
  KitScreen k;
  k.Fill(NetTexts(100000), false);
  k.Show();
  // SetCurrent takes row ids, so the display order is read once, outside the timing.
  const std::vector<int32_t> rows = k.grid->DisplayRows();
  size_t i = 0;
  for (auto _ : state) {
    // Steps through the first 30 rows as 0, 7, 14, 21, 28, 5 and so on. As 7 and 30 share no
    // factor, all 30 are visited before one repeats, and no two passes in a row pick the same one.
    k.grid->SetCurrent(rows[(i++ * 7) % 30], 0);
    k.Show();
  }
}
BENCHMARK(BM_PresenterGridSelectionChangeNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridSelectionChangeNets100k(benchmark::State& state) {
  NEED_X(state);
  BareScreen b;
  b.Fill(NetTexts(100000), false);
  b.Show();
  size_t i = 0;
  for (auto _ : state) {
    b.grid->SetGridCursor(static_cast<int>((i++ * 7) % 30), 0);
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridSelectionChangeNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresenterGridSortNets100k(benchmark::State& state) {
  NEED_X(state);
  KitScreen k;
  k.Fill(NetTexts(100000), false);
  k.Show();
  bool up = false;
  for (auto _ : state) {
    // The assignment flips the direction and passes the new value: ascending first, then
    // descending, so no pass sorts into the order already there.
    k.grid->Sort(0, up = !up);
    k.Show();
  }
}
BENCHMARK(BM_PresenterGridSortNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridSortNets100k(benchmark::State& state) {
  NEED_X(state);
  BareScreen b;
  b.Fill(NetTexts(100000), false);
  b.Show();
  bool up = false;
  for (auto _ : state) {
    BareTable* t = b.Table();
    up = !up;
    // Sorts the indexes by text, so NET10 comes before NET2. Descending swaps the operands instead
    // of negating the result, which keeps the comparison strict as stable_sort requires. The row
    // count stays the same, so the grid needs no table message, just the refresh in Show.
    std::stable_sort(t->shown.begin(), t->shown.end(), [&](int x, int y) {
      return up ? t->rows[x][0] < t->rows[y][0] : t->rows[y][0] < t->rows[x][0];
    });
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridSortNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresenterGridTypeFilterNets100k(benchmark::State& state) {
  NEED_X(state);
  KitScreen k;
  k.Fill(NetTexts(100000), false);
  k.grid->EnableFilterBar(true);
  k.Show();
  const std::string typed = "NET12";
  for (auto _ : state)
    for (size_t i = 0; i <= typed.size(); ++i) {  // a key at a time, each shown
      // Lengths 0 to 5 make six filters and six pictures, so the reported time is for the whole
      // word, not for one key.
      k.grid->SetFilter(0, typed.substr(0, i));
      k.Show();
    }
}
BENCHMARK(BM_PresenterGridTypeFilterNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridTypeFilterNets100k(benchmark::State& state) {
  NEED_X(state);
  BareScreen b;
  b.Fill(NetTexts(100000), false);
  b.Show();
  // In lower case because the rows are lowered before the comparison.
  const wxString typed = "net12";
  for (auto _ : state)
    for (size_t i = 0; i <= typed.size(); ++i) {
      BareTable* t = b.Table();
      const int before = static_cast<int>(t->shown.size());
      const wxString part = typed.Left(i);
      // Scans all the rows again for each key instead of narrowing the last result. That also
      // restores the full list when the next pass starts from the empty prefix.
      t->shown.clear();
      for (size_t r = 0; r < t->rows.size(); ++r)
        if (t->rows[r][0].Lower().Contains(part)) t->shown.push_back(static_cast<int>(r));
      const int after = static_cast<int>(t->shown.size());
      if (after < before) {
        // The grid keeps its own row count, so it must be told of the change. The loss is reported
        // as a cut at the end, whichever rows went, and Show redraws the rest. From "net1" to
        // "net12", 11111 rows become 1111: 10000 deleted from position 1111.
        wxGridTableMessage m(t, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
        b.grid->ProcessTableMessage(m);
      } else if (after > before) {
        // Happens when a new pass drops the filter: 100000 - 1111 = 98889 rows come back.
        wxGridTableMessage m(t, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
        b.grid->ProcessTableMessage(m);
      }
      b.Show();
    }
}
BENCHMARK(BM_BareWxGridTypeFilterNets100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The review page on the screen --------------------------------------------
//
// The real review page over 10,000 reviews with a reply each by 20
// reviewers (40,000 grid rows: a header and a merged comment row per review
// and per reply), shown through WxPresenter: a rebuild and Next (the next
// review chosen, its stored settings restored and the grid's choice
// shown), each up to the painted picture. Beside it, the bare wxGrid filled
// with the same 40,000 rows.

constexpr int32_t kReviews = 10000, kReviewers = 20;

// Wraps at kReviewers, so the reply to review 19, asked for as 20, is by "reviewer 0".
std::string ReviewerName(int32_t i) { return "reviewer " + std::to_string(i % kReviewers); }
std::string ReviewComment(int32_t i) { return "comment number " + std::to_string(i) + " about the part near the edge"; }

class ReviewBenchHost : public qeLibrary::qeReviewHost {
 public:
  qeLibrary::qePCBView* GetReviewView() override { return view; }
  // Not owned. It points at the screen's view, which is released after the page that asks for it.
  qeLibrary::qePCBView* view = nullptr;
};

struct ReviewPageScreen {
  ReviewPageScreen() {
    ui::ResetKit();
    qeLibrary::plat::SetUiThread();
    ui::SetLogSink([](const std::string&) {});
    presenter = std::make_unique<WxPresenter>();
    view = std::make_unique<qeLibrary::qePCBView>();
    qeBench::LoadSyntheticBoard(*view, frame, 0x7B2000, 2000);
    view->ZoomAll(false);
    qeLibrary::qeReviewItemProc& proc = view->m_reviewProc;
    for (int32_t i = 0; i < kReviews; ++i) {
      qeLibrary::qePcbReview* review = proc.CreateReview(view.get());
      proc.CommitReview(view.get(), review);
      review->SetReviewer(ReviewerName(i).c_str());
      review->SetComment(ReviewComment(i).c_str());
      review->flagState = i % 3;
      review->expanded = 1;
      review->SetBoundBox(qeLibrary::qeRect(i, i, i + 10, i + 5));
      qeLibrary::qePcbReview* reply = proc.ReplyToReview(view.get(), review);
      reply->SetReviewer(ReviewerName(i + 1).c_str());
      reply->SetComment("agreed");
    }
    // The page opens with no current review, whatever the creation loop left here.
    view->m_currentReview = nullptr;
    // The view is set before the page gets its host and creates its controls, so a call to
    // GetReviewView from then on finds it.
    host.view = view.get();
    pane = std::make_unique<ui::Widget>("Dialog", nullptr);
    pane->SetRect({0, 0, 420, 900});
    page = std::make_unique<qeLibrary::qeQReviewDlg>();
    page->SetHost(&host);
    page->CreateAsChild(pane.get());
    page->Window()->SetRect({0, 0, 420, 900});
    page->LayoutControls(420, 900);
    page->Window()->Show(true);
    pane->Show(true);
    presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(pane->Handle())); });
  }
  // The page goes before its parent pane, and the view after both, since the page reaches it
  // through the host.
  ~ReviewPageScreen() {
    page.reset();
    pane.reset();
    presenter->Sync();
    view.reset();
    presenter.reset();
    ui::ResetKit();
    Settle();
  }
  void Show() { qeBench::ShowGrid(*presenter, page->GetGrid()->Handle()); }
  // Declared first and so destroyed last: the board was loaded into the view together with this
  // frame, which must outlive it.
  qeLibrary::qeQuietViewFrame frame;
  std::unique_ptr<WxPresenter> presenter;
  std::unique_ptr<qeLibrary::qePCBView> view;
  ReviewBenchHost host;
  std::unique_ptr<ui::Widget> pane;
  std::unique_ptr<qeLibrary::qeQReviewDlg> page;
};

// The page's rows as texts: flag, name and time over the merged comment.
Texts ReviewPageTexts() {
  Texts t;
  t.titles = {"Dummy", "Icon", "Name", "Time", "Review ID"};
  for (int32_t i = 0; i < kReviews; ++i) {
    // Reviews get odd ids and replies even ones: i = 5 gives 11 and 12. The four rows per review
    // keep comments at odd indexes, as BareScreen::Fill expects.
    t.rows.push_back({"", std::to_string(i % 3), ReviewerName(i), "2026-12-14 19:00:00", std::to_string(2 * i + 1)});
    t.rows.push_back({"", ReviewComment(i), "", "", ""});
    t.rows.push_back({"", "", ReviewerName(i + 1), "2026-12-14 19:00:00", std::to_string(2 * i + 2)});
    t.rows.push_back({"", "agreed", "", "", ""});
  }
  return t;
}

void BM_PresenterReviewPageRebuild40k(benchmark::State& state) {
  NEED_X(state);
  ReviewPageScreen r;
  for (auto _ : state) {
    r.page->RefreshReviews();
    r.Show();
  }
  // Read after the loop, so untimed; it lets the row count be compared with that of the bare grid.
  state.counters["rows"] = static_cast<double>(r.page->GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_PresenterReviewPageRebuild40k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresenterReviewPageNext40k(benchmark::State& state) {
  NEED_X(state);
  ReviewPageScreen r;
  r.page->RefreshReviews();
  qeLibrary::qeReviewGrid& grid = *r.page->GetGrid();
  // Gives SelectNext a starting point, outside the timing. front() needs at least one entry, which
  // the reviews made in the constructor provide.
  grid.SelectEntry(grid.Entries().front().get(), false);
  r.Show();
  for (auto _ : state) {
    grid.SelectNext();
    r.Show();
  }
}
BENCHMARK(BM_PresenterReviewPageNext40k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compares with the rebuild, not with Next: each pass makes a new table, merges 20,000 comment
// rows and paints.
void BM_BareWxGridFillReviewPage40k(benchmark::State& state) {
  NEED_X(state);
  Texts t = ReviewPageTexts();
  BareScreen b;
  for (auto _ : state) {
    b.Fill(t, true);
    b.Show();
  }
  state.counters["rows"] = static_cast<double>(t.rows.size());
}
BENCHMARK(BM_BareWxGridFillReviewPage40k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
