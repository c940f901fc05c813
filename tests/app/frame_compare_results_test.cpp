// The frame's design compare run on real loaded boards: a board against
// itself reports no difference and shows the Compare tab; a compared view
// closed during the run stops and joins it, and nothing is reported.
#include <gtest/gtest.h>

#include <thread>

#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "model/qeLibBoard.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "ui/qeDesignCompareOutputDlg.h"
#include "ui/qeDesignCompareSetupDlg.h"

using namespace qeLibrary;

namespace {

class FrameCompareResultsTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    frame_->SetParts(nullptr);
    parts_.reset();
    qeTest::FrameWithViewsTest::TearDown();
  }
  stDesignCompareSetup Setup(qePCBView* reference, qePCBView* comparison) {
    stDesignCompareSetup s;
    s.reference = reference;
    s.comparison = comparison;
    s.pairs = {{1, 1}, {4094, 4094}};
    s.side = 0.05;
    s.ignoreArea = 0.0025;
    s.maxErrors = 1000;
    return s;
  }
  // Pumps the frame's messages until `done` (the worker posts its end).
  template <class Done>
  bool PumpUntil(Done done) {
    for (int i = 0; i < 2000000; ++i) {
      plat::PumpMessages();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }

  std::unique_ptr<qeProgramFrameParts> parts_;
};

TEST_F(FrameCompareResultsTest, ABoardAgainstItselfReportsNoDifference) {
  qePCBView* first = OpenBoard();
  qePCBView* second = OpenBoard();
  ASSERT_TRUE(first && second);
  plat::ui::ResetModalState();
  parts_->StartDesignCompare(Setup(first, second));
  EXPECT_EQ(first->m_loadState.load(), qePCBView::LOAD_RUNNING);
  ASSERT_TRUE(PumpUntil([] { return !plat::ui::ModalHistory().empty(); }));
  EXPECT_EQ(plat::ui::ModalHistory()[0].text, "Compare has detected: 0 error(s).");
  EXPECT_EQ(first->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(second->m_loadState.load(), qePCBView::LOAD_DONE);
  qeDesignCompareOutputDlg* page = frame_->GetComparePage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Job().items.GetCount(), 2);
  EXPECT_EQ(page->Job().referenceView, first);
  EXPECT_TRUE(page->GetGrid()->DisplayRows().empty());
  EXPECT_TRUE(frame_->IsCompareResultVisible());
}

TEST_F(FrameCompareResultsTest, AComparedViewClosedDuringTheRunStopsItAndNothingIsReported) {
  qePCBView* first = OpenBoard();
  qePCBView* second = OpenBoard();
  ASSERT_TRUE(first && second);
  plat::ui::ResetModalState();
  stDesignCompareSetup setup = Setup(first, second);
  setup.side = 0.001;  // a long run
  parts_->StartDesignCompare(setup);
  frame_->DestroyDocumentWindow(*second);
  // The run was joined on the way: whatever it had posted finds nothing.
  for (int i = 0; i < 100; ++i) plat::PumpMessages();
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(first->m_loadState.load(), qePCBView::LOAD_DONE);
  ASSERT_NE(frame_->GetComparePage(), nullptr);
  EXPECT_EQ(frame_->GetComparePage()->Job().items.GetCount(), 0);
  EXPECT_FALSE(frame_->IsCompareResultVisible());
}

}  // namespace
