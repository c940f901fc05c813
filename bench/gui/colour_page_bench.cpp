// The display dialog's Colors page on the screen through WxPresenter: its
// net grid filled from 100k nets, and a colour applied to 10k selected net
// rows (one repaint, not one per row), each up to the painted picture;
// beside a bare wxGrid on its own table showing the same 100k net names and
// colours, filled and recoloured the same way, in the same program and run.
// Needs an X server: run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/wx_start.h"
#include "bench/view/synthetic_board.h"
#include "gui/presenter.h"
#include "model/qeCadPart.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/qeQuietViewFrame.h"

namespace {

namespace ui = qeLibrary::plat::ui;
using namespace qeLibrary;
using qeLibrary::gui::WxPresenter;
using qeBench::Settle;
using qeBench::StartWx;

constexpr int32_t kNets = 100000, kApplied = 10000, kKind = 0x7E2000;

// Each index divisible by ten gets the "$N" prefix, so 20 gives "$N20" and 21 gives "NET21". That
// makes 10,000 of the 100,000 names contain a '$', which BareScreen::Fill sorts apart from the
// others.
std::string NetName(int32_t i) { return i % 10 == 0 ? "$N" + std::to_string(i) : "NET" + std::to_string(i); }

// --- The page through the presenter ------------------------------------------

struct PageScreen {
  // Hands the dialog its active view. The pointer is null until the PageScreen constructor sets
  // it, which it does before making the dialog.
  struct Frame : qeQuietViewFrame {
    qePCBView* active = nullptr;
    qePCBView* GetActiveDesignView() const override { return active; }
  };
  // Everything up to the first painted grid happens here, so a benchmark that constructs a
  // PageScreen before its loop times only the work on a page that is already showing.
  PageScreen() {
    ui::ResetKit();
    plat::SetUiThread();
    ui::SetLogSink([](const std::string&) {});
    presenter = std::make_unique<WxPresenter>();
    qeBench::LoadSyntheticBoard(view, frame, kKind, 200);
    for (int32_t i = 0; i < kNets; ++i) {
      auto* net = new qeCadNet();
      net->SetNetName(NetName(i).c_str());
      nets.AddNet(net);
    }
    // The board's own net manager is kept so that the destructor can put it back. `nets` is
    // declared after `view` and so is destroyed before it; without the swap back, the board would
    // be left pointing at a dead manager.
    saved = view.GetBoardPtr()->GetNetManager();
    view.GetBoardPtr()->SetNetManager(&nets);
    frame.active = &view;
    dialog = std::make_unique<qeDisplayControlDlg>(&frame);
    dialog->Create();
    dialog->Window()->SetRect({0, 0, 900, 800});
    dialog->Attach(&view.GetDisplay());
    dialog->SelectPage(qeDisplayControlDlg::kColorPage);
    dialog->Window()->Show(true);
    presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dialog->Window()->Handle())); });
    Show();
  }
  // The dialog goes first, while the view, the frame and the nets it was given still exist. The
  // presenter then gets one more sync after the dialog has gone, before it is destroyed itself.
  ~PageScreen() {
    dialog.reset();
    view.GetBoardPtr()->SetNetManager(saved);
    presenter->Sync();
    presenter.reset();
    ui::ResetKit();
    Settle();
  }
  qeDisplayControlColorDlg& Page() { return dialog->GetColorPage(); }
  void Show() { qeBench::ShowGrid(*presenter, Page().GetNetGrid()->Handle()); }
  std::unique_ptr<WxPresenter> presenter;
  Frame frame;
  qePCBView view;
  qeMgrNet nets;
  qeMgrNet* saved = nullptr;
  std::unique_ptr<qeDisplayControlDlg> dialog;
};

// --- The bare wxGrid: names and a colour per row -------------------------------

