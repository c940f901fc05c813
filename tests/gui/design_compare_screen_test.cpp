// The Compare Design dialog on the screen over the program's frame with two
// real boards open: the ribbon's Compare command opens it, the host and its
// page are readable, the grid on the screen pairs the boards' layers, and
// a real click on Cancel hides it.
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "frame_on_screen.h"
#include "gui_fixture.h"
#include "platform/ui/ribbon.h"
#include "ui/qeDesignCompareDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

// Drives the Compare command end to end on a real display. The fixture leaves two loaded boards in
// the frame, and the test body relies on that count. It then follows the dialog from the ribbon
// click to its window, compares the page's grid model with the wxGrid drawn for it, and closes the
// dialog through the pointer. Window changes arrive through the event loop, so the test polls with
// ProcessUntil for showing and hiding.
class DesignCompareScreen : public FrameOnScreen {
 protected:
  DesignCompareScreen() : FrameOnScreen("design_compare_screen") {}
  void SetUp() override {
    FrameOnScreen::SetUp();
    ASSERT_NE(ShowBoard(), nullptr);
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/app/data/three_nets.qea").c_str(), 0, "");
    // Loading must finish and the loader be joined before the child frames are counted; the
    // expected two are ShowBoard's board and this one.
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 2u);
  }
};

TEST_F(DesignCompareScreen, TheRibbonsCompareOpensTheDialogWithTheLayersPairedAndCancelHidesIt) {
  ui::Ribbon* ribbon = frame->GetRibbon();
  ASSERT_TRUE(ribbon);
  app.UpdatePass();
  ASSERT_TRUE(ribbon->Click(1135));
  qeDesignCompareDlg* dialog = frame->GetCompareDialog();
  ASSERT_TRUE(dialog);
  wxWindow* window = nullptr;
  ASSERT_TRUE(presenter->ProcessUntil([&] {
    // Looked up afresh on each pass; the last result stays in window for the capture below.
    window = presenter->WindowOf(dialog->Window()->Handle());
    return WxPresenter::OnScreen(window);
  }));
  qeDesignCompareSetupDlg& page = dialog->Page();
  ASSERT_EQ(page.Designs().size(), 2u);
  EXPECT_NE(page.ReferenceView(), page.ComparisonView());
  qeCBCGPGridCtrl& grid = *page.GetGrid();
  ASSERT_FALSE(grid.DisplayRows().empty());
  EXPECT_GT(page.GetCheckedCount(), 0);

  auto* box = presenter->WindowOf(grid.Handle());
  ASSERT_TRUE(box);
  wxGrid* g = nullptr;
  // The grid's handle maps to an enclosing window, so the wxGrid is searched for among its direct
  // children.
  for (wxWindow* c : box->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetNumberRows(), static_cast<int>(grid.DisplayRows().size()));
  EXPECT_EQ(g->GetColLabelValue(qeDesignCompareSetupDlg::kColComparison), "Comparison");
  // DisplayRows lists model rows in shown order, so screen row 0 is matched with its front entry,
  // not with model row 0.
  EXPECT_EQ(g->GetCellValue(0, qeDesignCompareSetupDlg::kColReference),
            grid.Cell(grid.DisplayRows().front(), qeDesignCompareSetupDlg::kColReference)->Display());

  Settle();
  wxImage shot = presenter->Capture(window);
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_design_compare.png").string(), wxBITMAP_TYPE_PNG);
  ReadableOptions lines;
  lines.frames = {qeDesignCompareDlg::kTabId};
  ExpectReadable(*presenter, *dialog->Window(), lines);
  ReadableOptions pageLines;
  pageLines.frames = {qeDesignCompareSetupDlg::kDesignLineId, qeDesignCompareSetupDlg::kLayersLineId,
                      qeDesignCompareSetupDlg::kOptionsLineId};
  ExpectReadable(*presenter, *page.Window(), pageLines);

  // A real click on Cancel hides the dialog.
  wxWindow* cancel = presenter->WindowOf(dialog->Item(qeDesignCompareDlg::kCancelId)->Handle());
  ASSERT_TRUE(cancel);
  wxUIActionSimulator sim;
  const wxRect r = WxPresenter::ScreenRect(cancel);
  // The simulator takes screen coordinates: an 80 by 24 button at (100, 200) is clicked at (140,
  // 212).
  sim.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !dialog->Window()->Visible(); }));
}

}  // namespace
}  // namespace qeLibrary::gui
