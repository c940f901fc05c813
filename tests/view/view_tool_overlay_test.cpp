// The tools' overlays in pixels: the measure line and readout, the move
// ghosts at the would-be place and the dimension tool's pending dimension.
#include <gtest/gtest.h>

#include <cmath>

#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrObjCad.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// Sets up a view for comparing pictures: two paintings of the same view are compared, so whatever
// differs must come from the tool. The frame is declared before the view that points to it, and so
// outlives it.
struct ToolView {
  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
  explicit ToolView(int32_t objects) {
    plat::ui::ResetKit();
    view = LoadedView(frame, objects);
    frame.view = view.get();
    view->SetFocus();
    // The grid is switched off, so the compared pixels hold no grid marks.
    view->GetDisplay().SetOption(QE_OPT_GRID, 0);
  }
  ~ToolView() {
    // The view is dropped by hand before the kit is reset. Left to the member destructors, it
    // would go after this body has run, on a kit that was already reset.
    view.reset();
    plat::ui::ResetKit();
  }
};

TEST(ToolOverlay, MeasureDrawsNothingWithoutAFirstPointThenItsLineAndReadout) {
  ToolView t(0);
  t.frame.SetToolMode(2);
  t.view->m_mousePoint = qePoint(150.0, 120.0);
  // Kept by value, since the view is painted again before this picture is compared.
  const plat::ui::Bitmap none = PaintNow(*t.view);
  t.frame.SetToolMode(3);  // the same cross, no measure
  EXPECT_TRUE(PaintNow(*t.view).pixels == none.pixels) << "nothing drawn without a first point";
  t.frame.SetToolMode(2);
  const qePoint first = t.view->ToWorld(qePoint(50.0, 20.0));
  ASSERT_FALSE(t.frame.measure.Click(first));
  const plat::ui::Bitmap& line = PaintNow(*t.view);
  // The line runs from (50, 20) to the cursor at (150, 120), so its midpoint (100, 70) must lie on
  // it.
  const uint32_t mid = line.Pixel(100, 70);
  EXPECT_NE(mid, none.Pixel(100, 70));
  EXPECT_GT((mid >> 16) & 0xFF, (mid & 0xFF) + 100) << "yellow";
  EXPECT_GT((mid >> 8) & 0xFF, (mid & 0xFF) + 100) << "yellow";
  const qePoint cursor = t.view->ToWorld(qePoint(150.0, 120.0));
  EXPECT_NEAR(t.frame.measure.GetDx(), std::fabs(cursor.x - first.x), 1e-9) << "the readout follows the cursor";
  EXPECT_NEAR(t.frame.measure.GetDy(), std::fabs(cursor.y - first.y), 1e-9);
  // The readout is written right of and below the cursor.
  int32_t lit = 0;
  // The measure line ends at x = 150, left of this area, so the pixels that differ here come from
  // the readout and not from the line.
  for (int32_t y = 120; y < 165; ++y)
    for (int32_t x = 160; x < 260; ++x) lit += line.Pixel(x, y) != none.Pixel(x, y);
  EXPECT_GT(lit, 50);
}

// Moving the pointer after the first point repaints the view, so that the
// line and its readout follow the cursor on the screen; with no first point
// a move leaves the picture alone.
TEST(ToolOverlay, MeasureLineFollowsThePointerAfterTheFirstPoint) {
  ToolView t(0);
  t.frame.SetToolMode(2);
  t.view->m_mousePoint = qePoint(150.0, 120.0);
  const plat::ui::Bitmap none = PaintNow(*t.view);
  t.view->OnMouseMove(0, qePoint(160.0, 130.0));
  EXPECT_FALSE(t.view->NeedsPaint()) << "nothing to follow yet";
  t.view->Paint();
  ASSERT_FALSE(t.frame.measure.Click(t.view->ToWorld(qePoint(50.0, 20.0))));
  // With the pointer on the first point, this painting shows no line through (100, 70) yet. Only
  // the next move can bring it there.
  t.view->m_mousePoint = qePoint(50.0, 20.0);
  PaintNow(*t.view);
  t.view->OnMouseMove(0, qePoint(150.0, 120.0));
  ASSERT_TRUE(t.view->NeedsPaint());
  t.view->Paint();
  // Reads what the move's own repaint put on the screen. Painting afresh with PaintNow would hide
  // a missing repaint request.
  const plat::ui::Bitmap& shown = t.view->Presented();
  const uint32_t mid = shown.Pixel(100, 70);
  EXPECT_NE(mid, none.Pixel(100, 70)) << "the line reaches the pointer's new place";
  EXPECT_GT((mid >> 16) & 0xFF, (mid & 0xFF) + 100) << "yellow";
}

