// Per-type hit tests of the selection manager: the best-layer rule of vias,
// inner-layer pads, the minimum pick width of thin segments and rectangles
// that overlap.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "pick_fixtures.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "geometry/qePolygon.h"
#include "model/qeNetTrace.h"
#include "model/qePcbFilter.h"
#include "model/qeSelHit.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// A trace owning one straight segment on layer 1 from (0, 0) to (100, 0).
struct OneSegmentTrace {
  explicit OneSegmentTrace(double width, int32_t layer = 1) {
    seg.SetStart(0, 0);
    seg.SetEnd(100, 0);
    seg.width = width;
    seg.SetLayer(layer);
    seg.XUpdateBoundBox();
    trace.AddSegment(&seg);
    trace.SetBoundBox(seg.GetBoundBox());
  }
  qeNetSeg seg;
  qeNetTrace trace;
};

}  // namespace

TEST(PickVias, HighestEnabledLayerWinsAndTiesKeepCandidateOrder) {
  {
    PickBoard b;
    qeInstVia* bottom = b.Via({{4094, 10}});
    qeInstVia* top = b.Via({{1, 10}});
    b.Candidates({bottom, top});
    b.filter.points.Add(qePoint(1, 1));
    qeSelHit::PickVias(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{top});
  }
  {
    PickBoard b;
    qeInstVia* first = b.Via({{1, 10}});
    qeInstVia* second = b.Via({{1, 10}});
    b.Candidates({first, second});
    b.filter.points.Add(qePoint(1, 1));
    qeSelHit::PickVias(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{first});
  }
}

TEST(PickVias, InnerPadHitsWhereTheTopPadMisses) {
  PickBoard b;
  // The bottom-only via comes first and reaches the point; the other one's
  // top pad is too small but its inner pad reaches it, which is higher.
  qeInstVia* bottom = b.Via({{4094, 10}});
  qeInstVia* layered = b.Via({{1, 2}, {2, 10}, {4094, 2}});
  b.Candidates({bottom, layered});
  b.filter.points.Add(qePoint(3, 0));
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{layered});

  // With the inner layer switched off only the bottom via is left.
  b.target.RemoveAll();
  b.filter.SetLayerFlag(2, false);
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{bottom});
}

TEST(PickVias, HiddenViaOrNetIsSkippedAndNamesFilter) {
  PickBoard b;
  qeInstVia* hidden = b.Via({{1, 10}});
  qeInstVia* shown = b.Via({{1, 10}});
  hidden->SetFlags(qeObjCad::FLAG_HIDDEN);
  shown->SetNetName("GND");
  b.Candidates({hidden, shown});
  b.filter.points.Add(qePoint(0, 0));
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{shown});

  // A pattern that the point stage cannot satisfy falls back to every
  // candidate whose name matches, hidden or not.
  b.target.RemoveAll();
  hidden->SetNetName("VCC");
  b.filter.SetText("VCC");
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{hidden});
}

TEST(PickVias, RectanglesAppendEachViaOnce) {
  PickBoard b;
  qeInstVia* via = b.Via({{1, 10}}, 50, 50);
  qeInstVia* away = b.Via({{1, 10}}, 200, 200);
  b.Candidates({via, away});
  // Two overlapping rectangles, both meeting the pad circle only.
  b.filter.rects.Add(qeRect(53, 53, 60, 40));
  b.filter.rects.Add(qeRect(54, 52, 70, 70));
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{via});

  // Beyond a corner the circle must reach the corner itself.
  b.target.RemoveAll();
  b.filter.rects.RemoveAll();
  b.filter.rects.Add(qeRect(54, 54, 60, 60));  // corner at distance 5.66 > 5
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
}

// One padstack, a large pad on top and a small one at the bottom (which a
// mirrored via shows on top), and a second span entry on the inner layers
// only: whether a rectangle above the vias reaches a pad on layer 1 differs
// by span and side, and must, whatever the order of the vias in the pick.
TEST(PickVias, ARectangleTellsViasOfOnePadstackApartBySpanAndSide) {
  PickBoard b;
  qeLibStack* stack = b.Stack({{1, 40}, {2, 40}, {3, 40}, {4094, 4}});
  ASSERT_EQ(stack->AddBuildup(1, 4094), 0);
  ASSERT_EQ(stack->AddBuildup(2, 3), 1);
  const struct {
    int32_t span;
    bool mirrored;
    bool picked;
  } kinds[] = {
      {0, false, true},   // the large top pad reaches the rectangle
      {0, true, false},   // seen from below: the small pad
      {1, false, false},  // inner layers only
  };
  std::vector<qeCadPcb*> vias;
  std::vector<qeObjCad*> expected;
  for (int round = 0; round < 2; ++round)
    for (const auto& kind : kinds) {
      const double x = 100.0 * static_cast<double>(vias.size());
      auto* via = static_cast<qeInstVia*>(stack->CreateInstance(x, 0, 0, kind.mirrored, false));
      via->SetSpanIndex(kind.span);
      b.board.AddChild(via);
      vias.push_back(via);
      if (kind.picked) expected.push_back(via);
    }
  b.Candidates(vias);
  for (int32_t layer : {2, 3, 4094}) b.filter.SetLayerFlag(layer, false);
  // 12 above the centres: inside a radius of 20, outside one of 2.
  b.filter.rects.Add(qeRect(-50, 12, 1000, 30));
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), expected);
}

