// The overlays in pixels: display grid, rubber band, zoom band with its
// factor, stroke trail and the highlight sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "geometry/qePolygon.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/text.h"
#include "render/qePainterDC.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// The x positions where the two pictures differ in row y.
std::vector<int32_t> ChangedColumns(const plat::ui::Bitmap& a, const plat::ui::Bitmap& b, int32_t y) {
  // Filled from left to right, so the columns ascend and callers may subtract neighbours. Width is
  // taken from the first picture, so both must have the same size.
  std::vector<int32_t> xs;
  for (int32_t x = 0; x < a.width; ++x)
    if (a.Pixel(x, y) != b.Pixel(x, y)) xs.push_back(x);
  return xs;
}

// Base for the pixel tests. There is no view until Open has run, so each test calls it first. An
// empty board keeps design objects out of the pictures, and tests then compare a picture with an
// overlay to one without it.
class OverlayTest : public ::testing::Test {
 protected:
  void Open(int32_t width, int32_t height) {
    // The kit is reset before the view is made, so that no window state of an earlier test reaches
    // this one.
    plat::ui::ResetKit();
    view = LoadedView(frame, 0, width, height);
    view->SetFocus();
    // Mode 0 draws no cross at the cursor; the stroke test switches to mode 2 to get one.
    frame.SetToolMode(0);
  }
  void TearDown() override {
    // The view must go before the kit is reset. Left to the member's own destruction it would
    // outlive the reset, as that comes after TearDown.
    view.reset();
    plat::ui::ResetKit();
  }
  qeEnvironmentINI& Settings() { return frame.Settings(); }

  // Declared before the view, so it is destroyed after it and the view's frame stays valid for as
  // long as the view exists.
  RecordingFrame frame;
  std::unique_ptr<qePCBView> view;
};

TEST_F(OverlayTest, GridShowsOnlyWhenItsLinesAreTenPixelsApartAndStaysOnTheGridFarFromTheOrigin) {
  Open(200, 200);
  Settings().AddGrid(qeEnvironmentINI::KIND_PCB, 0.1, 0.1);
  Settings().SetGridInterval(qeEnvironmentINI::KIND_PCB, 1);
  Settings().SetGridStyle(qeEnvironmentINI::KIND_PCB, 1);
  // Paints the same section twice with only the grid option changed, so every differing pixel
  // belongs to the grid.
  auto withAndWithout = [&](double x0, double y0, double size, plat::ui::Bitmap& on, plat::ui::Bitmap& off) {
    view->SetViewRect(x0, y0, x0 + size, y0 + size);
    view->GetDisplay().SetOption(QE_OPT_GRID, 1);
    on = PaintNow(*view);
    view->GetDisplay().SetOption(QE_OPT_GRID, 0);
    off = PaintNow(*view);
  };
  plat::ui::Bitmap on, off;
  withAndWithout(0.0, 0.0, 4.0, on, off);  // 50 pixels per unit: 5-pixel grid
  ASSERT_DOUBLE_EQ(view->GetScale(), 50.0);
  EXPECT_TRUE(on.pixels == off.pixels) << "a 5-pixel grid is not drawn";

  // 100 pixels per unit: a line every 10 pixels, also where the column
  // count overflows 32 bits (1e9 / 0.1).
  for (double origin : {0.0, 1.0e9}) {
    withAndWithout(origin, origin, 2.0, on, off);
    ASSERT_DOUBLE_EQ(view->GetScale(), 100.0);
    // The row with the fewest changes lies between two grid rows.
    std::vector<int32_t> columns;
    // A row that lies on a horizontal grid line differs almost all the way across. The row with
    // the fewest differences therefore shows the vertical lines alone.
    for (int32_t y = 0; y < 200; ++y) {
      std::vector<int32_t> xs = ChangedColumns(on, off, y);
      if (y == 0 || xs.size() < columns.size()) columns = xs;
    }
    // 200 pixels at 10 per line give 20 columns; one more or less allows for a line falling on the
    // window's edge.
    ASSERT_GE(columns.size(), 19u) << origin;
    ASSERT_LE(columns.size(), 21u) << origin;
    for (size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i] - columns[i - 1], 10) << origin;
    // Each line stands on a multiple of the grid step.
    for (int32_t x : columns) {
      const double world = view->ToWorld(qePoint(x + 0.5, 0.0)).x;
      // The distance to the nearest grid line, in grid steps. A step is 10 pixels, so half a pixel
      // of rounding costs 0.05, just under the limit of 0.06.
      const double off_grid = std::fabs(world / 0.1 - std::round(world / 0.1));
      EXPECT_LT(off_grid, 0.06) << origin << " at " << x;
    }
  }
}

