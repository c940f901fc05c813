#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/qePolygonOps.h"
#include "polygon_test_util.h"

using namespace qeLibrary;
using namespace polytest;

namespace {

// Owns the polygons a split hands back.
struct SplitResult {
  ~SplitResult() {
    for (auto it = list.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  }
  qePolygon& operator[](int32_t i) { return *list.GetAt(i); }
  int32_t size() const { return list.GetCount(); }
  qeContainerLinear<qePolygon*> list;
};

void Split(qePolygon& keyhole, SplitResult& out) {
  qePolygonOperator op(&keyhole);
  op.SplitOutline(&out.list);
}

// Three-vertex circle: start east of the centre, the centre, the start.
qePolygon Circle(double cx, double cy, double r) {
  return Make({{cx + r, cy}, {cx, cy, 0, r}, {cx + r, cy}});
}

// The closed ring of the circle cut into `n` chords the way the join cuts it.
std::vector<qePoint> Chords(const qePolygon& circle, int32_t n) {
  qeContainerVector<qePoint> points;
  int32_t count = 0;
  circle.FlattenArcs(n, &points, count);
  qePolygon ring;
  ring.AppendPoints(points, count);
  ring.RemoveRedundantPoints();
  return Points(ring);
}

}  // namespace

TEST(PolygonOffset, SquareGrowsAndShrinksWhicheverWayItRuns) {
  for (bool clockwise : {false, true}) {
    for (double d : {1.0, -1.0}) {
      qePolygon square = Box(0, 0, 10, 10);
      if (clockwise) square.Reverse();
      qePolygon out;
      ASSERT_EQ(qePolygonOperator::OffsetPolygon(&square, &out, 32, d), &out);
      EXPECT_TRUE(out.IsClosed());
      EXPECT_TRUE(SameRing(out, Points(Box(-d, -d, 10 + d, 10 + d))))
          << "clockwise " << clockwise << " d " << d << " " << Text(Points(out));
    }
  }
}

TEST(PolygonOffset, MitredCornersOfAConcaveOutline) {
  qePolygon l = Make({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}});
  qePolygon out;
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&l, &out, 8, 1));
  EXPECT_TRUE(SameRing(out, {{-1, -1}, {21, -1}, {21, 11}, {11, 11}, {11, 21}, {-1, 21}, {-1, -1}}))
      << Text(Points(out));
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&l, &out, 8, -1));
  EXPECT_TRUE(SameRing(out, {{1, 1}, {19, 1}, {19, 9}, {9, 9}, {9, 19}, {1, 19}, {1, 1}}))
      << Text(Points(out));
  EXPECT_FALSE(out.GetBounds().IsEmpty());
  EXPECT_EQ(out.GetBounds().GetMaxX(), 19);
}

TEST(PolygonOffset, ArcModeZeroKeepsArcsAndResizesThem) {
  // A square with its top right corner rounded (radius 2).
  qePolygon rounded = Make({{0, 0}, {10, 0}, {10, 8}, {8, 8, 0, 2}, {8, 10}, {0, 10}, {0, 0}});
  qePolygon out;
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&rounded, &out, 0, 1));
  EXPECT_TRUE(SameVertices(out, {{-1, -1}, {11, -1}, {11, 8}, {8, 8, 0, 3}, {8, 11}, {-1, 11}, {-1, -1}}));

  // Cut into chords instead, the arc's end points move out along the radius.
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&rounded, &out, 36, 1));
  EXPECT_FALSE(out.HasArcs());
  EXPECT_GT(out.GetCount(), 7);
}

TEST(PolygonOffset, OblongKeepsItsArcsInModeZero) {
  qePolygon slot = Make({{-5, -2}, {5, -2}, {5, 0, 0, 2}, {5, 2}, {-5, 2}, {-5, 0, 0, 2}, {-5, -2}});
  qePolygon out;
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&slot, &out, 0, 1));
  EXPECT_TRUE(SameVertices(out, {{-5, -3}, {5, -3}, {5, 0, 0, 3}, {5, 3}, {-5, 3}, {-5, 0, 0, 3}, {-5, -3}}));
  qePoint centre;
  qeSize size;
  ASSERT_TRUE(out.GetOblongShape(&centre, &size));
  EXPECT_EQ(size.width, 16);
  EXPECT_EQ(size.height, 6);
  EXPECT_NEAR(out.GetBounds().GetMaxX(), 8, 1e-9);
}

