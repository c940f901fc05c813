// The report and dialog commands on the screen with a board open: Display
// opens its dialog centred on the main window at 800 x 800, and Net Length
// shows the output pane on its "Net Length" tab. Pictures go into the build
// folder for a person to look at.
#include <wx/notebook.h>

#include <filesystem>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/dialog.h"
#include "ui/qeNetLength.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

namespace qeLibrary::gui {
namespace {

class ReportCommandsOnScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("report_commands");
    app.SetProgramPath((tmp / "bin" / "norvane").c_str());
    app.SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(app);
    shell->CreateDocumentTemplate();
    app.SetShell(shell.get());
    frame = std::make_unique<CMainFrame>();
    app.SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->CreateToolDialogs();
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    frame->SetToolMode(CMainFrame::TOOL_SELECT);
    frame->Settings().m_tipAtStartup = true;  // no tip window over the pictures
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_FALSE(frame->ChildFrames().empty());
    view = dynamic_cast<qePCBView*>(frame->ChildFrames().back()->GetView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetBoardPtr(), nullptr);
    ASSERT_TRUE(presenter->ProcessUntil([&] {
      top = presenter->WindowOf(frame->Handle());
      return WxPresenter::OnScreen(top);
    }));
    wxWindow* surface = presenter->WindowOf(view->Handle());
    ASSERT_NE(surface, nullptr);
    if (view->GetClientWidth() == 0) view->OnSize(surface->GetClientSize().x, surface->GetClientSize().y);
    view->ZoomAll(false);
    view->Redraw();
    view->Paint();
  }
  void TearDown() override {
    frame.reset();
    app.SetShell(nullptr);
    app.SetMainFrame(nullptr);
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }
  void Settle() {
    int rounds = 0;
    presenter->ProcessUntil([&] { return ++rounds > 20; });
  }

  std::filesystem::path tmp;
  CEditorApp app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  qePCBView* view = nullptr;
  wxWindow* top = nullptr;
};

TEST_F(ReportCommandsOnScreen, DisplayOpensItsDialogCentredOnTheMainWindow) {
  ASSERT_TRUE(app.Execute(1242));
  plat::ui::Dialog* display = frame->GetToolDialog(344);
  ASSERT_NE(display, nullptr);
  wxWindow* window = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    window = presenter->WindowOf(display->Window()->Handle());
    return WxPresenter::OnScreen(window);
  }));
  Settle();
  const wxRect shown = WxPresenter::ScreenRect(window), main = WxPresenter::ScreenRect(top);
  // The window manager may add a frame around the dialog: its outer box
  // holds the 800 x 800 client and is centred on the main window.
  EXPECT_GE(shown.width, 800);
  EXPECT_GE(shown.height, 800);
  EXPECT_NEAR(shown.x + shown.width / 2, main.x + main.width / 2, 20);
  EXPECT_NEAR(shown.y + shown.height / 2, main.y + main.height / 2, 40);
  wxImage frameShot = presenter->Capture(top);
  wxImage dialogShot = presenter->Capture(window);
  ASSERT_TRUE(frameShot.IsOk());
  ASSERT_TRUE(dialogShot.IsOk());
  frameShot.SaveFile((BuildFolder() / "gui_display_control_frame.png").string(), wxBITMAP_TYPE_PNG);
  dialogShot.SaveFile((BuildFolder() / "gui_display_control.png").string(), wxBITMAP_TYPE_PNG);
}

TEST_F(ReportCommandsOnScreen, NetLengthShowsTheOutputPanesTab) {
  // Every segment selected, measured by segment.
  qeLibBoard& board = *view->GetBoardPtr();
  const qeContainerVector<qeCadPcb*>& all = board.GetChildren();
  for (int32_t i = 0; i < all.GetCount(); ++i)
    if (all.GetAt(i) != nullptr && all.GetAt(i)->GetTypeCode() == QE_TYPE_NETSEG)
      board.GetSelectionManager().SetObjectMode(all.GetAt(i), true, 1);
  ASSERT_TRUE(app.Execute(1611));
  COutputBar* bar = frame->GetOutputBar();
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_NETLENGTH);
  wxWindow* pane = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    pane = presenter->WindowOf(bar->Handle());
    return pane != nullptr && pane->IsShownOnScreen();
  }));
  Settle();
  // The pane's tab row shows with the net-length tab chosen, over its page.
  wxNotebook* tabs = nullptr;
  for (plat::ui::Widget* c : bar->Children())
    if (auto* nb = dynamic_cast<wxNotebook*>(presenter->WindowOf(c->Handle()))) tabs = nb;
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->IsShownOnScreen());
  EXPECT_GT(tabs->GetSize().y, COutputBar::TAB_ROW);
  EXPECT_EQ(tabs->GetSelection(), COutputBar::TAB_NETLENGTH);
  EXPECT_EQ(tabs->GetPageText(COutputBar::TAB_NETLENGTH), "Net Length");
  wxWindow* page = presenter->WindowOf(bar->GetPage(COutputBar::TAB_NETLENGTH)->Window()->Handle());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShownOnScreen());
  EXPECT_FALSE(presenter->WindowOf(bar->GetTranscript()->Window()->Handle())->IsShownOnScreen());
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_net_length_tab.png").string(), wxBITMAP_TYPE_PNG);
}

}  // namespace
}  // namespace qeLibrary::gui
