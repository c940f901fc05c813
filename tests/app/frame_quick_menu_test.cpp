// The quick menu on a real frame with a board open: the Quick button shows
// the strip, its Layer icon lists the board's layers, a ribbon layer-set
// entry applies the view's set, and a layer switched off on the page is
// off in the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

class FrameQuickMenuTest : public qeTest::FrameWithViewsTest {
 protected:
  // The program's own parts, as the running program has them.
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    frame_->SetParts(nullptr);
    qeTest::FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  std::unique_ptr<qeProgramFrameParts> parts_;
  qeQuickMenuDock* Strip() { return dynamic_cast<qeQuickMenuDock*>(frame_->GetQuickMenuPane()); }
  qeQuickMenuItemsDock* Pages() { return dynamic_cast<qeQuickMenuItemsDock*>(frame_->GetQuickItemsPane()); }
};

TEST_F(FrameQuickMenuTest, TheLayerIconListsTheBoardAndSetsApplyFromTheRibbon) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(Strip(), nullptr);
  ASSERT_NE(Pages(), nullptr);
  // The Quick button shows and hides the strip.
  const bool before = Strip()->Visible();
  ASSERT_TRUE(app_.Execute(CMainFrame::ID_WIN_QUICKMENU));
  EXPECT_NE(Strip()->Visible(), before);
  if (!Strip()->Visible()) {
    ASSERT_TRUE(app_.Execute(CMainFrame::ID_WIN_QUICKMENU));
  }
  // The Layer icon (fourth from the top) opens the page on the board.
  Strip()->GetStrip().GetPicture()->Click(30, 200);
  ASSERT_TRUE(Pages()->IsPageShown(3));
  EXPECT_TRUE(Pages()->Visible());
  EXPECT_EQ(Strip()->Prop("page"), "3");
  qeQDisplayControlLayerDlg& page = Pages()->GetLayerHost()->GetPage();
  EXPECT_EQ(page.GetDisplay(), &view->GetDisplay());
  const int32_t conductors = view->GetBoardPtr()->GetConductorLayerCount();
  int32_t physical = 0;
  for (int32_t row : page.GetGrid()->DisplayRows())
    physical += page.GetGrid()->ParentOf(row) == page.GetPhysicalGroup() ? 1 : 0;
  EXPECT_EQ(physical, conductors);
  // Nothing hides every layer in the view.
  page.OnBtnNothing();
  EXPECT_FALSE(view->GetDisplay().IsLayerVisible(1));
  page.OnBtnAnything();
  EXPECT_TRUE(view->GetDisplay().IsLayerVisible(1));

  // A saved set reaches the ribbon's palettes, and its entry applies it.
  view->GetDisplay().SetLayerVisible(1, false);
  page.ItemAs<plat::ui::ComboBox>(qeQDisplayControlLayerDlg::IDC_SET_BOX)->SetValue("Hidden1");
  page.OnBtnSaveLayerSet();
  ASSERT_NE(view->GetLayerSet("Hidden1"), nullptr);
  view->GetDisplay().SetLayerVisible(1, true);
  frame_->ApplyQuickLayerSet("Hidden1");
  EXPECT_FALSE(view->GetDisplay().IsLayerVisible(1));
  EXPECT_TRUE(view->GetLayerSet("Last View")->IsLayerVisible(1));

  // The top icon collapses the page pane.
  Strip()->GetStrip().GetPicture()->Click(30, 10);
  EXPECT_TRUE(Pages()->IsPageShown(2));
  EXPECT_FALSE(Pages()->Visible());
}

// "Vertical View" on two documents: the button of the layer page and of
// both browser list pages shows the side-by-side icon, and the tabbed one
// once the documents share one tab row again.
TEST_F(FrameQuickMenuTest, ThePagesTabViewButtonsFollowTheArrangement) {
  ASSERT_NE(OpenBoard(), nullptr);
  ASSERT_NE(OpenSchematic(), nullptr);
  parts_->RefreshBrowserPages();
  ASSERT_NE(Pages()->GetBrowser(), nullptr);
  ASSERT_NE(Pages()->GetLayerHost(), nullptr);
  auto icons = [this] {
    std::vector<std::string> out;
    out.push_back(Pages()->GetLayerHost()->GetPage().Item(qeQDisplayControlLayerDlg::IDC_VERTICAL)->Prop("image"));
    for (int page : {0, 1})
      out.push_back(
          Pages()->GetBrowser()->GetRightDlg().GetPage(page).Item(qeBrowserRightTabDlg::IDC_TABVIEW)->Prop("image"));
    return out;
  };
  ASSERT_TRUE(app_.Execute(CMainFrame::ID_WIN_TABVIEW));
  ASSERT_EQ(frame_->Client()->GroupCount(), 2);
  EXPECT_EQ(icons(), std::vector<std::string>(3, "425"));
  ASSERT_TRUE(app_.Execute(CMainFrame::ID_WIN_TABVIEW));
  ASSERT_EQ(frame_->Client()->GroupCount(), 1);
  EXPECT_EQ(icons(), std::vector<std::string>(3, "424"));
}

}  // namespace
