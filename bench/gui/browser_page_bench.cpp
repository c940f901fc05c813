// The browser's Nets page on the screen through WxPresenter: a generated
// board of 100,000 nets (118,301 rows with pins, vias and guides counted
// per net), from the page's fill to the first painted picture of its grid:
// a refill of the shown page, and a new page created, filled and shown for
// the first time. Beside it, a bare wxGrid on its own table showing the
// same texts and colour cells, filled the same way, in the same program
// and run. Needs an X server: run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/wx_start.h"
#include "bench/quick_pass.h"
#include "gui/presenter.h"
#include "model/qeCadPart.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeSyntheticBoard.h"
#include "platform/ui/grid.h"
#include "platform/window.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "view/qePCBView.h"

namespace {

namespace ui = qeLibrary::plat::ui;
using namespace qeLibrary;
using qeLibrary::gui::WxPresenter;
using qeBench::Settle;
using qeBench::StartWx;

int32_t NetCount() {
  const char* text = std::getenv("NORVANE_BROWSER_BENCH_NETS");
  return text != nullptr ? std::atoi(text) : 100000;
}

// The generated board in a view, made once for the whole program.
struct Design {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  qePCBView view;
  Design() {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
    stSyntheticNets what;
    what.nets = NetCount();
    what.seed = 3;
    qeFillSyntheticNetBoard(board, what);
    view.m_board = &board;
    view.GetStackup().SetDesign(&board, nullptr);
  }
};

Design& TheDesign() {
  static Design* design = new Design;  // lives as long as the program
  return *design;
}

// --- The page through the presenter ------------------------------------------

struct Host : qeBrowserHost {
  qePCBView* view = nullptr;
  qePCBView* GetBrowserView() override { return view; }
};

struct PageScreen {
  PageScreen() {
    ui::ResetKit();
    plat::SetUiThread();
    ui::SetLogSink([](const std::string&) {});
    presenter = std::make_unique<WxPresenter>();
    host.view = &TheDesign().view;
  }
  ~PageScreen() {
    Close();
    presenter->Sync();
    presenter.reset();
    ui::ResetKit();
    Settle();
  }
  // A new pane with the Nets page in it: created (which fills it), shown,
  // and waited for until its grid painted.
  void Open() {
    pane = std::make_unique<ui::Widget>("Dialog", nullptr);
    pane->SetRect({0, 0, 420, 900});
    page = std::make_unique<qeBrowserRightTabDlg>();
    page->SetHost(&host);
    page->SetPageKind(qeBrowserRightTabDlg::PAGE_NETS);
    page->CreateAsChild(pane.get());
    page->Window()->SetRect({0, 0, 420, 900});
    page->LayoutControls(420, 900);
    page->Window()->Show(true);
    pane->Show(true);
    presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(pane->Handle())); });
    Show();
  }
  void Close() {
    page.reset();
    pane.reset();
  }
  // The sync and the grid's picture on the screen.
  void Show() { qeBench::ShowGrid(*presenter, page->GetGrid()->Handle()); }
  std::unique_ptr<WxPresenter> presenter;
  Host host;
  std::unique_ptr<ui::Widget> pane;
  std::unique_ptr<qeBrowserRightTabDlg> page;
};

// --- The bare wxGrid: the same texts, the colour column coloured -----------

struct Texts {
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  std::vector<uint32_t> colours;  // the colour cell's background, 0xRRGGBB
};

// The page's rows as it shows them.
Texts PageTexts() {
  Texts t;
  plat::SetUiThread();
  Host host;
  host.view = &TheDesign().view;
  ui::Widget pane("Dialog", nullptr);
  qeBrowserRightTabDlg page;
  page.SetHost(&host);
  page.SetPageKind(qeBrowserRightTabDlg::PAGE_NETS);
  page.CreateAsChild(&pane);
  const ui::Grid& grid = *page.GetGrid();
  for (int32_t c = 0; c < grid.ColumnCount(); ++c) t.titles.push_back(grid.ColumnTitle(c));
  for (int32_t row : grid.DisplayRows()) {
    std::vector<std::string> cells;
    for (int32_t c = 0; c < grid.ColumnCount(); ++c) cells.push_back(grid.Cell(row, c)->Display());
    t.rows.push_back(std::move(cells));
    t.colours.push_back(static_cast<uint32_t>(grid.Cell(row, 4)->backColour));
  }
  return t;
}