TEST(ToolOverlay, MoveGhostsShowAtTheWouldBePlaceWhileTheObjectsStay) {
  ToolView t(13);
  t.view->ZoomToRect(10, 30, 90, 70);
  qeLibBoard* board = t.view->GetBoardPtr();
  qeInstComp* component = nullptr;
  for (int32_t i = 0; i < board->GetChildren().GetCount(); ++i) {
    qeCadPcb* child = board->GetChildren().GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTCOMP) component = static_cast<qeInstComp*>(child);
  }
  ASSERT_NE(component, nullptr);
  const qePoint origin = component->GetOrigin();
  const qePoint pin = component->FindPin("1")->GetOrigin();
  board->GetSelectionManager().SetObjectMode(component, true, 1);
  t.frame.SetToolMode(5);
  qeMoveProc& move = t.frame.move;
  move.Begin(board->GetSelectionManager().GetList(1), origin);
  ASSERT_TRUE(move.IsMoving());
  // Tracking to the start point gives a zero offset, so the ghost lies on the component itself.
  // The two pictures then differ by the ghost's place and not by whether a move is running.
  move.Track(origin, t.view.get());
  const plat::ui::Bitmap still = PaintNow(*t.view);
  move.Track(qePoint(origin.x + 10.0, origin.y - 5.0), t.view.get());
  const plat::ui::Bitmap& moved = PaintNow(*t.view);
  // Pin 1 shifted by the tracked offset of (10, -5).
  const qePoint ghostPin = t.view->ToScreen(qePoint(pin.x + 10.0, pin.y - 5.0));
  const int32_t gx = static_cast<int32_t>(ghostPin.x), gy = static_cast<int32_t>(ghostPin.y);
  EXPECT_NE(moved.Pixel(gx, gy), still.Pixel(gx, gy)) << "the ghost's pin at the would-be place";
  // The opposite offset, (-10, 5), would catch a ghost drawn with the wrong sign.
  const qePoint away = t.view->ToScreen(qePoint(pin.x - 10.0, pin.y + 5.0));
  const int32_t ax = static_cast<int32_t>(away.x), ay = static_cast<int32_t>(away.y);
  EXPECT_EQ(moved.Pixel(ax, ay), still.Pixel(ax, ay)) << "nothing on the other side";
  EXPECT_EQ(component->GetOrigin().x, origin.x) << "the component stays until the move ends";
  EXPECT_EQ(component->GetOrigin().y, origin.y);
  move.Reset();
}

TEST(ToolOverlay, DimensionToolDrawsItsPendingDimension) {
  ToolView t(13);
  t.view->ZoomToRect(10, 30, 90, 70);
  t.view->m_displayDB.SetDraftingLayer(0x10002001);
  t.frame.SetToolMode(16);
  qeDimensionProc& tool = t.frame.dimension;
  auto clickAt = [&](double x, double y) {
    t.view->m_mousePoint = t.view->ToScreen(qePoint(x, y));
    tool.OnMouseMove(t.frame, t.view->m_mousePoint);
    tool.OnClick(t.frame, t.view->m_mousePoint);
  };
  clickAt(22.5, 53);
  clickAt(77.5, 47);
  ASSERT_NE(tool.GetPendingDimension(), nullptr);
  // The third point is only hovered over and not clicked, so the dimension stays pending and
  // follows the pointer.
  t.view->m_mousePoint = t.view->ToScreen(qePoint(50, 64));
  tool.OnMouseMove(t.frame, t.view->m_mousePoint);
  const plat::ui::Bitmap pending = PaintNow(*t.view);
  // Dropping the pending dimension gives the picture to compare with, at the same zoom and pointer
  // position.
  tool.Reset();
  const plat::ui::Bitmap& none = PaintNow(*t.view);
  // The dimension line runs at y = 64 between x = 22 and 78.
  const qePoint on = t.view->ToScreen(qePoint(50, 64));
  // Samples a column 100 pixels right of the pointer, and three pixels up and down to allow for
  // rounding of the line's height.
  int32_t changed = 0;
  for (int32_t dy = -3; dy <= 3; ++dy)
    changed += pending.Pixel(static_cast<int32_t>(on.x) + 100, static_cast<int32_t>(on.y) + dy) !=
               none.Pixel(static_cast<int32_t>(on.x) + 100, static_cast<int32_t>(on.y) + dy);
  EXPECT_GT(changed, 0) << "the pending dimension's line";
}

}  // namespace
}  // namespace qeTest