TEST(PickSegments, ThinSegmentUsesTwentyPixelPickWidth) {
  const struct {
    double width;
    double scale;
    double y;
    bool hit;
  } cases[] = {
      {2, 1, 9, true},      // 9 pixels from the centre line
      {2, 1, 11, false},    // 11 pixels
      {2, 2, 4.5, true},    // 9 pixels at two pixels per unit
      {2, 2, 5.5, false},   // 11 pixels
      {40, 1, 19, true},    // wide enough: its own half width counts
      {40, 1, 21, false},
      {2, -2, 4.5, true},   // a mirrored view: the scale's size counts
      {2, -2, 5.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " @" << c.scale << " y=" << c.y);
    PickBoard b;
    OneSegmentTrace t(c.width);
    b.Candidates({&t.trace});
    b.filter.transform.scaleX = c.scale;
    b.filter.points.Add(qePoint(50, c.y));
    qeSelHit::PickSegments(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked().size(), c.hit ? 1u : 0u);
  }
}

TEST(PickSegments, LayerRulesAndHiddenSegments) {
  PickBoard b;
  OneSegmentTrace lower(2, 3);
  OneSegmentTrace upper(2, 2);
  b.Candidates({&lower.trace, &upper.trace});
  b.filter.points.Add(qePoint(50, 0));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&upper.seg});

  b.target.RemoveAll();
  upper.seg.SetFlags(qeObjCad::FLAG_HIDDEN);
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&lower.seg});

  b.target.RemoveAll();
  b.filter.SetLayerFlag(3, false);
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
}

TEST(PickSegments, RectanglesTouchingOneSegmentAppendItOnce) {
  PickBoard b;
  OneSegmentTrace t(2);
  b.Candidates({&t.trace});
  b.filter.rects.Add(qeRect(10, -5, 20, 5));
  b.filter.rects.Add(qeRect(15, -5, 30, 5));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&t.seg});

  // A rectangle off the stroke by more than half the width misses it.
  b.target.RemoveAll();
  b.filter.rects.RemoveAll();
  b.filter.rects.Add(qeRect(10, 2, 20, 8));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
}

TEST(StrokeTouchesRect, CrossingCornerAndEndDistances) {
  const qeRect rect(0, 0, 10, 10);
  const struct {
    qeLine line;
    double distance;
    bool touches;
  } cases[] = {
      {qeLine(-5, 5, 15, 5), 0, true},     // crosses
      {qeLine(12, -5, 12, 15), 0, false},  // beside
      {qeLine(12, -5, 12, 15), 2, true},   // a corner within 2
      {qeLine(11, 5, 20, 5), 1, true},     // an end within 1 of a side
      {qeLine(11, 5, 20, 5), 0.5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qeSelHit::StrokeTouchesRect(rect, c.line, c.distance), c.touches)
        << c.line.start.x << "," << c.line.start.y << " d=" << c.distance;
}

TEST(PickGuides, NearestWinsAndEqualDistanceKeepsTheEarlier) {
  PickBoard b;
  // All three lie within the box growth of one unit at scale 1.
  qeNetSegGuide near, far, twin;
  near.Set(0, 0.5, 100, 0.5);
  far.Set(0, -0.9, 100, -0.9);
  twin.Set(0, -0.5, 100, -0.5);
  for (qeNetSegGuide* g : {&near, &far, &twin}) g->XUpdateBoundBox();
  b.filter.points.Add(qePoint(50, 0));
  b.Candidates({&far, &near});
  qeSelHit::PickGuides(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&near});

  b.target.RemoveAll();
  b.Candidates({&far, &twin, &near});
  qeSelHit::PickGuides(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&twin});
}

