// Two board views kept in step ("Sync Tab View"): a view repainted after a
// zoom brings the other to the same area once, and the other's repaint for
// that move does not bring the first back, so the views never repaint each
// other in a loop.
#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "frame_fixture.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

using FrameViewSyncTest = qeTest::FrameWithViewsTest;

TEST_F(FrameViewSyncTest, AZoomedViewMovesTheOtherOnceAndThatMoveEndsThere) {
  qePCBView* a = OpenBoard();
  qePCBView* b = OpenBoard();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  // Paints every view that waits for one until none does; at most 20
  // rounds, which a loop of syncs would use up.
  auto settle = [&] {
    int rounds = 0;
    for (; rounds < 20 && (a->NeedsPaint() || b->NeedsPaint()); ++rounds) {
      a->Paint();
      b->Paint();
    }
    return rounds;
  };
  settle();
  frame_->Settings().m_crossProbeFlags = 0x1;  // Sync Tab View
  const int32_t paintsA = a->PaintCount(), paintsB = b->PaintCount();

  const qeRect before = a->GetVisibleWorldRect();
  const double w = before.GetWidth() / 4, h = before.GetHeight() / 4;
  // A zoom as the view's commands make it: the new area, then a redraw.
  a->ShowWorldRect(qeRect(before.x1 + w, before.y1 + h, before.x2 - w, before.y2 - h));
  a->RedrawFully();
  EXPECT_LT(settle(), 20) << "the views kept repainting each other";
  EXPECT_EQ(a->PaintCount() - paintsA, 1);
  EXPECT_EQ(b->PaintCount() - paintsB, 1) << "one repaint for the sync, none caused by it";
  // The other view shows the zoomed area.
  const qeRect shownA = a->GetVisibleWorldRect(), shownB = b->GetVisibleWorldRect();
  EXPECT_NEAR(shownB.GetMinX(), shownA.GetMinX(), 1e-6 * before.GetWidth());
  EXPECT_NEAR(shownB.GetMaxY(), shownA.GetMaxY(), 1e-6 * before.GetHeight());

  // The other view zoomed in turn leads the same way, once.
  const qeRect now = b->GetVisibleWorldRect();
  b->ShowWorldRect(qeRect(now.x1, now.y1, now.x1 + now.GetWidth() / 2, now.y1 + now.GetHeight() / 2));
  b->RedrawFully();
  EXPECT_LT(settle(), 20);
  EXPECT_EQ(a->PaintCount() - paintsA, 2);
  EXPECT_EQ(b->PaintCount() - paintsB, 2);
  EXPECT_NEAR(a->GetVisibleWorldRect().GetMinX(), b->GetVisibleWorldRect().GetMinX(), 1e-6 * before.GetWidth());
}

}  // namespace