class BareTable : public wxGridTableBase {
 public:
  int GetNumberRows() override { return static_cast<int>(names.size()); }
  int GetNumberCols() override { return 2; }
  wxString GetValue(int r, int c) override { return c == 0 ? names[static_cast<size_t>(r)] : letters[static_cast<size_t>(r)]; }
  void SetValue(int, int, const wxString&) override {}
  // Colours only column 1; null for column 0 leaves the grid's default look. The grid takes over
  // the reference to the new attribute, so it is not released here. The colour is unpacked as
  // 0xRRGGBB: 0x102030 becomes red 16, green 32, blue 48.
  wxGridCellAttr* GetAttr(int r, int c, wxGridCellAttr::wxAttrKind) override {
    if (c != 1) return nullptr;
    auto* attr = new wxGridCellAttr;
    const uint32_t rgb = colours[static_cast<size_t>(r)];
    attr->SetBackgroundColour(wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    return attr;
  }
  // The three vectors run in parallel, one entry per row. The row count comes from `names` alone,
  // so the other two must be at least as long.
  std::vector<wxString> names, letters;
  std::vector<uint32_t> colours;
};

struct BareScreen : qeBench::BareGridFrame {
  BareScreen() : BareGridFrame(900, 800) {}
  // Builds a whole new table on each call, sorting included, so the timed fill covers making the
  // names as well as showing them.
  void Fill() {
    auto* table = new BareTable;
    std::vector<std::pair<std::string, int32_t>> sorted;
    for (int32_t i = 0; i < kNets; ++i) {
      const std::string name = NetName(i);
      // The key decides the order, while the index recovers the real name afterwards. "$N20" sorts
      // as "ZZZ$N20", behind all the "NET" names; comparison is by character, so "NET11" comes
      // before "NET2".
      sorted.emplace_back(name.find('$') != std::string::npos ? "ZZZ" + name : name, i);
    }
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [key, i] : sorted) table->names.push_back(wxString::FromUTF8(NetName(i).c_str()));
    table->letters.assign(table->names.size(), wxString());
    table->colours.assign(table->names.size(), 0xFFFFFF);
    // Passing true gives the table to the grid, which deletes it when the next Fill replaces it. A
    // pointer from Table() must therefore not be kept across a Fill.
    grid->SetTable(table, true);
    grid->SetColSize(0, 168);
    grid->SetColSize(1, 40);
  }
  // The cast holds only once Fill has installed a BareTable.
  BareTable* Table() { return static_cast<BareTable*>(grid->GetTable()); }
};

void BM_ColourPageNetFill100k(benchmark::State& state) {
  NEED_X(state);
  PageScreen p;
  for (auto _ : state) {
    p.Page().FillNetGrid();
    p.Show();
  }
  state.counters["rows"] = static_cast<double>(p.Page().GetNetGrid()->DisplayRows().size());
}
BENCHMARK(BM_ColourPageNetFill100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model's part alone: the rows made and published, nothing drawn.
void BM_ColourPageNetFill100kUnshown(benchmark::State& state) {
  NEED_X(state);
  PageScreen p;
  for (auto _ : state) p.Page().FillNetGrid();
}
BENCHMARK(BM_ColourPageNetFill100kUnshown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridColourNetFill100k(benchmark::State& state) {
  NEED_X(state);
  BareScreen b;
  for (auto _ : state) {
    b.Fill();
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridColourNetFill100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourPageApplyTo10kNetRows(benchmark::State& state) {
  NEED_X(state);
  PageScreen p;
  qeCBCGPGridCtrl& grid = *p.Page().GetNetGrid();
  grid.SetCurrent(grid.DisplayRows()[0], 1);
  // The last row is kApplied - 1 = 9999, counted from 0, which makes 10,000 rows.
  grid.AddSelectionRange({0, 0, grid.ColumnCount() - 1, kApplied - 1});
  int32_t swatch = 0;
  for (auto _ : state) {
    // The index runs from 0 to 31 and wraps, so it differs from the round before.
    p.Page().SetCurrentColor(qeDisplayControlColorDlg::Palette()[static_cast<size_t>(swatch++ % 32)]);
    p.Show();
  }
  state.counters["rows"] = kApplied;
}
BENCHMARK(BM_ColourPageApplyTo10kNetRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareWxGridColour10kRows(benchmark::State& state) {
  NEED_X(state);
  BareScreen b;
  b.Fill();
  b.Show();
  uint32_t colour = 0x102030;
  for (auto _ : state) {
    // Flips red and blue and leaves green alone: 0x102030 becomes 0xEF20CF, then returns. Each
    // round thus has a real change to paint.
    colour ^= 0xFF00FF;
    BareTable* t = b.Table();
    for (int32_t r = 0; r < kApplied; ++r) {
      // Written straight into the table without a call to the grid, which reads the new values
      // through GetValue and GetAttr when it paints.
      t->colours[static_cast<size_t>(r)] = colour;
      t->letters[static_cast<size_t>(r)] = "C";
    }
    b.Show();
  }
}
BENCHMARK(BM_BareWxGridColour10kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