TEST_F(OverlayTest, ABandOfThreeByThreePixelsIsNotDrawn) {
  Open(200, 150);
  // Held by value, because it is compared with pictures from later paints.
  const plat::ui::Bitmap plain = PaintNow(*view);
  // Three pixels each way is the largest band still treated as no drag; the 10-pixel band below
  // must show.
  view->m_rubberBand = qeRect(50, 50, 53, 53);
  EXPECT_TRUE(PaintNow(*view).pixels == plain.pixels);
  view->m_rubberBand = qeRect(50, 50, 60, 60);
  const plat::ui::Bitmap band = PaintNow(*view);
  EXPECT_NE(band.Pixel(50, 50), plain.Pixel(50, 50));
  EXPECT_NE(band.Pixel(60, 55), plain.Pixel(60, 55));
  EXPECT_EQ(band.Pixel(55, 55), plain.Pixel(55, 55)) << "an outline, not a fill";
  // The band's rectangle is still set here; the flag alone suppresses it.
  view->m_dblClickDone = 1;
  EXPECT_TRUE(PaintNow(*view).pixels == plain.pixels) << "no band right after a double click";
}

// The zoom band of a middle-button "Zoom area" drag writes its factor 10
// pixels right of and below the cursor.
TEST_F(OverlayTest, ZoomBandWritesItsFactor) {
  std::unique_ptr<plat::TextEngine> engine = plat::CreateFreeTypeTextEngine();
  if (!engine) GTEST_SKIP() << "no outline font engine: the factors' glyphs cannot be told apart";
  Open(800, 600);
  // The comparison is exact to the pixel, so the view has to write with outline glyphs like those
  // of the reference painter.
  view->UseFixedText(false);
  Settings().SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 4);
  const plat::ui::Bitmap plain = PaintNow(*view);
  int32_t red = 0, green = 0, blue = 0;
  view->GetDisplay().GetContrastColor(red, green, blue);
  // The text as it shows on the plain picture's background.
  auto expected = [&](const std::string& text, int32_t x, int32_t y) {
    // The reference is cleared to the background found at the text position, since smoothed glyph
    // edges blend with what lies beneath them and would differ on another colour.
    auto painter = std::make_unique<qePainterDC>(engine.get(), 800, 600);
    const uint32_t bg = plain.Pixel(x, y);
    painter->Clear((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF);
    painter->SelectSegoeFont(15, 0);
    painter->SetTextColor(red, green, blue);
    painter->TextOut(x, y, text);
    return painter;
  };
  // True when the picture shows exactly the reference where a text written
  // at (x, y) lies.
  auto shows = [&](const plat::ui::Bitmap& picture, const qePainterDC& reference, int32_t x, int32_t y) {
    // The box covers rows y - 18 to y + 3 and columns x - 2 to x + 29. For a cursor at x = 350 it
    // starts at 358, clear of the band's edge. The mask drops the painter's top byte before
    // comparing.
    for (int32_t py = y - 18; py < y + 4; ++py)
      for (int32_t px = x - 2; px < x + 30; ++px)
        if (picture.Pixel(px, py) != (reference.GetPixel(px, py) & 0xFFFFFFu)) return false;
    return true;
  };
  // Each row names the other row's factor as the text that must not match, which proves that the
  // comparison can tell two factors apart. Upwards the factor is 600 / 100 = 6.0, downwards 125 /
  // 50 = 2.5.
  struct Case {
    qeRect drag;
    const char* factor;
    const char* other;
    int32_t cursor;
  } cases[] = {
      {qeRect(300, 400, 350, 300), "6.0", "2.5", 233},  // upwards 100 of 600 pixels
      {qeRect(300, 200, 350, 325), "2.5", "6.0", 234},  // downwards 125 pixels, 50 per step
  };
  for (const Case& c : cases) {
    view->m_rubberBand = c.drag;
    // The text hangs on the mouse position and not on the band, so both must describe the same
    // drag.
    view->m_mousePoint = qePoint(c.drag.x2, c.drag.y2);
    const plat::ui::Bitmap& picture = PaintNow(*view);
    const int32_t tx = static_cast<int32_t>(c.drag.x2) + 10, ty = static_cast<int32_t>(c.drag.y2) + 10;
    auto right = expected(c.factor, tx, ty);
    auto wrong = expected(c.other, tx, ty);
    // Without this check a blank reference would match a picture that has no text at all.
    ASSERT_FALSE(shows(plain, *right, tx, ty)) << "the reference text has glyphs";
    EXPECT_TRUE(shows(picture, *right, tx, ty)) << c.factor;
    EXPECT_FALSE(shows(picture, *wrong, tx, ty)) << c.factor;
    EXPECT_EQ(view->CursorShape(), c.cursor) << c.factor;
  }
  // A short upward drag is grey, with the arrow and no factor.
  view->m_rubberBand = qeRect(300, 400, 350, 390);
  view->m_mousePoint = qePoint(350, 390);
  const plat::ui::Bitmap& shortDrag = PaintNow(*view);
  // Empty text leaves the reference as plain background, so a match means nothing was written 10
  // pixels from the cursor at (350, 390).
  EXPECT_TRUE(shows(shortDrag, *expected("", 360, 400), 360, 400));
  EXPECT_EQ(view->CursorShape(), QE_CURSOR_ARROW);
  // This pixel lies on the edge at y = 400 where the drag began, between x = 300 and 350.
  EXPECT_NE(shortDrag.Pixel(320, 400), plain.Pixel(320, 400)) << "its outline";
}