TEST(PolygonOffset, OpenOutlineStaysOpenAndSameObjectWorks) {
  qePolygon open = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  qePolygon out;
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&open, &out, 32, 1));
  // One vertex per source vertex, the first formed with the edge back from the last.
  EXPECT_TRUE(SameVertices(out, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}}));
  EXPECT_TRUE(SameVertices(open, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));  // still open

  for (int32_t mode : {0, 2, 32}) {
    qePolygon same = Box(0, 0, 10, 10);
    ASSERT_EQ(qePolygonOperator::OffsetPolygon(&same, &same, mode, 2), &same) << mode;
    EXPECT_TRUE(SameRing(same, Points(Box(-2, -2, 12, 12)))) << mode;
  }
}

TEST(PolygonOffset, Circles) {
  qePolygon single = Make({{0, 0, 0, -2}});
  qePolygon out;
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&single, &out, 0, 0.5));
  EXPECT_TRUE(SameVertices(out, {{0, 0, 0, -2.5}}));
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&single, &single, 0, 0.5));
  EXPECT_TRUE(SameVertices(single, {{0, 0, 0, -2.5}}));

  // A lone centre vertex has no chords: no outline to offset, but the
  // destination holds the grown circle.
  qePolygon lone = Make({{0, 0, 0, -2}});
  EXPECT_EQ(qePolygonOperator::OffsetPolygon(&lone, &out, 32, 0.5), nullptr);
  EXPECT_TRUE(SameVertices(out, {{0, 0, 0, -2.5}}));

  qePolygon three = Circle(0, 0, 10);
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&three, &out, 0, 1));
  EXPECT_TRUE(SameVertices(out, {{11, 0}, {0, 0, 0, 11}, {11, 0}}));
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&three, &out, 32, 1));
  EXPECT_FALSE(out.IsCircle());
  EXPECT_TRUE(out.IsClosed());
  EXPECT_FALSE(out.HasArcs());
  for (const qePoint& p : Points(out)) EXPECT_GT(p.GetDistance(qePoint(0, 0)), 10.9);

  // Cut into chords in place: the chords come from the circle as it was.
  qePolygon inPlace = Circle(0, 0, 10);
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&inPlace, &inPlace, 32, 1));
  EXPECT_TRUE(SameVertices(inPlace, Points(out)));
}

TEST(PolygonOffset, TooFewPointsOrVanishingCorners) {
  qePolygon line = Make({{0, 0}, {5, 0}});
  qePolygon out = Box(0, 0, 1, 1);
  EXPECT_EQ(qePolygonOperator::OffsetPolygon(&line, &out, 32, 1), nullptr);
  EXPECT_EQ(out.GetCount(), 5);  // left as it was
  EXPECT_EQ(qePolygonOperator::OffsetPolygon(nullptr, &out, 32, 1), nullptr);
  EXPECT_EQ(qePolygonOperator::OffsetPolygon(&line, nullptr, 32, 1), nullptr);

  // Collinear vertices go first: the middle of three in a row makes no corner.
  qePolygon withMiddle = Make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  ASSERT_TRUE(qePolygonOperator::OffsetPolygon(&withMiddle, &out, 32, 1));
  EXPECT_EQ(out.GetCount(), 5);

  // A sliver of a trapezoid whose two upper corners are too flat to meet:
  // the offset leaves nothing rather than a two-corner polygon.
  qePolygon sliver = Make({{0, 0}, {2e-5, 0}, {1.5e-5, 5e-6}, {0.5e-5, 5e-6}, {0, 0}});
  out = Box(0, 0, 1, 1);
  EXPECT_EQ(qePolygonOperator::OffsetPolygon(&sliver, &out, 32, 1e-6), &out);
  EXPECT_EQ(out.GetCount(), 0);
  EXPECT_TRUE(out.GetBounds().IsEmpty());
}

