// The browser page on the screen: a board opened in the application's
// frame lists its parts and nets in the quick-menu pane (colour cells on
// the Nets tab), a click on a row selects in the view; the net colour
// palette and the connected-net window read cleanly.
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/image.h>

#include <filesystem>
#include <memory>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeProgramFrameParts.h"
#include "expect_readable.h"
#include "gui_fixture.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeLibBoard.h"
#include "model/qeSchematic.h"
#include "ui/qeBrowseNetColorDlg.h"
#include "ui/qeConnectedNetDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "view/qePCBView.h"
#include "view/view_fixture.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// Puts the browser's grids in real windows and checks them against the kit's own data and the
// view. The fixture builds the application, its shell and the main frame, loads a board and keeps
// raw pointers to its view and quick-menu pane. Tests act on the kit widgets, then pump events
// through the presenter until the matching wx grid has caught up, since the two are separate
// objects. The connected-net test builds its own schematic and uses the loaded frame only as
// parent window and source of the font.
class BrowserScreen : public GuiTest {
 protected:
  // The order matters: the shell takes the application, the frame gets its parts before OnCreate,
  // and the document is opened only once the frame's window is on the screen.
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("browser_screen");
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    presenter->SetApplication(app.get());
    ASSERT_TRUE(shell->CreateDocumentTemplate());
    frame = std::make_unique<CMainFrame>();
    parts = std::make_unique<qeProgramFrameParts>(*frame);
    frame->SetParts(parts.get());
    app->SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->Settings().m_tipAtStartup = true;
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(frame->Handle())); }));
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    // The loader is waited for and joined before anything is read, so the child frame count and
    // the view belong to a finished load.
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 1u);
    view = frame->GetActiveDesignView();
    ASSERT_TRUE(view);
    dock = dynamic_cast<qeQuickMenuItemsDock*>(frame->GetQuickItemsPane());
    ASSERT_TRUE(dock);
  }
  // gtest runs this after a failed assertion in SetUp too; resetting an empty pointer does
  // nothing, and app is made before the first assertion there. The frame goes first because it was
  // given a raw pointer to parts; left to the members' own destruction, parts would go before
  // frame.
  void TearDown() override {
    frame.reset();
    presenter->Sync();
    app->SetMainFrame(nullptr);
    parts.reset();
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }
  wxImage Shot(ui::Widget& w, const std::string& name) {
    presenter->Sync();
    wxWindow* win = presenter->WindowOf(w.Handle());
    wxImage img = presenter->Capture(win);
    if (img.IsOk()) img.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
    return img;
  }
  // The wx grid that shows the kit grid.
  wxGrid* WxGridOf(ui::Widget& grid) {
    // The presenter's window may be the wx grid or a box around it, so the box's direct children
    // are searched too. Null means no grid yet, and the polling callers then keep waiting.
    wxWindow* box = presenter->WindowOf(grid.Handle());
    if (!box) return nullptr;
    if (auto* g = dynamic_cast<wxGrid*>(box)) return g;
    for (wxWindow* c : box->GetChildren())
      if (auto* g = dynamic_cast<wxGrid*>(c)) return g;
    return nullptr;
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<qeProgramFrameParts> parts;
  qePCBView* view = nullptr;
  qeQuickMenuItemsDock* dock = nullptr;
};

TEST_F(BrowserScreen, ALoadedBoardListsItsPartsAndNetsAndAClickSelects) {
  ASSERT_TRUE(dock->GetBrowser());
  EXPECT_TRUE(dock->Visible());
  qeBrowserRightDlg& right = dock->GetBrowser()->GetRightDlg();
  qeBrowserRightTabDlg& partsPage = right.GetPage(0);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(dock->Handle())); }));
  const size_t rows = partsPage.GetGrid()->DisplayRows().size();
  ASSERT_GT(rows, 0u);
  wxGrid* g = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    g = WxGridOf(*partsPage.GetGrid());
    return g && g->GetNumberRows() == static_cast<int>(rows);
  }));
  EXPECT_EQ(g->GetColLabelValue(0), "Ref.Des");
  // DisplayRows maps a place on the screen to a row of the data: wx row 0 is compared with data
  // row DisplayRows()[0], which need not be 0.
  EXPECT_EQ(g->GetCellValue(0, 0), partsPage.GetGrid()->Cell(partsPage.GetGrid()->DisplayRows()[0], 0)->text);
  wxImage shot = Shot(*dock, "gui_browser_parts.png");
  ASSERT_TRUE(shot.IsOk());
  ExpectReadable(*presenter, *partsPage.Window());
  ASSERT_TRUE(Shot(*frame, "gui_browser_frame.png").IsOk());

  // A click on the first row selects its component in the view.
  qeCBCGPGridCtrl* grid = partsPage.GetGrid();
  ui::InputEvent e;
  e.button = ui::InputEvent::Button::Left;
  e.x = 10;
  // Half a row below the header is the middle of the first row: a header of 20 and rows of 18 give
  // y = 29.
  e.y = grid->HeaderHeight() + grid->RowHeight() / 2;
  e.kind = ui::InputEvent::Kind::ButtonDown;
  grid->OnInput(e);
  e.kind = ui::InputEvent::Kind::ButtonUp;
  grid->OnInput(e);
  const auto* selected = view->GetBoardPtr()->GetSelectionManager().GetList(1);
  ASSERT_NE(selected, nullptr);
  ASSERT_EQ(selected->GetCount(), 1);
  EXPECT_EQ(selected->GetHead()->value, partsPage.RowObject(grid->DisplayRows()[0]));

  // The Nets tab with colour cells.
  qeBrowserRightTabDlg& netsPage = right.GetPage(1);
  qeColor colours[3];
  colours[0].SetValue(0x0000FF);
  colours[1].SetValue(0x00C000);
  colours[2].SetValue(0x400000);
  const auto& nets = view->GetBoardPtr()->GetNetManager()->GetNets();
  // At most three nets are coloured, fewer on a small board: with two nets only indexes 0 and 1
  // are used, so GetAt stays in range.
  for (int32_t i = 0; i < std::min<int32_t>(3, nets.GetCount()); ++i) {
    view->GetDisplay().SetNetColor(nets.GetAt(i)->GetNetName(), colours[i]);
    view->GetDisplay().SetNetState(nets.GetAt(i)->GetNetName(), 1);
  }
  right.ShowTab(1);
  netsPage.Refresh();
  ASSERT_GT(netsPage.GetGrid()->DisplayRows().size(), 0u);
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    wxGrid* n = WxGridOf(*netsPage.GetGrid());
    return n && n->GetNumberRows() == static_cast<int>(netsPage.GetGrid()->DisplayRows().size()) &&
           WxPresenter::OnScreen(n);
  }));
  wxGrid* netsGrid = WxGridOf(*netsPage.GetGrid());
  EXPECT_EQ(netsGrid->GetColLabelValue(4), "Color");
  // The rows are sized for the pane's small font: the text drawn in them
  // fits a row instead of being cut at the bottom.
  {
    wxClientDC dc(netsGrid->GetGridWindow());
    dc.SetFont(netsGrid->GetDefaultCellFont());
    // Two pixels of the row must stay free: with rows of 18, a font 16 high passes and one of 17
    // fails.
    EXPECT_LE(dc.GetCharHeight(), netsGrid->GetDefaultRowSize() - 2);
  }
  shot = Shot(*dock, "gui_browser_nets.png");
  ASSERT_TRUE(shot.IsOk());
  ExpectReadable(*presenter, *netsPage.Window());
}