class BareTable : public wxGridTableBase {
 public:
  int GetNumberRows() override { return static_cast<int>(rows.size()); }
  int GetNumberCols() override { return static_cast<int>(titles.size()); }
  wxString GetValue(int r, int c) override { return rows[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  void SetValue(int, int, const wxString&) override {}
  wxString GetColLabelValue(int c) override { return titles[static_cast<size_t>(c)]; }
  bool CanHaveAttributes() override { return true; }
  wxGridCellAttr* GetAttr(int r, int c, wxGridCellAttr::wxAttrKind) override {
    if (c != 4) return nullptr;
    auto* attr = new wxGridCellAttr;
    const uint32_t rgb = colours[static_cast<size_t>(r)];
    attr->SetBackgroundColour(wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    return attr;
  }
  std::vector<wxString> titles;
  std::vector<std::vector<wxString>> rows;
  std::vector<uint32_t> colours;
};

struct BareScreen : qeBench::BareGridFrame {
  BareScreen() : BareGridFrame(420, 900) {}
  void Fill(const Texts& t) {
    auto* table = new BareTable;
    for (const std::string& s : t.titles) table->titles.push_back(wxString::FromUTF8(s.c_str()));
    table->rows.reserve(t.rows.size());
    for (const auto& r : t.rows) {
      std::vector<wxString> row;
      row.reserve(r.size());
      for (const std::string& s : r) row.push_back(wxString::FromUTF8(s.c_str()));
      table->rows.push_back(std::move(row));
    }
    table->colours = t.colours;
    grid->SetTable(table, true);
    const int widths[] = {90, 44, 44, 58, 50, 44};
    for (size_t c = 0; c < t.titles.size() && c < 6; ++c) grid->SetColSize(static_cast<int>(c), widths[c]);
  }
};

// The shown page filled again (the design, the sheet or the columns
// changed) up to the painted picture.
void BM_BrowserNetsPageRefillToFrame(benchmark::State& state) {
  NEED_X(state);
  TheDesign();
  PageScreen p;
  p.Open();
  for (auto _ : state) {
    p.page->Refresh();
    p.Show();
  }
  state.counters["rows"] = static_cast<double>(p.page->GetGrid()->DisplayRows().size());
}
BENCHMARK(BM_BrowserNetsPageRefillToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(5));

// The model's part alone in the same program: the refill without a sync.
void BM_BrowserNetsPageRefillUnshown(benchmark::State& state) {
  NEED_X(state);
  TheDesign();
  PageScreen p;
  p.Open();
  for (auto _ : state) p.page->Refresh();
  p.Show();
}
BENCHMARK(BM_BrowserNetsPageRefillUnshown)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(5));

// A page made, filled and shown for the first time: its windows built,
// its grid painted.
void BM_BrowserNetsPageFirstFrame(benchmark::State& state) {
  NEED_X(state);
  TheDesign();
  PageScreen p;
  for (auto _ : state) {
    p.Open();
    state.PauseTiming();
    p.Close();
    p.presenter->Sync();
    Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BrowserNetsPageFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(qeBench::Rounds(3));

void BM_BareWxGridNetsPageFillToFrame(benchmark::State& state) {
  NEED_X(state);
  const Texts t = PageTexts();
  BareScreen b;
  for (auto _ : state) {
    b.Fill(t);
    b.Show();
  }
  state.counters["rows"] = static_cast<double>(t.rows.size());
}
BENCHMARK(BM_BareWxGridNetsPageFillToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(qeBench::Rounds(5));

}  // namespace
