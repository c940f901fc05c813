// Zoom and pan, one table of cases over a loaded board.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeTypeCodes.h"
#include "view/qeLayerStackupDB.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// Checks zooming and panning by comparing which world points sit under chosen screen pixels before
// and after an operation. The first test walks a table of named lambdas and hands each one a newly
// loaded view, so zoom, selection and stack-up changes do not carry over to the next case. The
// second test asks a view for the bounds of nets given by name.
void ExpectRectNear(const qeRect& a, const qeRect& b, double tolerance) {
  EXPECT_NEAR(a.GetMinX(), b.GetMinX(), tolerance);
  EXPECT_NEAR(a.GetMinY(), b.GetMinY(), tolerance);
  EXPECT_NEAR(a.GetMaxX(), b.GetMaxX(), tolerance);
  EXPECT_NEAR(a.GetMaxY(), b.GetMaxY(), tolerance);
}

void ExpectPointNear(const qePoint& a, const qePoint& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

// A stack-up that excludes every layer and counts how often it was asked.
class ExcludeAll : public qeLayerStackupDB {
 public:
  explicit ExcludeAll(int* asked) : m_asked(asked) {}
  bool IsLayerExcluded(uint32_t) const override {
    ++*m_asked;
    return true;
  }

 private:
  int* m_asked;
};

TEST(ViewZoom, Operations) {
  struct Case {
    const char* name;
    std::function<void(qePCBView&)> run;
  };
  const Case cases[] = {
      {"zoom in then out about a point restores the view",
       [](qePCBView& v) {
         const qeRect before = v.GetViewRect();
         v.ZoomStep(1, 1, qePoint(123, 456));
         // One step in doubles the scale, so half as much world fits across the window; the step
         // out must undo both the scale and the shift that held (123, 456) in place.
         EXPECT_NEAR(v.GetViewRect().GetWidth(), before.GetWidth() / 2, before.GetWidth() * 1e-9);
         v.ZoomStep(-1, 1, qePoint(123, 456));
         ExpectRectNear(v.GetViewRect(), before, before.GetWidth() * 1e-9);
       }},
      {"the point under the cursor stays under it",
       [](qePCBView& v) {
         for (int32_t mode : {1, 0}) {
           const qePoint cursor(700, 120);
           const qePoint world = v.ToWorld(cursor);
           v.ZoomStep(1, mode, cursor);
           ExpectPointNear(v.ToWorld(cursor), world, 1e-6);
         }
         // The middle of the 1001 by 777 window: mode 3 brings the world point from under (10, 10)
         // to here instead of keeping it under the cursor.
         const qePoint centre(500.5, 388.5);
         const qePoint world = v.ToWorld(qePoint(10, 10));
         v.ZoomStep(1, 3, qePoint(10, 10));
         ExpectPointNear(v.ToWorld(centre), world, 1e-6);
       }},
      {"zooming in stops at a million pixels per unit",
       [](qePCBView& v) {
         qeRect last;
         for (int i = 0; i < 80; ++i) {
           v.ZoomStep(1, 2, qePoint());
           EXPECT_LE(v.GetScale(), QE_VIEW_MAX_SCALE);
           last = v.GetViewRect();
         }
         v.ZoomStep(1, 2, qePoint());
         // Zero tolerance, because a step at the limit must change nothing. The scale must also
         // lie above half the limit: at half or less, one more doubling would still have fitted.
         ExpectRectNear(v.GetViewRect(), last, 0);
         EXPECT_GT(v.GetScale(), QE_VIEW_MAX_SCALE / 2);
       }},
      {"a degenerate window rectangle is refused before the fit scale is known",
       [](qePCBView& v) {
         // Zero stands for a fit scale not yet computed, so the refusal cannot lean on it. The
         // rectangles below have no width or height to derive a scale from, and the transform must
         // come through exactly, entry by entry.
         v.m_fitScale = 0;
         const qeTransform toWorld = v.GetScreenToWorld();
         const double scale = v.GetScale();
         v.ZoomToWindowRect(10, 10, 10, 10);
         for (int i = 0; i < 9; ++i) EXPECT_EQ(v.GetScreenToWorld().m[i], toWorld.m[i]);
         EXPECT_EQ(v.GetScale(), scale);
         const qeRect shown = v.GetViewRect();
         v.ZoomToRect(5, 5, 5, 5);
         ExpectRectNear(v.GetViewRect(), shown, 0);
         v.SetViewRect(7, 7, 7, 7);
         for (int i = 0; i < 9; ++i) EXPECT_EQ(v.GetScreenToWorld().m[i], toWorld.m[i]);
       }},
      {"at exactly 22.5 degrees auto-pan moves right",
       [](qePCBView& v) {
         // The arguments are an angle in degrees and a distance in pixels. The boundary itself
         // belongs to 6, as 22.6 already gives 3; at a distance of 9.9 the answer is 5, no
         // movement.
         EXPECT_EQ(qePCBView::PanDirection(22.5, 50), 6);
         EXPECT_EQ(qePCBView::PanDirection(22.6, 50), 3);
         EXPECT_EQ(qePCBView::PanDirection(90, 50), 2);
         EXPECT_EQ(qePCBView::PanDirection(300, 9.9), 5);
         const qePoint centre(500, 400);
         const qePoint before = v.ToWorld(centre);
         v.SetAutoPanOrigin(centre);
         v.AutoPanStep(qePoint(600, 400));
         EXPECT_EQ(v.GetAutoPanDirection(), 6);
         ExpectPointNear(v.ToWorld(centre), qePoint(before.x + 10 / v.GetScale(), before.y), 1e-9);
         // About 6.4 pixels from the origin (5 across, 4 down), so the view stays where the first
         // step, 100 pixels out, had moved it.
         v.AutoPanStep(qePoint(505, 404));
         EXPECT_EQ(v.GetAutoPanDirection(), 5);
         ExpectPointNear(v.ToWorld(centre), qePoint(before.x + 10 / v.GetScale(), before.y), 1e-9);
       }},
      {"stroke pan moves the view towards the drag, capped at 200 pixels right and down only",
       [](qePCBView& v) {
         // Dragged far down and right: what lay 200 pixels down and right
         // of the drag's start comes to the start (the picture goes up and
         // left, against the drag).
         v.SetStrokeStart(qePoint(100, 100));
         v.SetAutoPanOrigin(qePoint(100, 100));
         // 30 % of the 1000 pixel drag is 300 on each axis, cut to 200, hence 100 + 200 = 300. The
         // point is read before the step because the step changes the mapping.
         qePoint world = v.ToWorld(qePoint(300, 300));
         v.StrokePanStep(qePoint(1100, 1100));
         ExpectPointNear(v.ToWorld(qePoint(100, 100)), world, 1e-6);
         // Dragged up and left by (900, 700): 30 % of it, uncapped.
         v.SetStrokeStart(qePoint(900, 700));
         v.SetAutoPanOrigin(qePoint(900, 700));
         // 900 - 270 = 630 and 700 - 210 = 490; both moves exceed 200, so a cap in this direction
         // would show up here.
         world = v.ToWorld(qePoint(630, 490));
         v.StrokePanStep(qePoint(0, 0));
         ExpectPointNear(v.ToWorld(qePoint(900, 700)), world, 1e-6);
       }},
      {"next layer stops when every layer is excluded",
       [](qePCBView& v) {
         int asked = 0;
         v.SetStackup(std::make_unique<ExcludeAll>(&asked));
         v.NextLayer();
         // With no layer to land on, the search must give up after about one round. The counter is
         // not reset, so the bound after PrevLayer covers both searches.
         EXPECT_LE(asked, v.GetDisplay().GetLayerCount() + 2);
         v.PrevLayer();
         EXPECT_LE(asked, 2 * (v.GetDisplay().GetLayerCount() + 2));
       }},
      {"fit margins: 50 % on a board, 120/30/20 % on a schematic",
       [](qePCBView& v) {
         EXPECT_EQ(qePCBView::FitMargin(true, 1, 0x01020203), 50);
         EXPECT_EQ(qePCBView::FitMargin(false, 1, 0x01030007), 120);
         EXPECT_EQ(qePCBView::FitMargin(false, 1, 0x0103000A), 30);
         EXPECT_EQ(qePCBView::FitMargin(false, 3, 0x0103000A), 20);
         // One via: the fit shows twice its size around it.
         qeCadPcb* via = nullptr;
         const auto& children = v.GetBoardPtr()->GetChildren();
         for (int32_t i = 0; i < children.GetCount() && via == nullptr; ++i)
           if (children.GetAt(i)->GetTypeCode() == 0x01020203) via = children.GetAt(i);
         // Inside a lambda a failed assertion leaves only this case; the loop still runs the next
         // ones.
         ASSERT_NE(via, nullptr);
         v.GetBoardPtr()->GetSelectionManager().SetObjectMode(via, true, 1);
         v.FitSelected();
         const qeRect box = via->GetBoundBox();
         const qeRect shown = v.GetViewRect();
         ExpectPointNear(shown.GetCenter(), box.GetCenter(), 1e-6);
         // A margin of 50 % on each side gives 1 + 2 * 0.5 = 2. Only the tighter axis has to show
         // exactly that, since the window's proportions may leave extra room on the other, so the
         // smaller ratio is checked.
         EXPECT_NEAR(std::min(shown.GetWidth() / box.GetWidth(), shown.GetHeight() / box.GetHeight()), 2.0, 1e-9);
       }},
      {"pan by a fifth of the window",
       [](qePCBView& v) {
         const qePoint centre(500.5, 388.5);
         const qePoint before = v.ToWorld(centre);
         v.PanByFraction(1);
         // A fifth of 1001 pixels is 200.2, divided by the scale to get world units. Code 2 then
         // leaves the centre where code 1 put it, and 64 lowers y by a fifth of the height.
         ExpectPointNear(v.ToWorld(centre), qePoint(before.x - 0.2 * 1001 / v.GetScale(), before.y), 1e-9);
         v.PanByFraction(2);
         ExpectPointNear(v.ToWorld(centre), qePoint(before.x - 0.2 * 1001 / v.GetScale(), before.y), 1e-9);
         v.PanByFraction(64);
         ExpectPointNear(v.ToWorld(centre),
                         qePoint(before.x - 0.2 * 1001 / v.GetScale(), before.y - 0.2 * 777 / v.GetScale()), 1e-9);
       }},
      {"zoom all shows the whole extent again",
       [](qePCBView& v) {
         const double fit = v.GetFitScale();
         v.ZoomStep(1, 2, qePoint());
         v.ZoomStep(1, 2, qePoint());
         v.ZoomAll(true);
         EXPECT_NEAR(v.GetScale(), fit, fit * 1e-12);
         ExpectPointNear(v.GetViewRect().GetCenter(), v.GetExtentRect().GetCenter(), 1e-9);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFrame frame;
    auto view = LoadedView(frame, 400, 1001, 777);
    ASSERT_NE(view->GetBoardPtr(), nullptr);
    ASSERT_GT(view->GetFitScale(), 0.0);
    // From here the view rectangle is the world image of the whole window.
    view->Pan(2, qePoint(500.5, 388.5));
    c.run(*view);
  }
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

// The name set is both input and output: a net that is found is taken out of it, so it ends up
// empty here. A name that matches nothing must neither set the flag nor widen the caller's
// rectangle.
TEST(ViewZoom, NetBoundsCoverThePinsAndViasOfTheNamedNets) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 13 * 20, 400, 300);
  // Cell n's pins and via carry net "N<n>": cell 3 lies at x 300..400 of
  // the first row.
  std::set<std::string> nets{"N3"};
  qeRect rect;
  bool any = false;
  view->GrowByNetBounds(nets, rect, any);
  ASSERT_TRUE(any);
  EXPECT_TRUE(nets.empty());
  EXPECT_GT(rect.GetMinX(), 300);
  EXPECT_LT(rect.GetMaxX(), 400);
  EXPECT_GT(rect.GetMaxX(), 380) << "the via at +35";
  std::set<std::string> none{"NOSUCHNET"};
  qeRect untouched(1, 2, 3, 4);
  bool anyNone = false;
  view->GrowByNetBounds(none, untouched, anyNone);
  EXPECT_FALSE(anyNone);
  EXPECT_EQ(untouched.x2, 3);
}

}  // namespace
}  // namespace qeTest