TEST(PickGuides, AMirroredViewPicksAsTheSameScaleUnmirrored) {
  // Pixels per unit of 0.5: a 20-pixel pick width is 40 units, and the
  // guide's box grows by half a unit.
  for (double scale : {0.5, -0.5}) {
    SCOPED_TRACE(scale);
    PickBoard b;
    qeNetSegGuide guide;
    guide.Set(0, 0, 100, 100);
    guide.XUpdateBoundBox();
    b.Candidates({&guide});
    b.filter.transform.scaleX = scale;
    b.filter.points.Add(qePoint(50, 40));  // about 7 units off the line
    qeSelHit::PickGuides(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked(), Objects{&guide});
    EXPECT_TRUE(b.filter.HitObject(&guide, nullptr, nullptr));
  }
}

TEST(CollectViaNets, BestViaGivesItsNetAndKnownNetsAreSkipped) {
  PickBoard b;
  qeInstVia* bottom = b.Via({{4094, 10}});
  qeInstVia* top = b.Via({{1, 10}});
  bottom->SetNetName("B");
  top->SetNetName("T");
  b.Candidates({bottom, top});
  b.filter.points.Add(qePoint(0, 0));
  qeSelHit::CollectViaNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("T"));
  EXPECT_FALSE(b.mgr.GetNetNames().Contains("B"));

  // Once "T" is known the top via no longer competes.
  qeSelHit::CollectViaNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("B"));
}

namespace {

// A fill on layer 1 over 0..100 whose one shape, stroked 4 wide, has a
// hole over 40..60.
struct HoledFill {
  HoledFill() {
    fill.SetLayer(1);
    fill.SetOutline(Square(0, 0, 100, 100));
    auto* shape = new qeNetShape();
    shape->SetOutline(Square(0, 0, 100, 100));
    shape->AddVoid(Square(40, 40, 60, 60));
    shape->width = 4;
    fill.AddShape(shape);
    fill.SetBoundBox(qeRect(-2, -2, 102, 102));
  }
  qeNetFill fill;
};

}  // namespace

TEST(PickFills, HoleMissesUnlessTheOutlineIsPicked) {
  const struct {
    qePoint point;
    bool outlineFlag;
    bool hit;
  } cases[] = {
      {qePoint(50, 50), false, false},  // deep in the hole
      {qePoint(50, 50), true, true},    // the fill's outline has no hole
      {qePoint(41, 50), false, true},   // within half the width of the hole's edge
      {qePoint(20, 20), false, true},
      {qePoint(101, 50), false, true},  // within half the width outside the outline
      {qePoint(101, 50), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " outline=" << c.outlineFlag);
    PickBoard b;
    HoledFill f;
    b.Candidates({&f.fill});
    b.filter.fillOutline = c.outlineFlag;
    b.filter.points.Add(c.point);
    qeSelHit::PickFills(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked().size(), c.hit ? 1u : 0u);
  }
}

TEST(PickFills, RectangleInsideAHoleMissesAndTwoRectanglesAppendOnce) {
  PickBoard b;
  HoledFill f;
  b.Candidates({&f.fill});
  b.filter.rects.Add(qeRect(45, 45, 55, 55));
  qeSelHit::PickFills(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());

  b.filter.rects.Add(qeRect(-10, 45, 5, 55));
  b.filter.rects.Add(qeRect(-10, 50, 5, 60));
  qeSelHit::PickFills(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), std::vector<qeObjCad*>{&f.fill});
}

TEST(CollectSegmentNets, TracesOfKnownNetsAreSkipped) {
  PickBoard b;
  OneSegmentTrace upper(2, 1);
  OneSegmentTrace lower(2, 2);
  upper.trace.SetNetName("A");
  upper.seg.SetNetName("A");
  lower.trace.SetNetName("B");
  lower.seg.SetNetName("B");
  b.Candidates({&upper.trace, &lower.trace});
  b.filter.points.Add(qePoint(50, 0));
  qeSelHit::CollectSegmentNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("A"));
  EXPECT_FALSE(b.mgr.GetNetNames().Contains("B"));
  qeSelHit::CollectSegmentNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("B"));
  EXPECT_EQ(b.mgr.GetCandidates().GetAt(0), &upper.trace);
}

TEST(CollectGuideNets, NearestGuideGivesItsNetWithoutTheNameCondition) {
  PickBoard b;
  qeNetSegGuide a, c;
  a.Set(0, 0.5, 100, 0.5);
  c.Set(0, -0.2, 100, -0.2);
  a.SetNetName("A");
  c.SetNetName("C");
  for (qeNetSegGuide* g : {&a, &c}) g->XUpdateBoundBox();
  b.Candidates({&a, &c});
  b.filter.SetText("A");  // a net pick's pattern does not gate the guides
  b.filter.points.Add(qePoint(50, 0));
  qeSelHit::CollectGuideNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("C"));
  EXPECT_FALSE(b.mgr.GetNetNames().Contains("A"));
}