TEST_F(OverlayTest, TrackZoomAreaBuildsTheBandFromTheStroke) {
  Open(800, 600);
  // A rectangle none of the computed bands equals, so an unchanged band can be recognised.
  const qeRect before(1, 2, 3, 4);
  // The band is centred on the start point and has the window's proportions. 50 pixels up give a
  // half width of 800 / 600 * 50 = 66.67, with the first corner at the lower right; a downward
  // stroke puts it at the upper left. 1700 pixels down are cut to 300, which yields the whole
  // window.
  struct Case {
    qePoint start, end;
    qeRect band;
  } cases[] = {
      {qePoint(400.0, 300.0), qePoint(420.0, 250.0), qeRect(400 + 800.0 / 600 * 50, 350, 400 - 800.0 / 600 * 50, 250)},
      {qePoint(400.0, 300.0), qePoint(400.0, 2000.0), qeRect(0, 0, 800, 600)},  // limited to half the height
      {qePoint(0.0, 0.0), qePoint(100.0, 100.0), before},                       // no start point: unchanged
  };
  for (const Case& c : cases) {
    view->m_rubberBand = before;
    view->m_stroke.Clear();
    view->m_stroke.AddPoint(c.start);
    view->m_stroke.AddPoint(c.end);
    view->TrackZoomArea();
    EXPECT_NEAR(view->m_rubberBand.x1, c.band.x1, 1e-9);
    EXPECT_NEAR(view->m_rubberBand.y1, c.band.y1, 1e-9);
    EXPECT_NEAR(view->m_rubberBand.x2, c.band.x2, 1e-9);
    EXPECT_NEAR(view->m_rubberBand.y2, c.band.y2, 1e-9);
  }
}

TEST_F(OverlayTest, StrokeTrailRestoresTheWindowOnceThenDrawsTheLastSegment) {
  Open(200, 150);
  frame.SetToolMode(2);  // a cross of lines across the window
  view->m_mousePoint = qePoint(100.0, 100.0);
  const plat::ui::Bitmap crossed = PaintNow(*view);
  const uint32_t background = crossed.Pixel(5, 5);
  ASSERT_NE(crossed.Pixel(20, 100), background) << "the cross shows";
  // State 1 asks the next trail call to restore the window first; that call moves it on to 2, so
  // the restore happens once.
  view->m_dragState = 1;
  view->m_stroke.Clear();
  view->m_stroke.AddPoint(qePoint(10.0, 30.0));
  view->m_stroke.AddPoint(qePoint(60.0, 30.0));
  view->DrawStrokeTrail();
  EXPECT_EQ(view->m_dragState, 2);
  // The trail goes straight to the presented picture. Calling PaintNow here would repaint the
  // window and test something else.
  const plat::ui::Bitmap& trail = view->Presented();
  EXPECT_EQ(trail.Pixel(20, 100), background) << "restored from the copy without the cross";
  // The loop stops before x = 60, leaving the segment's end pixel unchecked.
  for (int32_t x = 10; x < 60; ++x) ASSERT_EQ(trail.Pixel(x, 30), 0xF40505u) << x;
  // The next segment adds to the trail; nothing is restored any more.
  view->m_stroke.AddPoint(qePoint(60.0, 80.0));
  view->DrawStrokeTrail();
  // The first segment is still there, which a second restore would have wiped out.
  EXPECT_EQ(view->Presented().Pixel(30, 30), 0xF40505u);
  EXPECT_EQ(view->Presented().Pixel(60, 50), 0xF40505u);
}

