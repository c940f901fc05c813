/*
 * Checks that transforms and free functions carry whole polygons along, with arc radii and bounds
 * kept in step with the moved vertices.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

using namespace qeLibrary;

namespace {

// A unit square from (0, 0) with a counter-clockwise arc centre in the middle.
std::unique_ptr<qePolygon> Square() {
  // A vertex with nonzero r is an arc centre between the arc's two ends. Here the arc from (2, 0)
  // to (2, 2) bulges to x = 3.
  auto p = std::make_unique<qePolygon>();
  p->AddPoint(qePoint(0, 0), true);
  p->AddPoint(qePoint(2, 0), true);
  p->AddPoint(qePoint(2, 1, 0, 1), true);
  p->AddPoint(qePoint(2, 2), true);
  p->AddPoint(qePoint(0, 2), true);
  return p;
}

}  // namespace

TEST(TransformPolygon, MirrorTurnsArcsAndRecomputesBounds) {
  auto p = Square();
  qeTransform t;
  t.Translate(10, 0);
  t.Scale(-1, 1);
  // The copy must be taken before the original is changed in place, or it would be transformed
  // twice. Both map x to 10 - x.
  std::unique_ptr<qePolygon> copy(t.GetTransformedPolygon(p.get()));
  t.TransformPolygon(p.get());
  for (qePolygon* q : {p.get(), copy.get()}) {
    ASSERT_EQ(q->GetCount(), 5);
    EXPECT_EQ(q->GetAt(1), qePoint(8, 0));
    EXPECT_EQ(q->GetAt(2).r, -1);
    EXPECT_EQ(q->GetBounds().GetMaxX(), 10);
  }
  t.TransformPolygon(nullptr);
}

TEST(TransformPolygon, RectCornersAndFreeRotationsAndMoves) {
  qeTransform t;
  t.Rotate(90);
  std::unique_ptr<qePolygon> corners(t.TransformRectToPolygon(qeRect(0, 0, 2, 1)));
  EXPECT_EQ(corners->GetCount(), 4);
  EXPECT_EQ(corners->GetBounds().GetMinX(), -1);
  EXPECT_EQ(corners->GetBounds().GetMaxY(), 2);

  auto p = Square();
  // The steps build on each other: the first vertex goes from (0, 0) to (2, 2), then (-2, 2), (3,
  // 1) and (4, 2).
  qeRotatePolygonAbout(p.get(), 180, 1, 1);
  EXPECT_EQ(p->GetAt(1), qePoint(0, 2));
  EXPECT_EQ(p->GetAt(2).r, 1);  // rotation keeps radii
  qeRotatePolygon(p.get(), 90);
  EXPECT_EQ(p->GetAt(0), qePoint(-2, 2));
  qeMovePolygonByPoint(p.get(), qePoint(5, -1));
  EXPECT_EQ(p->GetAt(0), qePoint(3, 1));
  qeMovePolygon(p.get(), 1, 1);
  EXPECT_EQ(p->GetAt(0), qePoint(4, 2));
  EXPECT_EQ(p->GetBounds().GetMaxX(), 6);  // the arc about (5, 0) reaches x = 6
}