TEST(PolygonKeyhole, TwoCircularHolesJoinAndSplitBack) {
  qePolygon outline = Box(0, 0, 100, 100);
  qePolygon left = Circle(30, 50, 10), right = Circle(70, 50, 10);
  qeContainerVector<qePolygon*> holes;
  holes.Add(&left);
  holes.Add(&right);

  qePolygonOperator op;
  ASSERT_EQ(op.Offset(32, &outline, holes, 0), &outline);
  EXPECT_EQ(op.GetPolygon(), &outline);
  EXPECT_TRUE(outline.IsClosed());
  EXPECT_FALSE(outline.TestOrientation());  // counter-clockwise
  EXPECT_FALSE(outline.HasArcs());
  // The outline's 5 vertices; per hole its start point and 32 chord points,
  // its top vertex again to close it, and the bridge's upper end twice.
  EXPECT_EQ(outline.GetCount(), 5 + 2 * (33 + 1 + 2));

  SplitResult parts;
  Split(outline, parts);
  ASSERT_EQ(parts.size(), 3);
  EXPECT_TRUE(SameRing(parts[0], Points(Box(0, 0, 100, 100)))) << Text(Points(parts[0]));
  int matched = 0;
  for (int32_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(parts[i].IsClosed());
    matched += SameRing(parts[i], Chords(left, 32)) + SameRing(parts[i], Chords(right, 32));
  }
  EXPECT_EQ(matched, 2);
}

TEST(PolygonKeyhole, LowerHoleHangsOnTheHoleAboveIt) {
  qePolygon outline = Box(0, 0, 100, 100);
  qePolygon upper = Box(20, 60, 40, 80), lower = Box(25, 20, 35, 40);
  qeContainerVector<qePolygon*> holes;
  holes.Add(&lower);
  holes.Add(&upper);
  qePolygonOperator op;
  op.Offset(32, &outline, holes, 0);
  const std::vector<qePoint> joined = Points(outline);
  // The lower hole's top vertex is (35, 40); its bridge ends on the upper
  // hole's bottom edge at y 60, not on the outline at y 100.
  int onUpper = 0, onOutline = 0;
  for (const qePoint& p : joined) {
    onUpper += p == qePoint(35, 60);
    onOutline += p == qePoint(35, 100);
  }
  EXPECT_EQ(onUpper, 2);
  EXPECT_EQ(onOutline, 0);

  SplitResult parts;
  Split(outline, parts);
  ASSERT_EQ(parts.size(), 3) << Text(joined);
  EXPECT_TRUE(SameRing(parts[0], Points(Box(0, 0, 100, 100))));
  EXPECT_TRUE(SameRing(parts[1], Points(upper)) || SameRing(parts[2], Points(upper)));
  EXPECT_TRUE(SameRing(parts[1], Points(lower)) || SameRing(parts[2], Points(lower)));
}

