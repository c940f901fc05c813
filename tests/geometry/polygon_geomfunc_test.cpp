#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "polygon_test_util.h"

using namespace qeLibrary;
using namespace polytest;

namespace {

qeContainerVector<qePoint> Vec(std::initializer_list<qePoint> points) {
  qeContainerVector<qePoint> v;
  for (const qePoint& p : points) v.Add(p);
  return v;
}

}  // namespace

TEST(GeomFunc, PointAndRectangleTestsUseTheTolerance) {
  const qeRect box(10, 10, 0, 0);  // corners in any order
  EXPECT_TRUE(qeIsPointInRect({10.000003, 5}, box));
  EXPECT_FALSE(qeIsPointInRect({10.00001, 5}, box));
  EXPECT_TRUE(qeIsRectInRect(qeRect(1, 1, 10, 9), box));
  EXPECT_FALSE(qeIsRectInRect(qeRect(1, 1, 11, 9), box));
  for (auto [a, b, overlap] : {std::tuple{qeRect(0, 0, 10, 10), qeRect(10, 0, 20, 10), true},
                               std::tuple{qeRect(0, 0, 10, 10), qeRect(10.0001, 0, 20, 10), false},
                               std::tuple{qeRect(0, 0, 10, 10), qeRect(2, 2, 3, 3), true},
                               std::tuple{qeRect(0, 0, 10, 10), qeRect(0, -5, 10, -0.01), false}}) {
    EXPECT_EQ(qeIsRectOverlapping(a, b), overlap);
    EXPECT_EQ(qeIsRectOverlapping(b, a), overlap);
  }
}

TEST(GeomFunc, PointOnSegment) {
  EXPECT_TRUE(qeIsPointOnSegment({5, 3}, qeLine(5, 0, 5, 10)));
  EXPECT_FALSE(qeIsPointOnSegment({5, 11}, qeLine(5, 0, 5, 10)));
  EXPECT_TRUE(qeIsPointOnSegment({10, 2}, qeLine(10, 2, 0, 2)));
  EXPECT_FALSE(qeIsPointOnSegment({4, 2.001}, qeLine(10, 2, 0, 2)));
  EXPECT_TRUE(qeIsPointOnSegment({1, 1}, qeLine(0, 0, 2, 2)));
  EXPECT_FALSE(qeIsPointOnSegment({3, 3}, qeLine(0, 0, 2, 2)));
}

TEST(GeomFunc, PointInOutlineForms) {
  const qePolygon square = Box(0, 0, 10, 10);
  const auto ring = Vec({{0, 0}, {10, 0}, {10, 10}, {0, 10}});  // no closing point needed
  EXPECT_TRUE(qeIsPointInVertexList({5, 5}, square.GetVertices()));
  EXPECT_FALSE(qeIsPointInVertexList({5, 5}, qePolygon().GetVertices()));
  EXPECT_TRUE(qeIsPointInPointList({5, 5}, ring, 0, 4));
  EXPECT_FALSE(qeIsPointInPointList({10.5, 5}, ring, 0, 4));
  EXPECT_TRUE(qeIsPointInPointList({10.5, 5}, ring, 1, 4));    // a positive margin widens
  EXPECT_TRUE(qeIsPointInPointList({9.5, 5}, ring, 0, 4));
  EXPECT_FALSE(qeIsPointInPointList({9.5, 5}, ring, -1, 4));   // a negative one narrows
  EXPECT_FALSE(qeIsPointInPointList({5, 5}, ring, 0, 0));
  EXPECT_TRUE(qeIsPointInPointList({5, 5}, ring, 0, 99));      // a count beyond the vector is cut
}

