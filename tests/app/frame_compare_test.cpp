// The frame's design compare on real loaded boards: the Compare command
// is on while a board view is open and shows the Compare Design dialog
// over every open board; Cancel and Esc hide it; a closing view hides it,
// leaves its lists, and drops the compare results when it was compared;
// the frame parts refill the layer grid after a layer was renamed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/controls.h"
#include "ui/qeDesignCompareDlg.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kCompare = 1135;

class CompareParts : public qeProgramFrameParts {
 public:
  using qeProgramFrameParts::qeProgramFrameParts;
  void ClearCompareResults() override { ++cleared; }
  void StartDesignCompare(const stDesignCompareSetup& setup) override { started.push_back(setup); }
  int cleared = 0;
  std::vector<stDesignCompareSetup> started;
};

class FrameCompareTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<CompareParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    frame_->SetParts(nullptr);
    parts_.reset();
    qeTest::FrameWithViewsTest::TearDown();
  }
  qeDesignCompareDlg& Dialog() { return *frame_->GetCompareDialog(); }
  bool Shown() { return Dialog().Window()->Visible(); }
  std::vector<qePCBView*> Designs() { return Dialog().Page().Designs(); }

  std::unique_ptr<CompareParts> parts_;
};

TEST_F(FrameCompareTest, CompareShowsTheDialogOverTheOpenBoardsAndCancelHidesIt) {
  ASSERT_NE(frame_->GetCompareDialog(), nullptr);
  EXPECT_FALSE(app_.Update(kCompare).enabled);
  qePCBView* first = OpenBoard();
  qePCBView* second = OpenBoard();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(app_.Update(kCompare).enabled);

  EXPECT_TRUE(app_.Execute(kCompare));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Designs(), (std::vector<qePCBView*>{first, second}));
  EXPECT_EQ(Dialog().Page().ReferenceView(), first);
  EXPECT_EQ(Dialog().Page().ComparisonView(), second);
  EXPECT_GT(Dialog().Page().GetCheckedCount(), 0);
  // Placed 680 x 650 from 340 left of and 300 above the frame's centre.
  const plat::WindowRect frame = frame_->Rect(), r = Dialog().Window()->Rect();
  EXPECT_EQ(r.left, (frame.left + frame.right) / 2 - 340);
  EXPECT_EQ(r.top, (frame.top + frame.bottom) / 2 - 300);
  EXPECT_EQ(r.right - r.left, 680);
  EXPECT_EQ(r.bottom - r.top, 650);

  Dialog().ItemAs<plat::ui::Button>(qeDesignCompareDlg::kCancelId)->Click();
  EXPECT_FALSE(Shown());
  // The key-in's "vkh" runs the command the same way.
  frame_->RunFrameCommand(kCompare);
  EXPECT_TRUE(Shown());
  plat::ui::InputEvent esc;
  esc.kind = plat::ui::InputEvent::Kind::KeyDown;
  esc.key = plat::ui::kKeyEscape;
  plat::ui::DeliverInput(Dialog().Page().GetGrid()->Handle(), esc);
  EXPECT_FALSE(Shown());

  // OK hands the choice to the comparison through the frame parts.
  frame_->RunFrameCommand(kCompare);
  Dialog().ItemAs<plat::ui::Button>(qeDesignCompareDlg::kOkId)->Click();
  EXPECT_FALSE(Shown());
  ASSERT_EQ(parts_->started.size(), 1u);
  EXPECT_EQ(parts_->started[0].reference, first);
  EXPECT_EQ(parts_->started[0].maxErrors, 1000);
  EXPECT_DOUBLE_EQ(parts_->started[0].ignoreArea, 0.0025);
}

TEST_F(FrameCompareTest, AClosingViewHidesTheDialogAndDropsResultsOnlyWhenCompared) {
  qePCBView* first = OpenBoard();
  qePCBView* second = OpenBoard();
  ASSERT_TRUE(first && second);
  // The first board against itself: the second one is not compared.
  frame_->RunFrameCommand(kCompare);
  ASSERT_TRUE(Shown());
  Dialog().Page().ItemAs<plat::ui::ComboBox>(qeDesignCompareSetupDlg::kComparisonListId)->Pick(0);
  Dialog().OnOK();
  ASSERT_EQ(parts_->started.size(), 1u);
  EXPECT_EQ(parts_->started[0].comparison, first);
  ASSERT_FALSE(Dialog().Page().ResultsStale());

  frame_->RunFrameCommand(kCompare);
  ASSERT_TRUE(Shown());
  frame_->DestroyDocumentWindow(*second);
  plat::PumpMessages();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(parts_->cleared, 0);
  EXPECT_EQ(Designs(), (std::vector<qePCBView*>{first}));

  frame_->DestroyDocumentWindow(*first);
  plat::PumpMessages();
  EXPECT_EQ(parts_->cleared, 1);
  EXPECT_TRUE(Dialog().Page().ResultsStale());
  EXPECT_TRUE(Designs().empty());
  EXPECT_FALSE(app_.Update(kCompare).enabled);
}

TEST_F(FrameCompareTest, TheFramePartsRefillTheLayerGridAfterARename) {
  qePCBView* first = OpenBoard();
  ASSERT_NE(first, nullptr);
  frame_->RunFrameCommand(kCompare);
  ASSERT_TRUE(Shown());
  qeCBCGPGridCtrl& grid = *Dialog().Page().GetGrid();
  ASSERT_FALSE(grid.DisplayRows().empty());
  const int32_t row = grid.DisplayRows().front();
  const uint32_t id = static_cast<uint32_t>(grid.Cell(row, qeDesignCompareSetupDlg::kColId)->integer);
  qePcbLayer* layer = first->GetBoardPtr()->GetLayerManager()->FindLayer(id);
  ASSERT_NE(layer, nullptr);
  layer->SetName("RENAMED");
  parts_->FillLayerPairs();
  EXPECT_EQ(grid.Cell(grid.DisplayRows().front(), qeDesignCompareSetupDlg::kColName)->text, "RENAMED");
}

}  // namespace
