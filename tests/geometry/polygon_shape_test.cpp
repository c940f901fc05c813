/*
 * Checks qePolygon's shape queries against small literal outlines: recognising rectangles,
 * oblongs, rings and lines, then finding extreme vertices, containment, winding and the edge above
 * a point. An outline is a list of vertices in which a non-zero fourth value marks an arc centre,
 * standing between the arc's start and end, with that value as its signed radius. Recognition
 * therefore depends on vertex order and count as well as on geometry. Arc-aware containment and
 * winding checks first flatten the arcs into a point list and pass its count along.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "polygon_test_util.h"

using namespace qeLibrary;
using namespace polytest;

TEST(PolygonShape, AxisRectangle) {
  qeRect rect;
  EXPECT_TRUE(Make({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}).IsAxisRectangle(&rect));
  EXPECT_EQ(rect.x1, 0);
  // The rectangle carries its upper edge in y1 and its lower edge in y2, so y1 is the larger value
  // here.
  EXPECT_EQ(rect.y1, 5);
  EXPECT_EQ(rect.x2, 10);
  EXPECT_EQ(rect.y2, 0);
  EXPECT_TRUE(Make({{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}).IsAxisRectangle(nullptr));

  // In turn: a repeated closing vertex, a slanted closing edge, and a right side that leans from x
  // 10 to 11.
  EXPECT_FALSE(Make({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {0, 0}}).IsAxisRectangle(&rect));
  EXPECT_FALSE(Make({{0, 0}, {10, 0}, {10, 5}, {10, 8}, {0, 0}}).IsAxisRectangle(&rect));
  EXPECT_FALSE(Make({{0, 0}, {10, 0}, {11, 5}, {0, 5}, {0, 0}}).IsAxisRectangle(&rect));

  // The bounds query first drops collinear vertices and closes the copy.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_TRUE(Make({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}}).GetAxisRectangleBounds(&x1, &y1, &x2, &y2));
  EXPECT_EQ(x1, 0);
  // Unlike the rectangle above, these outputs are plain minima and maxima, with y1 the lower edge.
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 10);
  EXPECT_EQ(y2, 5);
  EXPECT_FALSE(Make({{0, 0}, {10, 0}, {5, 5}, {0, 0}}).GetAxisRectangleBounds(&x1, &y1, &x2, &y2));
}

TEST(PolygonShape, OblongBothDirectionsAndUpright) {
  for (double r : {2.0, -2.0}) {
    const qePolygon oblong =
        Make({{-5, -2}, {5, -2}, {5, 0, 0, r}, {5, 2}, {-5, 2}, {-5, 0, 0, r}, {-5, -2}});
    // The preset values reveal which members the call overwrites.
    qePoint centre(9, 9, 3, 0);
    qeSize size;
    ASSERT_TRUE(oblong.GetOblongShape(&centre, &size)) << r;
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(centre.z, 3);  // only x and y are written
    // The centres lie 10 apart and each end adds its radius of 2, giving 14; the height is twice
    // the radius.
    EXPECT_EQ(size.width, 14);
    EXPECT_EQ(size.height, 4);
  }
  const qePolygon upright =
      Make({{2, -5}, {2, 5}, {0, 5, 0, 2}, {-2, 5}, {-2, -5}, {0, -5, 0, 2}, {2, -5}});
  qeSize size;
  ASSERT_TRUE(upright.GetOblongShape(nullptr, &size));
  EXPECT_EQ(size.width, 4);
  EXPECT_EQ(size.height, 14);

  // Unequal radii, or ends of unequal chords, are no oblong.
  EXPECT_FALSE(Make({{-5, -2}, {5, -2}, {5, 0, 0, 2}, {5, 2}, {-5, 2}, {-5, 0, 0, 3}, {-5, -2}})
                   .GetOblongShape(nullptr, nullptr));
  EXPECT_FALSE(Make({{-5, -2}, {5, -2}, {5, 0, 0, 2}, {5, 2}, {-5, 3}, {-5, 0, 0, 2}, {-5, -2}})
                   .GetOblongShape(nullptr, nullptr));
}

TEST(PolygonShape, Ring) {
  // The outer circle of radius 5 runs first, then a bridge to (3, 0), the inner circle with the
  // opposite sign, and the bridge back.
  const qePolygon ring = Make({{5, 0}, {0, 0, 0, 5}, {5, 0}, {3, 0}, {0, 0, 0, -3}, {3, 0}, {5, 0}});
  qePoint centre;
  double mean = 0, width = 0;
  ASSERT_TRUE(ring.GetRingShape(&centre, &mean, &width));
  // The mean radius is (5 + 3) / 2 = 4 and the width is 5 - 3 = 2.
  EXPECT_EQ(mean, 4);
  EXPECT_EQ(width, 2);
  // The outer radius comes along in the centre's fourth value, whereas the oblong query writes x
  // and y only.
  EXPECT_EQ(centre, qePoint(0, 0, 0, 5));
  EXPECT_FALSE(ring.GetOblongShape(nullptr, nullptr));  // the centres coincide

  const qePolygon offCentre =
      Make({{5, 0}, {0, 0, 0, 5}, {5, 0}, {3, 0}, {0, 1, 0, -3}, {3, 0}, {5, 0}});
  EXPECT_FALSE(offCentre.GetRingShape(nullptr, nullptr, nullptr));
}

TEST(PolygonShape, LineEnds) {
  double x1, y1, x2, y2;
  // Retracing the same segment still counts as a line, and the end with the smaller x is reported
  // first although the list starts at x 3.
  ASSERT_TRUE(Make({{3, 1}, {1, 1}, {3, 1}, {1, 1}}).GetLineEnds(x1, y1, x2, y2));
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y1, 1);
  EXPECT_EQ(x2, 3);
  EXPECT_EQ(y2, 1);
  EXPECT_FALSE(Make({{0, 0}, {1, 0}, {1, 1}}).GetLineEnds(x1, y1, x2, y2));
  EXPECT_FALSE(Make({{0, 0}, {0, 0, 0, 1}, {0, 0}}).GetLineEnds(x1, y1, x2, y2));
  EXPECT_FALSE(Make({{0, 0}}).GetLineEnds(x1, y1, x2, y2));
  EXPECT_FALSE(qePolygon().GetLineEnds(x1, y1, x2, y2));
}

TEST(PolygonShape, ExtremeVerticesBreakTiesOnTheOtherAxis) {
  const qePolygon p = Make({{0, 0}, {4, 10}, {6, 10}, {10, 3}, {10, 1}, {0, 10}, {0, 0}});
  qePoint v;
  // Vertices 1, 2 and 5 share y 10, and the largest x wins. On the left the highest y wins, and on
  // the right the lowest.
  EXPECT_EQ(p.GetTopVertex(&v), 2);
  EXPECT_EQ(v, qePoint(6, 10));
  EXPECT_EQ(p.GetLeftVertex(&v), 5);
  EXPECT_EQ(p.GetRightVertex(&v), 4);
  EXPECT_EQ(v, qePoint(10, 1));
  EXPECT_EQ(qePolygon().GetTopVertex(nullptr), -1);
}

TEST(PolygonShape, ContainmentOfTheSquareByEdge) {
  const qePolygon square = Box(0, 0, 10, 10);
  struct Case {
    qePoint point;
    bool inside;
  } cases[] = {
      {{5, 5}, true},    {{0, 5}, true},   {{5, 0}, true},  // left and bottom edges are inside
      {{10, 5}, false},  {{5, 10}, false},                  // right and top edges outside
      {{15, 5}, false},  {{-1, 5}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(square.ContainsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(PolygonShape, ContainmentAndOrientationWithArcs) {
  // The upper half disc: (-10, 0) -> (10, 0), then counter-clockwise round
  // the centre back to (-10, 0).
  const qePolygon halfDisc = Make({{-10, 0}, {10, 0}, {0, 0, 0, 10}, {-10, 0}});
  const qePoint under(0, 8);
  // Taken as corners the arc centre flattens the outline to nothing ...
  EXPECT_FALSE(halfDisc.ContainsPoint(under));
  // Without a scratch container the arcs are not flattened, so the result matches ContainsPoint.
  EXPECT_FALSE(qeIsPointInPolygon(under, halfDisc, nullptr));
  // ... flattened, the arc is respected.
  qeContainerVector<qePoint> scratch;
  EXPECT_TRUE(qeIsPointInPolygon(under, halfDisc, &scratch));
  EXPECT_FALSE(qeIsPointInPolygon(qePoint(0, 10.5), halfDisc, &scratch));
  // This point is inside the bounding box but about 12.7 from the centre, beyond the radius of 10.
  EXPECT_FALSE(qeIsPointInPolygon(qePoint(9, 9), halfDisc, &scratch));

  int32_t count = 0;
  halfDisc.FlattenArcs(36, &scratch, count);
  // The result is 2 for counter-clockwise, 1 for clockwise and -1 when the count is too small to
  // enclose an area.
  EXPECT_EQ(halfDisc.GetPointListOrientation(scratch, count), 2);
  qePolygon reversed = halfDisc;
  reversed.Reverse();  // now clockwise: the radius changes sign with the order
  reversed.FlattenArcs(36, &scratch, count);
  EXPECT_EQ(reversed.GetPointListOrientation(scratch, count), 1);
  EXPECT_EQ(halfDisc.GetPointListOrientation(scratch, 2), -1);
}

TEST(PolygonShape, OrientationOfConvexAndReflexStarts) {
  qePolygon square = Box(0, 0, 10, 10);
  EXPECT_FALSE(square.TestOrientation());
  square.Reverse();
  EXPECT_TRUE(square.TestOrientation());

  // Counter-clockwise, and the first corner tested is reflex: the turn there
  // runs against the outline's direction.
  qePolygon notch = Make({{10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}});
  EXPECT_FALSE(notch.TestOrientation());
  notch.Reverse();
  EXPECT_TRUE(notch.TestOrientation());

  // A lone circle has no corners to test, so the sign of its radius decides: negative is
  // clockwise.
  EXPECT_TRUE(Make({{0, 0, 0, -5}}).TestOrientation());
  EXPECT_FALSE(Make({{0, 0, 0, 5}}).TestOrientation());
}

TEST(PolygonShape, EdgeAbove) {
  const qePolygon square = Box(0, 0, 10, 10);
  qePoint hit;
  bool onVertex = true;
  // The result is the index of the edge's end vertex: the top edge runs from vertex 2 to vertex 3.
  EXPECT_EQ(square.FindEdgeAbove({5, 5}, hit, onVertex), 3);
  EXPECT_EQ(hit, qePoint(5, 10));
  EXPECT_FALSE(onVertex);
  EXPECT_EQ(square.FindEdgeAbove({10, 5}, hit, onVertex), 2);
  EXPECT_EQ(hit, qePoint(10, 10));
  EXPECT_TRUE(onVertex);

  // The nearest of two edges above wins.
  const qePolygon twoLevels = Make({{0, 0}, {10, 0}, {10, 20}, {6, 20}, {6, 12}, {3, 12}, {3, 20}, {0, 20}, {0, 0}});
  EXPECT_EQ(twoLevels.FindEdgeAbove({4, 5}, hit, onVertex), 5);
  EXPECT_EQ(hit.y, 12);

  // With nothing above, the index is 0 and the height stays at DBL_MAX, so callers must check the
  // index before using the hit.
  EXPECT_EQ(square.FindEdgeAbove({20, 5}, hit, onVertex), 0);
  EXPECT_EQ(hit.y, DBL_MAX);
  EXPECT_FALSE(onVertex);
}