// The indexed ring answers as the plain walk for every point: rings of
// many shapes (a plane's many-sided outline, a comb of teeth as tall as the
// ring, a level ring, rings with a coordinate that is not a finite number or
// too far apart to divide) against points at vertices, on edges, inside,
// outside and at random, and a count beyond the vector.
TEST(GeomFunc, IndexedRingAnswersAsThePlainWalk) {
  std::vector<std::pair<const char*, qeContainerVector<qePoint>>> rings;
  qeContainerVector<qePoint> circle, comb, star;
  for (int i = 0; i < 500; ++i) {
    const double a = i * 2 * 3.14159265358979 / 500;
    circle.Add({100 * std::cos(a), 100 * std::sin(a)});
    const double r = i % 2 == 0 ? 100 : 30;
    star.Add({r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i < 200; ++i) {
    comb.Add({i * 2.0, 0});
    comb.Add({i * 2.0 + 1, 1000});
  }
  comb.Add({400, -10});
  comb.Add({0, -10});
  rings.push_back({"circle", circle});
  rings.push_back({"star", star});
  rings.push_back({"comb", comb});
  rings.push_back({"square", Vec({{0, 0}, {10, 0}, {10, 10}, {0, 10}})});
  rings.push_back({"level", Vec({{0, 5}, {10, 5}, {20, 5}})});
  rings.push_back({"one point", Vec({{1, 1}})});
  rings.push_back({"not a number", Vec({{0, 0}, {10, std::nan("")}, {10, 10}, {0, 10}, {-5, 3}})});
  rings.push_back({"too far apart", Vec({{0, -1e308}, {10, 1e308}, {-10, 1e308}, {5, 0}})});
  rings.push_back({"infinite", Vec({{0, 0}, {10, HUGE_VAL}, {-10, 5}})});
  uint32_t seed = 12345;
  auto next = [&seed](double range) {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 2 * range;
  };
  for (const auto& [name, ring] : rings) {
    SCOPED_TRACE(name);
    std::vector<qePoint> points;
    for (int32_t i = 0; i < ring.GetCount(); ++i) {
      const qePoint& p = ring.GetAt(i);
      const qePoint& q = ring.GetAt((i + 1) % ring.GetCount());
      points.push_back(p);
      points.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2});
      points.push_back({p.x + 1e-9, p.y});
    }
    for (int i = 0; i < 3000; ++i) points.push_back({next(1100), next(1100)});
    points.push_back({5, std::nan("")});
    points.push_back({std::nan(""), 5});
    for (int32_t count : {ring.GetCount(), ring.GetCount() - 1, ring.GetCount() + 7, 0}) {
      const qePointListIndex index(ring, count);
      int32_t mismatches = 0, inside = 0;
      for (const qePoint& p : points) {
        const bool plain = qeIsPointInPointList(p, ring, 0, count);
        mismatches += index.Contains(p) != plain;
        inside += plain;
      }
      EXPECT_EQ(mismatches, 0) << "count " << count;
      if (count == ring.GetCount() && ring.GetCount() > 100) {
        EXPECT_GT(inside, 100);
      }
    }
  }
}

