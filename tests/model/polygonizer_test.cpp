/*
 * Feeds the polygonizer line pieces whose joined outline is known and checks the polygons it gives
 * back. Each test but the last fills a Soup with pieces, runs Go and reads the results through
 * Polys; the last calls Polygonize directly because it passes no result list. Pieces are only lent
 * to the polygonizer, while the resulting polygons belong to the Soup. The checks cover the order
 * and direction of pieces, the gap limit, the closing of a lone piece and the null result.
 */
#include "model/qePolygonizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace qeLibrary {
namespace {

using Pts = std::vector<std::pair<double, double>>;

// The caller owns the polygon. It stays open, as the first point is not repeated; call Close where
// a closed outline is needed.
qePolygon* MakePiece(const Pts& pts) {
  auto* p = new qePolygon();
  for (auto [x, y] : pts) p->AddPointXY(x, y, true);
  return p;
}

// Shoelace sum, made positive so the direction of the outline does not matter. It has no step from
// the last vertex back to the first, so the first point must be repeated at the end: the closed 10
// x 5 rectangle sums to 100 and gives 50.
double Area(const qePolygon& p) {
  double a = 0;
  for (int32_t i = 0; i + 1 < p.GetCount(); ++i)
    a += p.GetAt(i).x * p.GetAt(i + 1).y - p.GetAt(i + 1).x * p.GetAt(i).y;
  return std::fabs(a) / 2;
}

// The polygonizer's clean-up drops vertices whose edges are nearly in line;
// the random outlines avoid them so their areas can be compared exactly.
bool HasNearlyStraightCorner(const Pts& s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    auto [ax, ay] = s[(i + n - 1) % n];
    auto [bx, by] = s[i];
    auto [cx, cy] = s[(i + 1) % n];
    const double ux = bx - ax, uy = by - ay, vx = cx - bx, vy = cy - by;
    // The cross product over both edge lengths is the sine of the turn at b. Below 0.05 the corner
    // is within about 2.9 degrees of straight, or folds back on itself just as sharply.
    const double sine = std::fabs(ux * vy - uy * vx) / std::hypot(ux, uy) / std::hypot(vx, vy);
    if (sine < 0.05) return true;
  }
  return false;
}

// Owns the pieces and the results of one run.
struct Soup {
  std::vector<std::unique_ptr<qePolygon>> pieces;
  qeContainerLinear<qePolygon*> result;
  // Deletes both sets separately, so a result must never be one of the input pieces.
  ~Soup() {
    while (result.GetCount() > 0) delete result.RemoveHead();
  }
  void Add(const Pts& pts) { pieces.emplace_back(MakePiece(pts)); }
  // A failed ASSERT in here leaves only Go; the calling test runs on. Polygonize returns the list
  // it was given and empties m_lstPieces.
  void Go(double gap) {
    qePolygonizer poly;
    for (auto& p : pieces) poly.m_lstPieces.AddTail(p.get());
    ASSERT_EQ(poly.Polygonize(gap, &result), &result);
    EXPECT_EQ(poly.m_lstPieces.GetCount(), 0);
  }
  std::vector<qePolygon*> Polys() const {
    std::vector<qePolygon*> v;
    for (auto* n = result.GetHead(); n != nullptr; n = n->next) v.push_back(n->value);
    return v;
  }
};

TEST(Polygonizer, RectangleFromShuffledReversedLines) {
  const Pts corners = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    Soup run;
    std::vector<int> order = {0, 1, 2, 3};
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {
      auto a = corners[i], b = corners[(i + 1) % 4];
      if (rng() & 1) std::swap(a, b);
      run.Add({a, b});
    }
    run.Go(0.1);
    auto polys = run.Polys();
    ASSERT_EQ(polys.size(), 1u);
    const qePolygon& p = *polys[0];
    // Four corners plus the first one repeated at the end.
    ASSERT_EQ(p.GetCount(), 5);
    EXPECT_TRUE(p.IsClosed());
    EXPECT_DOUBLE_EQ(Area(p), 50.0);
    EXPECT_DOUBLE_EQ(p.GetBounds().GetWidth(), 10.0);
    // The pieces are the caller's and still exist.
    EXPECT_EQ(run.pieces[0]->GetCount(), 2);
  }
}