TEST_F(BrowserScreen, TheNetColourPaletteAndTheConnectedNetWindowRead) {
  qeBrowseNetColorDlg colour(frame.get());
  ASSERT_TRUE(colour.Create());
  colour.PickColor(0x0000FF);
  colour.PickColor(0xC08000);
  colour.Window()->Show(true);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(colour.Window()->Handle())); }));
  ASSERT_TRUE(Shot(*colour.Window(), "gui_net_colour.png").IsOk());
  ReadableOptions swatches;
  ExpectReadable(*presenter, *colour.Window(), swatches);
  colour.Window()->Show(false);

  // The connected-net window listing a schematic's VCC over two sheets.
  qeTest::RecordingFrame sheetFrame;
  auto* schematic = new qeSchematic();
  for (int i = 0; i < 3; ++i) schematic->AddSheet(new qeSchSheet());
  qeSchNet* first = nullptr;
  // VCC goes on the first and third sheets while the one between stays empty, so the listing has
  // to reach past a sheet without the net.
  for (int sheet : {0, 2}) {
    auto* inst = new qeSchInst();
    inst->refDes = sheet == 0 ? "U1" : "U7";
    schematic->GetSheets().GetAt(sheet)->AddItem(inst);
    auto* group = new qeSchSameNet();
    group->name = "VCC";
    schematic->GetSheets().GetAt(sheet)->AddItem(group);
    for (int n = 0; n < 2; ++n) {
      auto* net = new qeSchNet();
      net->name = "VCC";
      for (int p = 0; p < 3; ++p) {
        auto* pin = new qeSchPin();
        // The numbers run on over both nets of an instance: n = 0 gives pins 1 to 3, n = 1 gives 4
        // to 6.
        pin->pinName = std::to_string(n * 3 + p + 1).c_str();
        inst->AddPin(pin);
        net->AddMember(pin);
      }
      group->AddNet(net);
      if (!first) first = net;
    }
    schematic->GetSheets().GetAt(sheet)->BuildTypedLists();
  }
  auto sheetView = std::make_unique<qePCBView>();
  sheetView->SetFrame(&sheetFrame);
  sheetView->m_schematic = schematic;
  sheetView->GetDisplay().SetSheetCount(3);
  sheetFrame.view = sheetView.get();
  qeConnectedNetDlg nets(frame.get());
  nets.SetFrame(&sheetFrame);
  ASSERT_TRUE(nets.Create());
  nets.SetControlsFont(frame->GetFrameFont());
  nets.Refresh(first);
  // Four is the number of nets built, two on each of two sheets; the twelve pins do not add rows.
  ASSERT_EQ(nets.GetGrid()->DisplayRows().size(), 4u);
  nets.Window()->Show(true);
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    wxGrid* g = WxGridOf(*nets.GetGrid());
    return g && g->GetNumberRows() == 4 && WxPresenter::OnScreen(g);
  }));
  ASSERT_TRUE(Shot(*nets.Window(), "gui_connected_nets.png").IsOk());
  ExpectReadable(*presenter, *nets.Window());
  nets.Window()->Show(false);
  // sheetView is destroyed before sheetFrame, being declared later, so the frame's raw pointer is
  // cleared while the view still exists.
  sheetFrame.view = nullptr;
}

}  // namespace
}  // namespace qeLibrary::gui
