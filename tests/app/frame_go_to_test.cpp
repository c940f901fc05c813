// The frame's Go To pickers, drafting-layer picker and Gerber import target
// on a real frame with the committed board or the two-sheet schematic
// open: Go To binds and shows the picker that fits the view, a display
// change refills a shown one, a closing view is let go of, and "Add
// Existing" finds the open Gerber document among the application's views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "frame_fixture.h"
#include "platform/ui/dialog.h"
#include "render/qeDisplayDB.h"
#include "ui/qeSetActiveLayerDlg.h"
#include "ui/qeSetActiveSheetDlg.h"
#include "ui/qeSetDraftingLayerDlg.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

class FrameGoToTest : public qeTest::FrameWithViewsTest {
 protected:
  qeSetActiveLayerDlg* LayerPicker() {
    return dynamic_cast<qeSetActiveLayerDlg*>(frame_->GetToolDialog(qeSetActiveLayerDlg::IDD));
  }
  qeSetActiveSheetDlg* SheetPicker() {
    return dynamic_cast<qeSetActiveSheetDlg*>(frame_->GetToolDialog(qeSetActiveSheetDlg::IDD));
  }
  static std::vector<bool> ActiveChecks(const qeCBCGPGridCtrl& grid) {
    std::vector<bool> out;
    for (int32_t row : grid.DisplayRows()) out.push_back(grid.Cell(row, qeSetActiveLayerDlg::COL_ACTIVE)->check);
    return out;
  }
};

TEST_F(FrameGoToTest, GoToOnABoardShowsTheBoundLayerPickerWhichFollowsTheViewAndLetsItGo) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  qeSetActiveLayerDlg* picker = LayerPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_FALSE(picker->Window()->Visible());
  view->GetDisplay().SetActiveLayer(1);
  ASSERT_TRUE(app_.Execute(1497));
  ASSERT_TRUE(picker->Window()->Visible());
  EXPECT_EQ(picker->GetDisplay(), &view->GetDisplay());
  EXPECT_EQ(picker->GetView(), view);
  const plat::WindowRect r = picker->Window()->Rect();
  EXPECT_EQ(r.right - r.left, CMainFrame::kLayerPickerSize);
  EXPECT_EQ(r.bottom - r.top, CMainFrame::kLayerPickerSize);
  qeCBCGPGridCtrl& grid = *picker->GetGrid();
  ASSERT_EQ(grid.DisplayRows().size(), 4u);
  EXPECT_EQ(ActiveChecks(grid), (std::vector<bool>{true, false, false, false}));
  // A second Go To keeps the picker and gives it the focus.
  ASSERT_TRUE(app_.Execute(1497));
  EXPECT_TRUE(picker->Window()->Visible());
  EXPECT_TRUE(grid.HasFocus());
  // The frame's refill of the picker follows the view's active layer.
  view->GetDisplay().SetActiveLayer(4094);
  frame_->UpdateDisplayPanes(0x10);
  EXPECT_EQ(ActiveChecks(*picker->GetGrid()), (std::vector<bool>{false, false, false, true}));
  // A closing view takes the picker's binding with it.
  frame_->OnDesignViewDestroyed(*view);
  EXPECT_FALSE(picker->Window()->Visible());
  EXPECT_EQ(picker->GetDisplay(), nullptr);
  EXPECT_TRUE(picker->GetGrid()->DisplayRows().empty());
}

TEST_F(FrameGoToTest, GoToOnASchematicShowsTheSheetPicker) {
  qePCBView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  frame_->OnGoTo();
  qeSetActiveSheetDlg* picker = SheetPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->Window()->Visible());
  EXPECT_FALSE(LayerPicker()->Window()->Visible());
  const plat::WindowRect r = picker->Window()->Rect();
  EXPECT_EQ(r.right - r.left, CMainFrame::kSheetPickerWidth);
  EXPECT_EQ(picker->GetGrid()->DisplayRows().size(), 2u);
  EXPECT_EQ(picker->GetView(), view);
}

TEST_F(FrameGoToTest, TheDraftingCommandRunsThePickerAndTheGerberTargetTakesTheOnlyGerberView) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeSetDraftingLayerDlg::IDD, [](plat::ui::ModalSession& s) {
    auto& dialog = *static_cast<qeSetDraftingLayerDlg*>(s.dialog);
    qeCBCGPGridCtrl& grid = *dialog.GetGrid();
    EXPECT_GE(grid.DisplayRows().size(), 4u);
    grid.SetCurrent(grid.DisplayRows()[1], qeSetDraftingLayerDlg::COL_NAME);
    dialog.OnGridKeyUp(0x22);  // Page Down chooses the current row
    dialog.OnOK();
    return true;
  });
  frame_->OnBtnSetDraftingLayer();
  EXPECT_EQ(view->GetDisplay().GetDraftingLayer(), 2u);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_DIMENSION);

  // Not a Gerber document: nothing to import into, nothing asked.
  EXPECT_EQ(frame_->RunImportGerberTarget(), nullptr);
  view->SetDesignKind(QE_KIND_GERBER);
  EXPECT_EQ(frame_->RunImportGerberTarget(), view);
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
}

}  // namespace
