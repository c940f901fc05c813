// The browser pages' tests: a board view and a schematic view on one
// recording frame, the list pages bound to a host that answers with the
// active view, and small builders for components, nets and sheets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeSyntheticBoard.h"
#include "platform/ui/ui_fixture.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "view/view_fixture.h"

namespace qeTest {

using namespace qeLibrary;

class BrowserFrame : public RecordingFrame {
 public:
  uint32_t GetCrossProbeOptions() const override { return 0x02; }
  void GetOpenDesignViews(qeContainerLinear<qePCBView*>& out) const override {
    for (qePCBView* v : views) out.AddTail(v);
  }
  bool IsActiveDesignView(const qePCBView& v) const override { return &v == view; }
  void RefreshNetLength() override { Record("net length"); }
  std::vector<qePCBView*> views;
};

class BrowserHost : public qeBrowserHost {
 public:
  explicit BrowserHost(BrowserFrame& frame) : m_frame(frame) {}
  qePCBView* GetBrowserView() override { return m_frame.view; }
  int32_t CountOpenViews() override { return static_cast<int32_t>(m_frame.views.size()); }
  int GetReportFitSelected() const override { return fit; }
  void SetReportFitSelected(int on) override { fit = on; }
  void UpdateDisplayPanes(uint32_t bits) override { m_frame.Record("display panes " + std::to_string(bits)); }
  void ShowSavedFile(const std::string& text, const std::string& path) override { saved.push_back(text + path); }
  const qeEnvironmentINI* GetStrokeSettings() override { return &m_frame.Settings(); }
  int fit = 1;
  std::vector<std::string> saved;

 private:
  BrowserFrame& m_frame;
};

// A component on the board: its designator, side, placement and the nets
// of its pins.
inline qeInstComp* AddComponent(qeLibBoard& board, const char* refDes, bool bottom = false, bool placed = true,
                                std::vector<const char*> pinNets = {"", ""}) {
  auto* comp = new qeInstComp();
  comp->SetRefDes(refDes);
  comp->SetMirror(bottom);
  comp->SetPlaced(placed);
  for (const char* net : pinNets) {
    auto* pin = new qeInstPin();
    pin->SetNetName(net);
    comp->AddPin(pin);
  }
  board.AddChild(comp);
  return comp;
}

inline qeCadNet* AddNet(qeLibBoard& board, const char* name) {
  auto* net = new qeCadNet();
  net->SetNetName(name);
  board.GetNetManager()->AddNet(net);
  return net;
}

constexpr int32_t kBrowserBoardKind = 0x7D0000;

// Registers a reader whose board is the synthetic board of one grid cell
// (its layers) plus what `build` adds.
inline void RegisterBrowserBoard(std::function<void(qeLibBoard&)> build) {
  struct Reader : qePcbParser {
    Reader(int32_t kind, const qeFile& file, std::function<void(qeLibBoard&)> b)
        : qePcbParser(kind, file), build(std::move(b)) {}
    void Parse(qeLibBoard* board) override {
      qeFillSyntheticBoard(*board, 13);
      if (build) build(*board);
    }
    bool Bind() override { return true; }
    std::function<void(qeLibBoard&)> build;
  };
  qeRegisterDesignReader(kBrowserBoardKind,
                         [build](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
                           return std::make_unique<Reader>(kBrowserBoardKind, *input.file, build);
                         });
}

class BrowserTest : public plat::ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    host = std::make_unique<BrowserHost>(frame);
    parent = std::make_unique<plat::ui::Widget>("Pane", nullptr);
    parent->SetRect({0, 0, 400, 600});
    right.SetHost(host.get());
    ASSERT_TRUE(right.CreateAsChild(parent.get()));
    right.OnSize(400, 600);
  }
  void TearDown() override {
    right.EndDialog(0);
    parent.reset();
    frame.view = nullptr;
    frame.views.clear();
    UiTest::TearDown();
  }
  // Loads a board view built by `build` and makes it the active view.
  qePCBView& LoadBoard(std::function<void(qeLibBoard&)> build) {
    RegisterBrowserBoard(std::move(build));
    auto view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->UseFixedText(true);
    view->OnSize(400, 300);
    view->SetInput("browser.brd", kBrowserBoardKind);
    EXPECT_EQ(view->RunLoader(false), 1u);
    views.push_back(std::move(view));
    frame.views.push_back(views.back().get());
    frame.view = views.back().get();
    return *views.back();
  }
  // A schematic view of `sheets` sheets showing `schematic` (sheet 1).
  qePCBView& AddSchematic(qeSchematic* schematic, int32_t sheets) {
    auto view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->OnSize(400, 300);
    view->m_schematic = schematic;
    view->GetDisplay().SetSheetCount(sheets);
    view->GetDisplay().SetActiveSheet(1);
    views.push_back(std::move(view));
    frame.views.push_back(views.back().get());
    frame.view = views.back().get();
    return *views.back();
  }
  qeBrowserRightTabDlg& Parts() { return right.GetPage(0); }
  qeBrowserRightTabDlg& Nets() { return right.GetPage(1); }
  // The texts of one column, row by row as shown.
  static std::vector<std::string> Column(const qeBrowserRightTabDlg& page, int32_t col) {
    std::vector<std::string> out;
    for (int32_t row : page.GetGrid()->DisplayRows()) {
      const plat::ui::GridCell* cell = page.GetGrid()->Cell(row, col);
      out.push_back(cell ? cell->Display() : std::string());
    }
    return out;
  }
  static std::vector<std::string> Titles(const qeBrowserRightTabDlg& page) {
    std::vector<std::string> out;
    for (int32_t c = 0; c < page.GetGrid()->ColumnCount(); ++c) out.push_back(page.GetGrid()->ColumnTitle(c));
    return out;
  }
  // The display row whose first cell reads `name` (-1: none).
  static int32_t RowOf(const qeBrowserRightTabDlg& page, const std::string& name) {
    const auto& rows = page.GetGrid()->DisplayRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (page.GetGrid()->Cell(rows[i], 0)->text == name) return static_cast<int32_t>(i);
    return -1;
  }
  // Selects display rows as the user's click or Ctrl-click would.
  static void SelectRows(qeBrowserRightTabDlg& page, std::vector<int32_t> indices) {
    qeCBCGPGridCtrl* grid = page.GetGrid();
    grid->ClearSelection();
    for (int32_t i : indices) {
      grid->SetCurrent(grid->DisplayRows()[static_cast<size_t>(i)], 0);
      grid->AddSelectionRange({0, i, grid->ColumnCount() - 1, i});
    }
  }

  BrowserFrame frame;
  std::unique_ptr<BrowserHost> host;
  std::unique_ptr<plat::ui::Widget> parent;
  qeBrowserRightDlg right;
  std::vector<std::unique_ptr<qePCBView>> views;
};

}  // namespace qeTest