// The prepared ring answers as the plain overlap test for every chain:
// rings of many points (a circle, a star, a comb of tall teeth, one with a
// coordinate that is not a number, an open zigzag) against short chains placed inside,
// across an edge, along an edge, just within and just beyond the tolerance
// of a vertex, far off, and at random, with counts beyond and below the
// vectors.
TEST(GeomFunc, PreparedRingOverlapsAsThePlainTest) {
  std::vector<std::pair<const char*, qeContainerVector<qePoint>>> rings;
  qeContainerVector<qePoint> circle, star, comb, odd;
  for (int i = 0; i < 400; ++i) {
    const double a = i * 2 * 3.14159265358979 / 400;
    circle.Add({100 * std::cos(a), 100 * std::sin(a)});
    const double r = i % 2 == 0 ? 100 : 30;
    star.Add({r * std::cos(a), r * std::sin(a)});
    odd.Add({50 * std::cos(a), i == 200 ? std::nan("") : 50 * std::sin(a)});
  }
  for (int i = 0; i < 100; ++i) {
    comb.Add({i * 2.0, 0});
    comb.Add({i * 2.0 + 1, 100});
  }
  comb.Add({200, -10});
  comb.Add({0, -10});
  rings.push_back({"circle", circle});
  rings.push_back({"star", star});
  rings.push_back({"comb", comb});
  rings.push_back({"not a number", odd});
  rings.push_back({"two points", Vec({{0, 0}, {10, 10}})});
  // An open zigzag: chains across it meet it only by crossing one of its
  // segments, near the segment's end.
  qeContainerVector<qePoint> zigzag;
  for (int i = 0; i < 200; ++i) zigzag.Add({i * 10.0, (i % 2) * 10.0});
  rings.push_back({"zigzag", zigzag});
  uint32_t seed = 777;
  auto next = [&seed](double range) {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 2 * range;
  };
  for (const auto& [name, ring] : rings) {
    SCOPED_TRACE(name);
    std::vector<qeContainerVector<qePoint>> chains;
    for (int32_t i = 0; i < ring.GetCount(); i += 7) {
      const qePoint& p = ring.GetAt(i);
      const qePoint& q = ring.GetAt((i + 1) % ring.GetCount());
      const double tol = QE_TOLERANCE;
      chains.push_back(Vec({{p.x + 0.9 * tol, p.y}, {p.x + 5, p.y + 5}}));     // within the tolerance
      chains.push_back(Vec({{p.x + 1.5 * tol, p.y}, {p.x + 5, p.y}}));         // just beyond it
      chains.push_back(Vec({{p.x - 3, p.y - 3}, {q.x + 3, q.y + 3}}));         // across the edge
      chains.push_back(Vec({p, q}));                                           // along it
      chains.push_back(Vec({{(p.x + q.x) / 2, (p.y + q.y) / 2}, {0, 0}}));    // to the middle
      chains.push_back(Vec({{p.x * 0.5, p.y * 0.5}, {p.x * 0.6, p.y * 0.5}, {p.x * 0.6, p.y * 0.6}}));
    }
    for (int i = 0; i < 200; ++i) chains.push_back(Vec({{i * 10.0 + 9, -5}, {i * 10.0 + 9, 15}}));
    for (int i = 0; i < 600; ++i) {
      const double x = next(160), y = next(160);
      chains.push_back(Vec({{x, y}, {x + next(20), y + next(20)}, {x + next(20), y + next(20)}}));
    }
    chains.push_back(Vec({{500, 500}, {600, 600}}));
    chains.push_back(Vec({{5, std::nan("")}, {-200, 0}, {200, 0}}));
    chains.push_back(Vec({{3, 3}}));
    chains.push_back(Vec({}));
    for (const int32_t ringCount : {ring.GetCount(), ring.GetCount() - 3, ring.GetCount() + 5}) {
      // With an index of its own, and with one the caller built.
      qePointListOverlap prepared, borrowing;
      prepared.Build(ring, ringCount);
      const qePointListIndex index(ring, ringCount);
      borrowing.Build(ring, ringCount, &index);
      int32_t mismatches = 0, overlapping = 0;
      for (const auto& chain : chains) {
        for (const int32_t count : {chain.GetCount(), chain.GetCount() + 2, chain.GetCount() - 1}) {
          const bool plain = qeArePointListsOverlapping(ring, ringCount, chain, count);
          mismatches += prepared.Overlaps(chain, count) != plain;
          mismatches += borrowing.Overlaps(chain, count) != plain;
          overlapping += plain;
        }
      }
      EXPECT_EQ(mismatches, 0) << "ring count " << ringCount;
      if (ring.GetCount() > 100) {
        EXPECT_GT(overlapping, 100);
        EXPECT_LT(overlapping, static_cast<int32_t>(3 * chains.size()) - 100);
      }
    }
  }
}

