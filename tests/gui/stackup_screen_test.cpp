// The stack-up dialog on the screen over the program's frame with a real
// board open: readable, the board's conductor layers as rows, the
// thickness total in the header, and a real click on a row's Enable box
// switching the layer off in the view.
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class StackupScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("stackup_screen");
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    presenter->SetApplication(app.get());
    ASSERT_TRUE(shell->CreateDocumentTemplate());
    frame = std::make_unique<CMainFrame>();
    app->SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->Settings().m_tipAtStartup = true;  // no tip window over the board
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(frame->Handle())); }));
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 1u);
    view = dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    dialog.reset();
    frame.reset();
    presenter->Sync();
    app->SetMainFrame(nullptr);
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<qeStackUpDlg> dialog;
  qePCBView* view = nullptr;
};

TEST_F(StackupScreen, ShowsTheBoardsStackupReadablyAndARealClickSwitchesALayerOff) {
  dialog = std::make_unique<qeStackUpDlg>(frame.get(), frame.get());
  ASSERT_TRUE(dialog->Create());
  dialog->SetControlsFont(ui::Font{"Segoe UI", 12, false});
  ASSERT_TRUE(dialog->Open(frame->Rect()));
  wxWindow* top = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    top = presenter->WindowOf(dialog->Window()->Handle());
    return WxPresenter::OnScreen(top);
  }));
  qeCBCGPGridCtrl& grid = *dialog->GetGrid();
  ASSERT_EQ(grid.DisplayRows().size(), 4u);
  EXPECT_EQ(grid.ColumnTitle(qeStackUpDlg::kColThickness), "Thickness: 0.14mm");

  auto* box = presenter->WindowOf(grid.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetNumberRows(), 4);
  EXPECT_EQ(g->GetCellValue(1, qeStackUpDlg::kColLayer), "GND");
  EXPECT_EQ(g->GetCellValue(1, qeStackUpDlg::kColType), "Conductor");
  EXPECT_EQ(g->GetColLabelValue(qeStackUpDlg::kColThickness), "Thickness: 0.14mm");

  // A real click on GND's Enable box hides the layer in the view at once.
  const uint32_t gnd = static_cast<uint32_t>(qeStackupOf(*view)->GetStackLayer(1)->GetLayer());
  ASSERT_TRUE(view->GetDisplay().GetLayerVisible(gnd));
  wxUIActionSimulator sim;
  const wxRect cell = g->CellToRect(1, qeStackUpDlg::kColEnable);
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + cell.GetPosition() +
                wxPoint(cell.width / 2, cell.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !view->GetDisplay().GetLayerVisible(gnd); }));
  EXPECT_TRUE(qeStackupOf(*view)->IsLayerExcluded(gnd));

  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_stackup.png").string(), wxBITMAP_TYPE_PNG);
  ExpectReadable(*presenter, *dialog->Window());
}

}  // namespace
}  // namespace qeLibrary::gui
