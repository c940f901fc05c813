// The main frame's display-control dialog with the program's frame parts:
// Display Preferences opens the real dialog on the active board, a change
// of the display settings made elsewhere reaches it through the display
// panes' refresh, and the linked views follow the error markers.
#include <gtest/gtest.h>

#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "render/qeDisplayDB.h"
#include "ui/qeDisplayControlDlg.h"

namespace {

using namespace qeLibrary;
using V = qeDisplayControlVisibilityDlg;

class FrameDisplayControl : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  std::unique_ptr<qeProgramFrameParts> parts_;
};

TEST_F(FrameDisplayControl, PreferencesOpenTheDialogAndItFollowsTheViewsSettings) {
  qePCBView* view = OpenBoard();
  ASSERT_TRUE(view && view->GetBoardPtr());
  frame_->ShowDisplayControl(0);
  auto* dialog = dynamic_cast<qeDisplayControlDlg*>(frame_->GetToolDialog(qeDisplayControlDlg::kTemplateId));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->Window()->Visible());
  EXPECT_EQ(dialog->GetDisplay(), &view->GetDisplay());
  qeCBCGPGridCtrl& layers = *dialog->GetVisibilityPage().GetLayerGrid();
  ASSERT_FALSE(layers.DisplayRows().empty());
  const int32_t row = layers.DisplayRows()[0];
  const uint32_t id = static_cast<uint32_t>(std::stoul(layers.Cell(row, V::kLayerKey)->text));
  ASSERT_TRUE(layers.CheckItemAt(row, V::kLayerCheck)->GetValue());

  // The layer pane or a key-in hides the layer: the panes' refresh with
  // bit 0x01 shows it in the dialog.
  view->GetDisplay().SetLayerVisible(id, false);
  frame_->UpdateDisplayPanes(0x01);
  EXPECT_FALSE(layers.CheckItemAt(layers.DisplayRows()[0], V::kLayerCheck)->GetValue());

  // Grid (1182) opens it on the Grid page.
  frame_->ShowDisplayControl(2);
  EXPECT_EQ(dialog->GetActivePage(), 2);
}

TEST_F(FrameDisplayControl, ErrorMarkersReachTheComparedViewNotTheActiveOne) {
  qePCBView* first = OpenBoard();
  qePCBView* second = OpenBoard();
  ASSERT_TRUE(first && second && first != second);
  frame_->ActivateView(*second);
  frame_->SetCompareViews(first, second);
  const uint32_t all = static_cast<uint32_t>(-1);
  first->GetDisplay().SetAt(QE_OBJ_ERROR, all, true);
  second->GetDisplay().SetAt(QE_OBJ_ERROR, all, true);
  frame_->RedrawLinkedViews(false);
  EXPECT_FALSE(first->GetDisplay().Lookup(QE_OBJ_ERROR, all));
  EXPECT_TRUE(second->GetDisplay().Lookup(QE_OBJ_ERROR, all));
  // Without the compare dialog shown there is no compared view.
  EXPECT_EQ(frame_->GetComparedDesignView(*second), nullptr);
  frame_->GetToolDialog(456)->Window()->Show(true);
  EXPECT_EQ(frame_->GetComparedDesignView(*second), first);
}

}  // namespace