// Random star-shaped (so simple) outlines, far apart, cut into pieces of one
// to three edges, pieces reversed and shuffled: the polygonizer must give the
// same outlines back.
TEST(Polygonizer, RandomSoupsGiveTheirOutlinesBack) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> radius(2.0, 6.0);
  for (int round = 0; round < 50; ++round) {
    const int outlines = 1 + static_cast<int>(rng() % 3);
    std::vector<Pts> shapes;
    Soup run;
    for (int k = 0; k < outlines; ++k) {
      const int n = 3 + static_cast<int>(rng() % 12);
      std::vector<double> angles;
      // Vertex i lies between 0.2 and 0.8 of its own slice of the full turn, so the angles rise
      // strictly and neighbours are at least 0.4 slice apart. With n = 3 the first lies between 24
      // and 96 degrees.
      for (int i = 0; i < n; ++i) angles.push_back((i + 0.2 + 0.6 * (rng() % 1000) / 1000.0) * 2 * M_PI / n);
      Pts shape;
      do {
        shape.clear();
        for (double a : angles) {
          const double r = radius(rng);
          // Outlines are centred 100 apart and reach at most 6 out, so at least 88 separates them
          // and no 0.1 gap can join two.
          shape.push_back({100.0 * k + r * std::cos(a), r * std::sin(a)});
        }
      } while (HasNearlyStraightCorner(shape));
      shapes.push_back(shape);
      // Cut into runs of 1..3 edges.
      int i = 0;
      while (i < n) {
        const int len = std::min(n - i, 1 + static_cast<int>(rng() % 3));
        Pts piece;
        // A run of len edges needs len + 1 points, and j % n wraps the last run back to vertex 0.
        // With n = 4 and a first run of 3 the pieces are 0-1-2-3 and 3-0.
        for (int j = i; j <= i + len; ++j) piece.push_back(shape[j % n]);
        if (rng() & 1) std::reverse(piece.begin(), piece.end());
        run.Add(piece);
        i += len;
      }
    }
    std::shuffle(run.pieces.begin(), run.pieces.end(), rng);
    run.Go(0.1);
    auto polys = run.Polys();
    ASSERT_EQ(polys.size(), shapes.size()) << "round " << round;
    for (const Pts& shape : shapes) {
      auto ref = std::unique_ptr<qePolygon>(MakePiece(shape));
      ref->Close();
      // The result whose bounds hold the shape's first vertex.
      const qePolygon* got = nullptr;
      // Matched by the x of the box centres, since the results may come in any order. Each centre
      // is within 6 of its 100 * k, so only the right outline is nearer than 50.
      for (auto* p : polys)
        if (std::fabs(p->GetBounds().GetCenter().x - ref->GetBounds().GetCenter().x) < 50) got = p;
      ASSERT_NE(got, nullptr);
      EXPECT_TRUE(got->IsClosed()) << "round " << round;
      EXPECT_NEAR(Area(*got), Area(*ref), 1e-9 * Area(*ref) + 1e-6) << "round " << round;
      std::uniform_real_distribution<double> u(-7.0, 7.0);
      for (int s = 0; s < 200; ++s) {
        // The address difference is the shape's index. Offsets up to 7 exceed the largest radius
        // of 6, so points outside are tried as well.
        const qePoint pt(100.0 * (&shape - &shapes[0]) + u(rng), u(rng));
        EXPECT_EQ(got->ContainsPoint(pt), ref->ContainsPoint(pt)) << "round " << round;
      }
    }
  }
}

// The first piece is always (0,0)-(10,0); one polygon means the second was joined to it. The
// diagonal case is about 0.042 away, below the limit, yet stays apart because it is off in both x
// and y.
TEST(Polygonizer, GapsAreBridgedOnlyAlongAnAxisAndBelowTheMaximum) {
  struct Case {
    const char* name;
    Pts second;
    double gap;
    size_t polygons;
  } cases[] = {
      {"x gap 0.05 below 0.1", {{10.05, 0}, {20, 0}}, 0.1, 1},
      {"x gap 0.2 above 0.1", {{10.2, 0}, {20, 0}}, 0.1, 2},
      {"gap equal to the maximum", {{10.1, 0}, {20, 0}}, 0.1, 2},
      {"diagonal gap", {{10.03, 0.03}, {20, 0}}, 0.1, 2},
      {"diagonal but on the segment, same slope", {{5, 0}, {20, 0}}, 0.1, 1},
      {"exactly shared end, any slope", {{10, 0}, {15, 7}}, 0.1, 1},
  };
  for (const Case& c : cases) {
    Soup run;
    run.Add({{0, 0}, {10, 0}});
    run.Add(c.second);
    run.Go(c.gap);
    EXPECT_EQ(run.Polys().size(), c.polygons) << c.name;
  }
}

// The first segment runs along y = 0 from 0 to 10. An end at (5,0) lies on it, and closing adds a
// fifth point; an end at (5,3) does not, and the four points stay open.
TEST(Polygonizer, LonePieceClosesOnlyWhenItEndsOnItsFirstSegment) {
  {
    Soup run;
    run.Add({{0, 0}, {10, 0}, {10, 10}, {5, 0}});
    run.Go(0.1);
    auto polys = run.Polys();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->GetCount(), 5);
    EXPECT_TRUE(polys[0]->IsClosed());
  }
  {
    Soup run;
    run.Add({{0, 0}, {10, 0}, {10, 10}, {5, 3}});
    run.Go(0.1);
    auto polys = run.Polys();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->GetCount(), 4);
    EXPECT_FALSE(polys[0]->IsClosed());
  }
}

TEST(Polygonizer, NullResultLeavesThePieces) {
  qePolygon piece;
  piece.AddPointXY(0, 0, true);
  piece.AddPointXY(1, 0, true);
  qePolygonizer poly;
  poly.m_lstPieces.AddTail(&piece);
  EXPECT_EQ(poly.Polygonize(0.1, nullptr), nullptr);
  EXPECT_EQ(poly.m_lstPieces.GetCount(), 1);
}

}  // namespace
}  // namespace qeLibrary