TEST(GeomFunc, SegmentsAndLines) {
  const qeLine base(0, 0, 2, 0);
  EXPECT_TRUE(qeSegmentsIntersect(base, qeLine(1, -1, 1, 1)));
  EXPECT_TRUE(qeSegmentsIntersect(base, qeLine(2, 0, 3, 1)));   // shared end point
  EXPECT_FALSE(qeSegmentsIntersect(base, qeLine(1, 0, 3, 0)));  // collinear never counts
  EXPECT_FALSE(qeSegmentsIntersect(base, qeLine(3, -1, 3, 1)));

  std::unique_ptr<qePoint> at(qeIntersectLines(base, qeLine(1, -1, 1, 1)));
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, qePoint(1, 0));
  EXPECT_EQ(qeIntersectLines(base, qeLine(0, 1, 2, 1)), nullptr);                   // parallel
  EXPECT_EQ(qeIntersectLines(qeLine(0, 0, 1, 1), qeLine(0, 0, 1, -1)), nullptr);    // both starts
  at.reset(qeIntersectLines(base, qeLine(5, -1, 5, 1)));  // infinite lines meet beyond the ends
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, qePoint(5, 0));

  std::unique_ptr<qeLine> cross(qeIntersectSegments(qeLine(0, 0, 2, 2), qeLine(1, 0, 1, 5)));
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross->start, qePoint(1, 1));
  EXPECT_EQ(cross->end, qePoint(1, 1));
  cross.reset(qeIntersectSegments(qeLine(1, 0, 1, 5), qeLine(0, 0, 2, 2)));  // vertical first
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross->start, qePoint(1, 1));
  EXPECT_EQ(qeIntersectSegments(qeLine(0, 0, 2, 2), qeLine(3, 0, 3, 5)), nullptr);
  cross.reset(qeIntersectSegments(qeLine(0, 0, 4, 2), qeLine(0, 2, 4, 0)));
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross->start, qePoint(2, 1));
}

