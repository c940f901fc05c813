#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "polygon_test_util.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace polytest;

namespace {

void ExpectBounds(const qeRect& r, double x1, double y1, double x2, double y2, double tol = 1e-9) {
  EXPECT_NEAR(r.x1, x1, tol);
  EXPECT_NEAR(r.y1, y1, tol);
  EXPECT_NEAR(r.x2, x2, tol);
  EXPECT_NEAR(r.y2, y2, tol);
}

}  // namespace

TEST(Polygon, CopyingCopiesEveryVertexAndTheBounds) {
  qePolygon square = Box(0, 0, 10, 10);
  square.UpdateBounds();
  qeTest::MsgCapture reports;

  const qePolygon copy(square);
  EXPECT_TRUE(SameVertices(copy, Points(square)));
  ExpectBounds(copy.GetBounds(), 0, 0, 10, 10);

  qePolygon assigned = Make({{1, 1}});
  assigned = square;
  EXPECT_TRUE(SameVertices(assigned, Points(square)));

  // The copies are independent of the original.
  square.Move(5, 0);
  EXPECT_EQ(copy.GetAt(1).x, 10);
  EXPECT_EQ(reports.count(), 0u);

  std::unique_ptr<qePolygon> clone(square.Clone());
  EXPECT_TRUE(SameVertices(*clone, Points(square)));
  ExpectBounds(clone->GetBounds(), 5, 0, 15, 10);
}

TEST(Polygon, ClosedOpenAndCircle) {
  const qePolygon square = Box(0, 0, 10, 10);
  EXPECT_TRUE(square.IsClosed());
  EXPECT_FALSE(square.IsOpen());
  EXPECT_FALSE(square.IsCircle());

  const qePolygon triangleOpen = Make({{0, 0}, {10, 0}, {0, 0}});  // three vertices: open
  EXPECT_TRUE(triangleOpen.IsOpen());

  const qePolygon one = Make({{0, 0, 0, 5}});
  const qePolygon three = Make({{10, 0}, {0, 0, 0, 10}, {10, 0}});
  for (const qePolygon* c : {&one, &three}) {
    EXPECT_TRUE(c->IsCircle());
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->HasArcs());
    EXPECT_EQ(c->GetArcCount(), 1);
  }
  EXPECT_FALSE(Make({{0, 0}}).IsCircle());
  EXPECT_TRUE(Make({{1, 1}, {1.000001, 1}}).IsPoint());
  EXPECT_FALSE(Make({{1, 1}, {1.1, 1}}).IsPoint());
}

TEST(Polygon, BoundsOfCirclesAndArcs) {
  qePolygon ccw = Make({{0, 0, 0, 5}}, true);
  ExpectBounds(ccw.GetBounds(), -5, -5, 5, 5);
  qePolygon cw = Make({{0, 0, 0, -5}});
  cw.UpdateBounds();
  ExpectBounds(cw.GetBounds(), 5, 5, -5, -5);  // a clockwise circle stores its corners swapped

  // Exact box versus the box built vertex by vertex from chord points (the
  // highest chord point lies at 87 degrees).
  qePolygon half = Make({{10, 0}, {0, 0, 0, 10}, {-10, 0}}, true);
  ExpectBounds(half.GetBounds(), -10, 0, 10, 9.9863, 1e-4);
  half.UpdateBounds();
  ExpectBounds(half.GetBounds(), -10, 0, 10, 10);

  // A clockwise arc from north to east sweeps through no quarter direction
  // beyond its ends; the long way round it covers three.
  double minX = 0, minY = 0, maxX = 10, maxY = 10;
  qeExtendBoundsByArc({0, 10}, {0, 0, 0, -10}, {10, 0}, minX, minY, maxX, maxY);
  ExpectBounds(qeRect(minX, minY, maxX, maxY), 0, 0, 10, 10);
  qeExtendBoundsByArc({0, 10}, {0, 0, 0, 10}, {10, 0}, minX, minY, maxX, maxY);
  ExpectBounds(qeRect(minX, minY, maxX, maxY), -10, -10, 10, 10);

  qePolygon moved = Box(0, 0, 10, 10);
  moved.Move(-3, 2);
  ExpectBounds(moved.GetBounds(), -3, 2, 7, 12);
  moved.RemoveAll();
  EXPECT_TRUE(moved.GetBounds().IsEmpty());
}

