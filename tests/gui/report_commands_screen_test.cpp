// The report and dialog commands on the screen with a board open: Display
// opens its dialog centred on the main window at 800 x 800, and Net Length
// shows the output pane on its "Net Length" tab. Pictures go into the build
// folder for a person to look at.
#include <wx/notebook.h>

#include "app/CMainFrame.h"
#include "frame_on_screen.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/dialog.h"
#include "ui/qeNetLength.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

class ReportCommandsOnScreen : public FrameOnScreen {
 protected:
  ReportCommandsOnScreen() : FrameOnScreen("report_commands") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    view = ShowBoard();
    ASSERT_NE(view, nullptr);
  }

  qePCBView* view = nullptr;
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
  EXPECT_EQ(tabs->GetPageCount(), 2u);  // the tabs not yet opened are not listed
  wxWindow* page = presenter->WindowOf(bar->GetPage(COutputBar::TAB_NETLENGTH)->Window()->Handle());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShownOnScreen());
  EXPECT_FALSE(presenter->WindowOf(bar->GetTranscript()->Window()->Handle())->IsShownOnScreen());
  wxImage shot = presenter->Capture(top);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_net_length_tab.png").string(), wxBITMAP_TYPE_PNG);
}

// Only the tabs the program opened are listed, and a tab picked on the
// screen is the program's tab of that name although hidden tabs lie
// between.
TEST_F(ReportCommandsOnScreen, TheOutputPaneListsOnlyItsOpenedTabs) {
  COutputBar* bar = frame->GetOutputBar();
  bar->Show(true);
  bar->ShowPage(COutputBar::TAB_PARTLIST);
  wxNotebook* tabs = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    for (plat::ui::Widget* c : bar->Children())
      if (auto* nb = dynamic_cast<wxNotebook*>(presenter->WindowOf(c->Handle()))) tabs = nb;
    return tabs != nullptr && tabs->IsShownOnScreen();
  }));
  ASSERT_EQ(tabs->GetPageCount(), 2u);
  EXPECT_EQ(tabs->GetPageText(0), "Transcript");
  EXPECT_EQ(tabs->GetPageText(1), "Part List");
  EXPECT_EQ(tabs->GetSelection(), 1);
  tabs->SetSelection(0);
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_TRANSCRIPT);
  tabs->SetSelection(1);
  EXPECT_EQ(bar->ActiveTab(), COutputBar::TAB_PARTLIST);
  presenter->Sync();
  EXPECT_TRUE(presenter->WindowOf(bar->GetPage(COutputBar::TAB_PARTLIST)->Window()->Handle())->IsShownOnScreen());
  // A tab opened later takes its place in the program's order.
  bar->ShowPage(COutputBar::TAB_NETLENGTH);
  presenter->Sync();
  ASSERT_EQ(tabs->GetPageCount(), 3u);
  EXPECT_EQ(tabs->GetPageText(1), "Net Length");
  EXPECT_EQ(tabs->GetPageText(2), "Part List");
  EXPECT_EQ(tabs->GetSelection(), 1);
}

}  // namespace
}  // namespace qeLibrary::gui