TEST(GeomFunc, CollinearOverlapSetsBothEndsInEveryCase) {
  struct Case {
    const char* name;
    qeLine p, q;
    bool found;
    qePoint start, end;
  } cases[] = {
      {"partial", {0, 0, 4, 0}, {2, 0, 6, 0}, true, {4, 0}, {2, 0}},
      {"apart", {0, 0, 1, 0}, {2, 0, 3, 0}, false, {}, {}},
      {"same", {0, 0, 4, 0}, {4, 0, 0, 0}, true, {0, 0}, {4, 0}},
      {"q inside p", {0, 0, 10, 0}, {2, 0, 3, 0}, true, {2, 0}, {3, 0}},
      // Exactly one end test holds: the segments touch in one point.
      {"touching", {0, 0, 2, 0}, {2.000001, 0, 5, 0}, true, {2, 0}, {2, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<qeLine> overlap(qeGetCollinearOverlap(c.p, c.q));
    ASSERT_EQ(overlap != nullptr, c.found) << c.name;
    if (!overlap) continue;
    EXPECT_EQ(overlap->start, c.start) << c.name;
    EXPECT_EQ(overlap->end, c.end) << c.name;
  }
  // The touching case picks p.end and nothing else: the second end is the same point.
  std::unique_ptr<qeLine> touch(qeGetCollinearOverlap(qeLine(0, 0, 2, 0), qeLine(2, 0, 5, 0)));
  ASSERT_TRUE(touch);
  EXPECT_EQ(touch->start, qePoint(2, 0));
  EXPECT_EQ(touch->end, qePoint(2, 0));
}

TEST(GeomFunc, SegmentAgainstRectangle) {
  const qeRect box(0, 0, 10, 10);
  EXPECT_TRUE(qeLineIntersectsRect(qeLine(-5, 5, 15, 5), box));
  EXPECT_FALSE(qeLineIntersectsRect(qeLine(-5, 20, 15, 20), box));
  EXPECT_FALSE(qeLineIntersectsRect(qeLine(-5, 6, 6, 17), box));  // out after one clipping step
  EXPECT_TRUE(qeLineIntersectsRect(qeLine(-5, 4, 4, 13), box));
  EXPECT_TRUE(qeLineIntersectsRect(qeLine(2, 2, 3, 3), box));

  EXPECT_FALSE(qeIsSegmentOutsideRect(box, 1, 1, 2, 2));
  EXPECT_TRUE(qeIsSegmentOutsideRect(box, 11, 1, 12, 20));
  EXPECT_TRUE(qeIsSegmentOutsideRect(box, -5, 6, 6, 17));
  EXPECT_FALSE(qeIsSegmentOutsideRect(box, -5, 5, 15, 5));

  const auto chain = Vec({{-5, 20}, {-5, -5}, {20, -5}});
  EXPECT_TRUE(qeIsPointListOutsideRect(chain, 3, box));
  const auto crossing = Vec({{-5, 20}, {-5, -5}, {5, 5}});
  EXPECT_FALSE(qeIsPointListOutsideRect(crossing, 3, box));
  EXPECT_TRUE(qeIsPointListOutsideRect(crossing, 1, box));
}

TEST(GeomFunc, RectangleTouchingOutlines) {
  const qePolygon big = Box(0, 0, 100, 100);
  const auto bigRing = Vec({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // Wholly inside: no vertex in the rectangle, but its corners are in the outline.
  EXPECT_TRUE(qeIsRectTouchingVertexList(qeRect(40, 40, 60, 60), big.GetVertices()));
  EXPECT_TRUE(qeIsRectTouchingPointList(qeRect(40, 40, 60, 60), bigRing, 4));
  // A thin sliver crossing the rectangle with no vertex or corner inside.
  const qePolygon sliver = Make({{-10, 49}, {110, 49}, {110, 51}, {-10, 51}, {-10, 49}});
  const auto sliverRing = Vec({{-10, 49}, {110, 49}, {110, 51}, {-10, 51}});
  EXPECT_TRUE(qeIsRectTouchingVertexList(qeRect(40, 0, 60, 100), sliver.GetVertices()));
  EXPECT_TRUE(qeIsRectTouchingPointList(qeRect(40, 0, 60, 100), sliverRing, 4));
  EXPECT_FALSE(qeIsRectTouchingVertexList(qeRect(200, 200, 300, 300), big.GetVertices()));
  EXPECT_FALSE(qeIsRectTouchingPointList(qeRect(200, 200, 300, 300), bigRing, 4));
  EXPECT_TRUE(qeIsLineCrossingPointList(qeLine(50, -10, 50, 10), bigRing, 4));
  EXPECT_TRUE(qeIsLineCrossingPointList(qeLine(-10, 50, 10, 50), bigRing, 4));  // the closing edge
  EXPECT_FALSE(qeIsLineCrossingVertexList(qeLine(40, 40, 60, 60), big.GetVertices()));
}

TEST(GeomFunc, PointListsOverlapping) {
  const auto square = Vec({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  const auto inside = Vec({{4, 4}, {6, 4}, {6, 6}, {4, 4}});
  const auto crossing = Vec({{-5, 4}, {15, 4}, {15, 6}, {-5, 6}, {-5, 4}});  // no vertex inside
  const auto apart = Vec({{20, 20}, {30, 20}, {30, 30}, {20, 20}});
  EXPECT_TRUE(qeArePointListsOverlapping(square, 5, inside, 4));
  EXPECT_TRUE(qeArePointListsOverlapping(inside, 4, square, 5));
  EXPECT_TRUE(qeArePointListsOverlapping(square, 5, crossing, 5));
  EXPECT_FALSE(qeArePointListsOverlapping(square, 5, apart, 4));
  EXPECT_EQ(qeSquare(-3), 9);
}