TEST(Polygon, AnArcAddedAtOnceLeavesWhatItsTwoVerticesAddedOneByOneLeave) {
  // Each case: the vertices before the arc, then arcs as centre and end.
  const struct {
    const char* name;
    std::vector<qePoint> before;
    std::vector<std::pair<qePoint, qePoint>> arcs;
  } cases[] = {
      {"from an empty outline", {}, {{qePoint(0, 0, 0, 5), qePoint(5, 0)}}},
      {"after one point", {qePoint(5, 0)}, {{qePoint(0, 0, 0, 5), qePoint(0, 5)}}},
      {"counter-clockwise half", {qePoint(0, 0), qePoint(10, 0)}, {{qePoint(0, 0, 0, 10), qePoint(-10, 0)}}},
      {"clockwise quarter", {qePoint(0, 0), qePoint(0, 10)}, {{qePoint(0, 0, 0, -10), qePoint(10, 0)}}},
      {"arcs in a row", {qePoint(-3, -3), qePoint(10, 0)},
       {{qePoint(0, 0, 0, 10), qePoint(0, 10)}, {qePoint(0, 20, 0, -10), qePoint(-10, 20)},
        {qePoint(0, 20, 0, 10), qePoint(10, 20)}}},
      {"full circle", {qePoint(4, 0)}, {{qePoint(0, 0, 0, 4), qePoint(4, 0)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qePolygon byPoints, byArcs;
    for (const qePoint& p : c.before) {
      byPoints.AddPoint(p, true);
      byArcs.AddPoint(p, true);
    }
    for (const auto& [centre, end] : c.arcs) {
      byPoints.AddPoint(centre, true);
      byPoints.AddPoint(end, true);
      byArcs.AddArc(centre, end);
    }
    ASSERT_EQ(byArcs.GetCount(), byPoints.GetCount());
    for (int32_t i = 0; i < byPoints.GetCount(); ++i) {
      EXPECT_EQ(byArcs.GetAt(i).x, byPoints.GetAt(i).x) << i;
      EXPECT_EQ(byArcs.GetAt(i).y, byPoints.GetAt(i).y) << i;
      EXPECT_EQ(byArcs.GetAt(i).r, byPoints.GetAt(i).r) << i;
    }
    const qeRect a = byArcs.GetBounds(), p = byPoints.GetBounds();
    EXPECT_EQ(a.x1, p.x1);
    EXPECT_EQ(a.y1, p.y1);
    EXPECT_EQ(a.x2, p.x2);
    EXPECT_EQ(a.y2, p.y2);
  }
}

TEST(Polygon, EditsOfTheVertexList) {
  qePolygon square = Box(0, 0, 10, 10);
  square.RotateStart(1);
  EXPECT_TRUE(SameVertices(square, {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}));

  qePolygon arcs = Make({{10, 0}, {0, 0, 0, 10}, {-10, 0}});
  arcs.Reverse();
  EXPECT_TRUE(SameVertices(arcs, {{-10, 0}, {0, 0, 0, -10}, {10, 0}}));

  qePolygon open = Make({{0, 0}, {10, 0}, {10, 10}});
  open.Close();
  EXPECT_TRUE(SameVertices(open, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  open.Close();  // already closed
  EXPECT_EQ(open.GetCount(), 4);
  open.RemoveClosingPoint();
  EXPECT_EQ(open.GetCount(), 3);
  qePolygon circle = Make({{10, 0}, {0, 0, 0, 10}, {10, 0}});
  circle.RemoveClosingPoint();  // a circle has no closing vertex to lose
  EXPECT_EQ(circle.GetCount(), 3);
}

TEST(Polygon, InsertPolygonAtClampsTheIndex) {
  const qePolygon piece = Make({{7, 7}, {8, 8}});
  struct Case {
    const char* name;
    int32_t index;
    std::vector<qePoint> expected;
  } cases[] = {
      {"front", 0, {{7, 7}, {8, 8}, {0, 0}, {1, 0}, {9, 9}}},
      {"middle", 1, {{0, 0}, {7, 7}, {8, 8}, {1, 0}, {9, 9}}},
      {"end", 2, {{0, 0}, {1, 0}, {7, 7}, {8, 8}, {9, 9}}},
      {"beyond", 40, {{0, 0}, {1, 0}, {7, 7}, {8, 8}, {9, 9}}},
      {"negative", -3, {{7, 7}, {8, 8}, {0, 0}, {1, 0}, {9, 9}}},
  };
  for (const Case& c : cases) {
    qePolygon p = Make({{0, 0}, {1, 0}});
    p.InsertPolygonAt(c.index, piece);
    p.AddPoint({9, 9}, false);  // a later append follows the inserted copies
    EXPECT_TRUE(SameVertices(p, c.expected)) << c.name;
  }
  qePolygon empty;
  empty.InsertPolygonAt(0, piece);
  EXPECT_TRUE(SameVertices(empty, {{7, 7}, {8, 8}}));
  ExpectBounds(empty.GetBounds(), 7, 7, 8, 8);
}

TEST(Polygon, CleanUps) {
  qePolygon p = Make({{0, 0}, {0, 0}, {5, 0}, {10, 0.02}, {10, 10}});
  p.RemoveRedundantPoints();  // slopes 0 and 0.004 count as one line
  EXPECT_TRUE(SameVertices(p, {{0, 0}, {10, 0.02}, {10, 10}}));

  qePolygon spike = Make({{0, 0}, {10, 0}, {5, 0}, {5, 5}});
  spike.RemoveRedundantPoints();  // a spike running back along itself loses its tip
  EXPECT_TRUE(SameVertices(spike, {{0, 0}, {5, 0}, {5, 5}}));

  qePolygon nearArc = Make({{0, 0}, {5, 0}, {5, 5, 0, 2}, {10, 0}});
  nearArc.RemoveRedundantPoints();  // vertices next to an arc stay
  EXPECT_EQ(nearArc.GetCount(), 4);

  qePolygon simplified;
  Make({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 0}}).Simplify(&simplified, false, 4e-6);
  EXPECT_TRUE(SameVertices(simplified, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  const qePolygon circle = Make({{10, 0}, {0, 0, 0, 10}, {10, 0}}, true);
  circle.Simplify(&simplified, true, 4e-6);
  EXPECT_TRUE(SameVertices(simplified, Points(circle)));

  qePolygon copy;
  Make({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}).CopyWithoutRedundantPoints(&copy);
  EXPECT_TRUE(SameVertices(copy, {{0, 0}, {10, 0}, {10, 10}}));

  qePolygon dups = Make({{0, 0, 1, 0}, {0, 0, 2, 0}, {1, 0}, {1, 0, 0, 3}, {1, 0, 0, 3}});
  dups.RemoveDuplicatePoints();  // z plays no part, r does
  EXPECT_TRUE(SameVertices(dups, {{0, 0, 1, 0}, {1, 0}, {1, 0, 0, 3}}));
}

TEST(Polygon, FlatteningWritesChordsAndReusesTheVector) {
  qeContainerVector<qePoint> points;
  int32_t count = -1;
  Make({{0, 0, 0, 10}}).FlattenArcs(36, &points, count);
  EXPECT_EQ(count, 0);  // a circle of one centre vertex has no start to flatten from

  const qePolygon circle = Make({{10, 0}, {0, 0, 0, 10}, {10, 0}});
  circle.FlattenArcs(36, &points, count);
  ASSERT_EQ(count, 38);
  EXPECT_EQ(points.GetAt(0), qePoint(10, 0));
  EXPECT_NEAR(points.GetAt(1).x, 10 * std::cos(5 * M_PI / 180), 1e-5);
  EXPECT_NEAR(points.GetAt(36).y, 10 * std::sin(355 * M_PI / 180), 1e-5);
  EXPECT_EQ(points.GetAt(37), qePoint(10, 0));

  // A shorter outline overwrites the front and leaves the rest alone.
  Box(0, 0, 1, 1).FlattenArcs(36, &points, count);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(points.GetCount(), 38);
  EXPECT_EQ(points.GetAt(2), qePoint(1, 1));

  // An arc whose ends nearly meet outside a circle yields nothing.
  Make({{0, 0}, {10, 0}, {0, 0, 0, 10}, {10, 0.00001}, {0, 0}}).FlattenArcs(36, &points, count);
  EXPECT_EQ(count, 4);

  // By radius: the arc's own chord points between its two ends.
  const qePoint centre(0, 0, 0, 10);
  qeContainerVector<qePoint> direct;
  int32_t chords = 0;
  centre.GetArcPointsByRadius({10, 0}, {0, 10}, 1.0, direct, chords);
  Make({{10, 0}, centre, {0, 10}}).FlattenArcsByRadius(1.0, &points, count);
  EXPECT_EQ(count, 2 + chords);
  EXPECT_EQ(points.GetAt(count - 1), qePoint(0, 10));
  circle.FlattenArcs(36, nullptr, count);  // no vector: nothing happens
}

TEST(Polygon, ANewOutlineReadsAsOneAppendedToAnEmptyPolygon) {
  // A new outline is made from all its points at once: its vertices and
  // bounds must be those the same points appended to an empty polygon and
  // then bounded get, for circles, arcs, a lone point and an outline longer
  // than the reader's own room.
  std::vector<qePoint> many;
  for (int i = 0; i < 21; ++i) many.emplace_back(i * 1.5, (i % 3) * -2.0);
  struct Case {
    const char* name;
    std::vector<qePoint> points;
  } cases[] = {
      {"lone point", {{3, 4}}},
      {"lone circle", {{5, 5, 0, 2}}},
      {"two-vertex circle", {{7, 1}, {5, 1, 0, 2}}},
      {"arc", {{10, 0}, {0, 0, 0, 10}, {-10, 0}, {10, 0}}},
      {"rectangle", {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {"longer than the room", many},
  };
  for (const Case& c : cases) {
    qePolygon source;
    for (const qePoint& point : c.points) source.AddPoint(point, false);
    qeArchiveString ar;
    ar.SetVersion(20200101);
    ar.WritePolygon(&source);
    qeArchiveString fresh, onto;
    for (qeArchiveString* in : {&fresh, &onto}) {
      in->Load(ar.GetData(), ar.GetLength());
      in->SetVersion(20200101);
    }
    qePolygon* made = nullptr;
    fresh.ReadPolygon(made);
    auto* kept = new qePolygon;
    onto.ReadPolygon(kept);
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_FALSE(fresh.HasFailed() || onto.HasFailed()) << c.name;
    EXPECT_TRUE(SameVertices(*made, Points(*kept))) << c.name;
    EXPECT_EQ(made->GetCount(), kept->GetCount()) << c.name;
    const qeRect a = made->GetBounds(), b = kept->GetBounds();
    EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << c.name;
    EXPECT_TRUE(SameVertices(*made, c.points)) << c.name;
    // Both go back to wherever they came from.
    delete made;
    delete kept;
  }
}

TEST(Polygon, ArchiveFormRoundTrips) {
  const qePolygon arc = Make({{10, 0}, {0, 0, 0, 10}, {-10, 0}, {10, 0}});
  qeArchiveString ar;
  ar.SetVersion(20200101);
  ar.WritePolygon(&arc).WritePolygon(nullptr);

  qeArchiveString in;
  in.Load(ar.GetData(), ar.GetLength());
  in.SetVersion(20200101);
  qePolygon* read = nullptr;
  in.ReadPolygon(read);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(SameVertices(*read, Points(arc)));
  EXPECT_NEAR(read->GetBounds().y2, 10, 1e-9);
  qePolygon* absent = nullptr;
  in.ReadPolygon(absent);
  EXPECT_EQ(absent, nullptr);
  EXPECT_FALSE(in.HasFailed());
  delete read;

  // A count larger than the data fails the archive instead of reading on.
  qeTest::MsgCapture reports;
  qeArchiveString bad;
  const int32_t huge = 1000000;
  bad.Load(&huge, sizeof huge);
  qePolygon* none = nullptr;
  bad.ReadPolygon(none);
  EXPECT_TRUE(bad.HasFailed());
  EXPECT_EQ(none, nullptr);
}