TEST(OverlaySweep, TheBandStepsOneWidthAndRestartsAtTheLeftEdge) {
  plat::ui::ResetKit();
  qePCBView view;
  view.OnSize(400, 300);
  view.SetViewRect(0.0, 0.0, 100.0, 75.0);  // 4 pixels per unit
  // 50 units at 4 pixels each make the rectangle 200 pixels wide, so the band and its step are
  // both 20 pixels.
  view.m_sweepRect = qeRect(10.0, 0.0, 60.0, 10.0);
  const int32_t left = static_cast<int32_t>(view.ToScreen(qePoint(10.0, 0.0)).x);
  const int32_t right = static_cast<int32_t>(view.ToScreen(qePoint(60.0, 0.0)).x);
  ASSERT_EQ(right - left, 200);
  view.m_sweepPos = 0;
  // Draws one frame of the sweep on black and returns the band's first column. The step flag is
  // set before each draw so that every call moves the sweep on by one step.
  auto bandStart = [&] {
    qePainterDC painter(nullptr, 400, 300);
    painter.Clear(0, 0, 0);
    view.m_sweepStep = 1;
    view.DrawHighlightSweep(painter);
    int32_t first = -1, width = 0;
    for (int32_t x = 0; x < 400; ++x)
      if ((painter.GetPixel(x, 150) & 0xFFFFFFu) == 0xCCCCCCu) {
        if (first < 0) first = x;
        ++width;
      }
    EXPECT_EQ(width, 20) << "a tenth of the rectangle's width";
    EXPECT_EQ((painter.GetPixel(first, 0) & 0xFFFFFFu), 0xCCCCCCu) << "over the window's height";
    return first;
  };
  std::vector<int32_t> starts;
  // Draws 0 to 10 start at left + 0 up to left + 200, the last one on the right edge itself; the
  // twelfth wraps around.
  for (int i = 0; i < 12; ++i) starts.push_back(bandStart());
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(starts[static_cast<size_t>(i)], left + 20 * i);
  EXPECT_EQ(starts[11], left) << "past the right edge the band starts again at the left";
  // Without the step flag the band stays.
  view.m_sweepStep = 0;
  const int32_t at = view.m_sweepPos;
  qePainterDC painter(nullptr, 400, 300);
  view.DrawHighlightSweep(painter);
  EXPECT_EQ(view.m_sweepPos, at);
  // A position of -1 turns the sweep off, whereas 0 starts it at the rectangle's left edge.
  view.m_sweepPos = -1;
  painter.Clear(0, 0, 0);
  view.DrawHighlightSweep(painter);
  EXPECT_EQ(painter.GetPixel(at, 150) & 0xFFFFFFu, 0u) << "no band while the sweep is off";
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST_F(OverlayTest, GuidesFollowTheirLayerTheirNetAndTheirMarks) {
  Open(200, 150);
  view->GetDisplay().SetOption(QE_OPT_GRID, 0);
  // 10 by 7.5 units fill 200 by 150 pixels at 20 pixels per unit, so the guide at y = 3.75 runs
  // through the middle of the window.
  view->ZoomToRect(0.0, 0.0, 10.0, 7.5);
  auto* guide = new qeNetSegGuide();
  guide->SetStart(1.0, 3.75);
  guide->SetEnd(9.0, 3.75);
  guide->SetLayer(1);
  guide->SetNetName("N1");
  // The bounding box is derived from the end points, so it is updated after they are set and
  // before the guide joins the board.
  guide->XUpdateBoundBox();
  ASSERT_TRUE(view->GetBoardPtr()->AddChild(guide));
  const qePoint mid = view->ToScreen(qePoint(5.0, 3.75));
  const int32_t mx = static_cast<int32_t>(mid.x), my = static_cast<int32_t>(mid.y);

  view->GetDisplay().SetColor(1, 7, qeColor(0, 200, 0));  // the guide class of its layer
  // Hiding the layer first gives the background value for the later comparisons and makes the
  // toggle below switch the guides on.
  view->GetDisplay().SetLayerVisible(QE_LAYER_GUIDE, false);
  const uint32_t hidden = PaintNow(*view).Pixel(mx, my);
  view->ToggleGuides();
  EXPECT_TRUE(view->GetDisplay().GetLayerVisible(QE_LAYER_GUIDE));
  // Checked before the next PaintNow, which would use up the pending repaint.
  EXPECT_TRUE(view->NeedsPaint());
  EXPECT_EQ(frame.Only("display panes").size(), 1u);
  const uint32_t shown = PaintNow(*view).Pixel(mx, my);
  EXPECT_NE(shown, hidden) << "the guide shows on its layer";

  view->GetDisplay().SetNetState("N1", 2);
  // Net state 2 hides the guide although its layer is visible; state 1 shows it again.
  EXPECT_EQ(PaintNow(*view).Pixel(mx, my), hidden) << "a hidden net hides its guides";
  view->GetDisplay().SetNetState("N1", 1);
  view->GetDisplay().SetNetColor("N1", qeColor(255, 0, 0));
  const uint32_t netColoured = PaintNow(*view).Pixel(mx, my);
  EXPECT_NE(netColoured, shown) << "a shown net lends its colour";

  guide->SetFlags(guide->GetFlags() | qeObjCad::FLAG_SELECTED);
  const uint32_t selected = PaintNow(*view).Pixel(mx, my);
  EXPECT_NE(selected, netColoured) << "a selected guide takes the selection colour";
  // The guide is still selected and its net still coloured, so this flag has to win over both.
  guide->SetFlags(guide->GetFlags() | 0x20);
  EXPECT_EQ(PaintNow(*view).Pixel(mx, my), hidden) << "a guide being moved is not drawn";

  view->ToggleGuides();
  EXPECT_FALSE(view->GetDisplay().GetLayerVisible(QE_LAYER_GUIDE));
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST_F(OverlayTest, TheCurrentReviewShowsOnItsLayer) {
  Open(200, 150);
  view->GetDisplay().SetOption(QE_OPT_GRID, 0);
  view->ZoomToRect(0.0, 0.0, 10.0, 7.5);
  auto* review = new qePcbReview();
  auto* shape = new qePcbShape();
  auto* outline = new qePolygon;
  // The fifth point repeats the first and closes the rectangle.
  for (const qePoint& p :
       {qePoint(2.0, 2.0), qePoint(8.0, 2.0), qePoint(8.0, 5.0), qePoint(2.0, 5.0), qePoint(2.0, 2.0)})
    outline->AddPoint(p, true);
  shape->SetOutline(outline);
  shape->SetLineColor(qeColor(255, 0, 0));
  shape->width = 0.2;
  shape->flagOne = 1;  // drawn in the display settings' line style
  shape->XUpdateBoundBox();
  review->AddChild(shape);
  // Updated only once the shape is a child, so that the review's box can take in the shape's.
  review->XUpdateBoundBox();
  ASSERT_TRUE(view->GetBoardPtr()->AddChild(review));
  view->GetDisplay().SetLayerVisible(qePcbReview::LAYER_REVIEW, true);
  // The layer is visible and the review is on the board, but it is not yet the current one. The
  // difference to the next picture therefore comes from m_currentReview alone.
  const plat::ui::Bitmap plain = PaintNow(*view);
  view->m_currentReview = review;
  const plat::ui::Bitmap& shown = PaintNow(*view);
  int32_t changed = 0;
  for (int32_t y = 0; y < 150; ++y) changed += static_cast<int32_t>(ChangedColumns(shown, plain, y).size());
  // The outline is 18 units long, 360 pixels at 20 per unit, so 100 changed pixels leave ample
  // room for gaps in the line style.
  EXPECT_GT(changed, 100) << "the current review's markup";
  view->GetDisplay().SetLayerVisible(qePcbReview::LAYER_REVIEW, false);
  const plat::ui::Bitmap hidden = PaintNow(*view);
  // Both pictures have the layer hidden, one with a current review and one without; they match
  // only if the review drew nothing.
  view->m_currentReview = nullptr;
  EXPECT_TRUE(PaintNow(*view).pixels == hidden.pixels) << "nothing while the review layer is hidden";
}

}  // namespace
}  // namespace qeTest