TEST(PolygonKeyhole, HolesWithTheSameTopVertexAreAllJoined) {
  // Two triangles meeting in their top vertex, and the same hole given twice.
  qePolygon outline = Box(0, 0, 100, 100);
  qePolygon a = Make({{50, 60}, {40, 40}, {48, 40}, {50, 60}});
  qePolygon b = Make({{50, 60}, {52, 40}, {60, 40}, {50, 60}});
  qeContainerVector<qePolygon*> holes;
  holes.Add(&a);
  holes.Add(&b);
  holes.Add(&b);
  qePolygonOperator op;
  op.Offset(8, &outline, holes, 0);
  int left = 0, right = 0;
  for (const qePoint& p : Points(outline)) {
    left += p == qePoint(40, 40);
    right += p == qePoint(60, 40);
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
}

TEST(PolygonKeyhole, OffsetHolesLinesAndHolesOutside) {
  qePolygon outline = Box(0, 0, 100, 100);
  qePolygon hole = Box(40, 40, 60, 60);
  qePolygon line = Make({{10, 10}, {20, 10}, {10, 10}});
  qePolygon outside = Box(200, 40, 220, 60);
  qeContainerVector<qePolygon*> holes;
  holes.Add(&line);
  holes.Add(&hole);
  holes.Add(&outside);
  holes.Add(nullptr);
  qePolygonOperator op;
  op.Offset(32, &outline, holes, 2);  // holes grow by 2

  SplitResult parts;
  Split(outline, parts);
  ASSERT_EQ(parts.size(), 2) << Text(Points(parts[0]));
  EXPECT_TRUE(SameRing(parts[1], Points(Box(38, 38, 62, 62)))) << Text(Points(parts[1]));
  EXPECT_TRUE(SameRing(hole, Points(Box(40, 40, 60, 60))));  // the hole itself is kept
}

TEST(PolygonKeyhole, OpenHoleIsClosedBeforeItIsJoined) {
  qePolygon outline = Box(0, 0, 100, 100);
  qePolygon open = Make({{40, 40}, {60, 40}, {60, 60}, {40, 60}});
  qeContainerVector<qePolygon*> holes;
  holes.Add(&open);
  qePolygonOperator op;
  op.Offset(32, &outline, holes, 0);
  SplitResult parts;
  Split(outline, parts);
  ASSERT_EQ(parts.size(), 2);
  EXPECT_TRUE(SameRing(parts[1], Points(Box(40, 40, 60, 60))));
}

TEST(PolygonKeyhole, ClockwiseOutlineIsTurnedAndPlainPolygonSplitsToItself) {
  qePolygon outline = Box(0, 0, 100, 100);
  outline.Reverse();
  qePolygon hole = Box(40, 40, 60, 60);
  hole.Reverse();
  qeContainerVector<qePolygon*> holes;
  holes.Add(&hole);
  qePolygonOperator op;
  op.Offset(32, &outline, holes, 0);
  EXPECT_FALSE(outline.TestOrientation());
  SplitResult parts;
  Split(outline, parts);
  EXPECT_EQ(parts.size(), 2);

  qePolygon plain = Make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  SplitResult one;
  Split(plain, one);
  ASSERT_EQ(one.size(), 1);
  EXPECT_TRUE(SameVertices(one[0], {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  EXPECT_EQ(one[0].GetBounds().GetMaxX(), 10);

  qePolygon empty;
  SplitResult none;
  Split(empty, none);
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0].GetCount(), 0);
}

TEST(PolygonKeyhole, GridOfHolesUnderAJaggedTopSplitsIntoEveryHole) {
  // A top edge of teeth, so bridges land on slanted edges, on vertices and
  // on the holes above.
  qePolygon outline = Make({{0, 0}, {100, 0}, {100, 100}});
  for (int x = 90; x >= 0; x -= 10) {
    outline.AddPoint({x + 5.0, x % 20 ? 104.0 : 97.0}, false);
    outline.AddPoint({double(x), 100}, false);
  }
  outline.AddPoint({0, 0}, false);
  std::vector<std::unique_ptr<qePolygon>> owned;
  qeContainerVector<qePolygon*> holes;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      const double x = 8 + col * 18 + row * 2, y = 8 + row * 22;
      owned.push_back(std::make_unique<qePolygon>(Box(x, y, x + 8, y + 9)));
      holes.Add(owned.back().get());
    }
  }
  const std::vector<qePoint> original = Points(outline);
  qePolygonOperator op;
  op.Offset(32, &outline, holes, 0);

  SplitResult parts;
  Split(outline, parts);
  ASSERT_EQ(parts.size(), 21);
  qePolygon cleaned;
  for (const qePoint& p : original) cleaned.AddPoint(p, false);
  cleaned.RemoveRedundantPoints();
  EXPECT_TRUE(SameRing(parts[0], Points(cleaned))) << Text(Points(parts[0]));
  for (const auto& hole : owned) {
    int found = 0;
    for (int32_t i = 1; i < parts.size(); ++i) found += SameRing(parts[i], Points(*hole));
    EXPECT_EQ(found, 1) << Text(Points(*hole));
  }
}
