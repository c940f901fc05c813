#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/qeRectClipper.h"

using namespace qeLibrary;

namespace {

qeContainerVector<qePoint> Vec(const std::vector<qePoint>& points) {
  qeContainerVector<qePoint> v;
  for (const qePoint& p : points) v.Add(p);
  return v;
}

std::vector<qePoint> First(const qeContainerVector<qePoint>& v, int32_t n) {
  std::vector<qePoint> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(v.GetAt(i));
  return out;
}

// Clips the outline to the box 0..10 x 0..10.
std::vector<qePoint> ClipToBox(const std::vector<qePoint>& outline) {
  const auto input = Vec(outline);
  qeContainerVector<qePoint> output;
  qeRectClipper clipper(0, 0, 10, 10);
  const int32_t n = clipper.Clip(input, input.GetCount(), output);
  return First(output, n);
}

// Counter-clockwise square about (cx, cy) with half size h.
std::vector<qePoint> Square(double cx, double cy, double h) {
  return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
}

}  // namespace

TEST(RectClipper, InsideComesBackRotatedByOneVertexPerStage) {
  // Each of the four stages holds back the first vertex it sees until the
  // closing step, so the result starts four vertices on.
  const std::vector<qePoint> hexagon = {{3, 1}, {7, 1}, {9, 5}, {7, 9}, {3, 9}, {1, 5}};
  EXPECT_EQ(ClipToBox(hexagon),
            (std::vector<qePoint>{{3, 9}, {1, 5}, {3, 1}, {7, 1}, {9, 5}, {7, 9}}));
  EXPECT_EQ(ClipToBox(Square(5, 5, 2)), Square(5, 5, 2));
}

TEST(RectClipper, OutsideBeyondEachEdgeGivesNothing) {
  for (const auto& outline : {Square(15, 5, 2), Square(-5, 5, 2), Square(5, 15, 2), Square(5, -5, 2),
                              Square(20, 20, 2)})
    EXPECT_TRUE(ClipToBox(outline).empty());
  EXPECT_TRUE(ClipToBox({}).empty());
}

TEST(RectClipper, AcrossEachEdgeIsCutAtTheEdge) {
  struct Case {
    const char* name;
    std::vector<qePoint> outline;
    std::vector<qePoint> clipped;
  } cases[] = {
      {"right", Square(10, 5, 2), {{10, 3}, {10, 7}, {8, 7}, {8, 3}}},
      {"left", Square(0, 5, 2), {{2, 3}, {2, 7}, {0, 7}, {0, 3}}},
      {"top", Square(5, 10, 2), {{7, 8}, {7, 10}, {3, 10}, {3, 8}}},
      {"bottom", Square(5, 0, 2), {{7, 0}, {7, 2}, {3, 2}, {3, 0}}},
      // Larger than the box on every side: the box itself.
      {"around", Square(5, 5, 20), {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      // A triangle over the top right corner gains the corner.
      {"corner", {{8, 5}, {15, 15}, {5, 8}}, {{10, 55.0 / 7}, {10, 10}, {55.0 / 7, 10}, {5, 8}, {8, 5}}},
  };
  for (const Case& c : cases) {
    const std::vector<qePoint> got = ClipToBox(c.outline);
    ASSERT_EQ(got.size(), c.clipped.size()) << c.name;
    // The start depends on which stage releases its held-back first vertex
    // first: compare as rings.
    const size_t n = got.size();
    bool same = false;
    for (size_t shift = 0; shift < n && !same; ++shift) {
      same = true;
      for (size_t i = 0; same && i < n; ++i) same = got[(i + shift) % n] == c.clipped[i];
    }
    EXPECT_TRUE(same) << c.name;
  }
}

TEST(RectClipper, RightAndTopEdgesAreOutside) {
  // A vertex on the right or the top edge is outside, one on the left or
  // bottom edge inside: an outline lying on the right edge vanishes, one on
  // the left edge stays.
  EXPECT_TRUE(ClipToBox({{10, 2}, {12, 2}, {12, 4}, {10, 4}}).empty());
  EXPECT_TRUE(ClipToBox({{2, 10}, {4, 10}, {4, 12}, {2, 12}}).empty());
  const std::vector<qePoint> left = ClipToBox({{-2, 2}, {0, 2}, {0, 4}, {-2, 4}});
  EXPECT_FALSE(left.empty());
  for (const qePoint& p : left) EXPECT_EQ(p.x, 0);
}

TEST(RectClipper, MultipleCrossingsStayOnePolygonAlongTheEdge) {
  // A U shape whose two arms leave through the top edge.
  const std::vector<qePoint> u = {{2, 2}, {8, 2}, {8, 15}, {6, 15}, {6, 5}, {4, 5}, {4, 15}, {2, 15}};
  const std::vector<qePoint> got = ClipToBox(u);
  ASSERT_EQ(got.size(), 8u);
  int onTop = 0;
  for (const qePoint& p : got) {
    EXPECT_LE(p.y, 10);
    if (p.y == 10) ++onTop;
  }
  EXPECT_EQ(onTop, 4);
}

TEST(RectClipper, InPlaceMatchesASeparateOutputAndReusesSlots) {
  // The diamond's result has more points than it had vertices.
  const std::vector<qePoint> outline = {{-2, 5}, {5, -2}, {12, 5}, {5, 12}};
  const std::vector<qePoint> separate = ClipToBox(outline);
  ASSERT_EQ(separate.size(), 8u);

  auto buffer = Vec(outline);
  qeRectClipper clipper(0, 0, 10, 10);
  const int32_t n = clipper.Clip(buffer, 4, buffer);
  EXPECT_EQ(First(buffer, n), separate);

  // A longer output vector keeps the slots beyond the result.
  auto output = Vec(std::vector<qePoint>(20, qePoint(99, 99, 7, 0)));
  qeRectClipper again(0, 0, 10, 10);
  EXPECT_EQ(again.Clip(Vec(outline), 4, output), 8);
  EXPECT_EQ(output.GetCount(), 20);
  EXPECT_EQ(output.GetAt(0).z, 7);  // only x and y of a reused slot change
  EXPECT_EQ(output.GetAt(8), qePoint(99, 99, 7, 0));
}

TEST(RectClipper, ArgumentsAreLeftBottomHeightWidth) {
  // A box 4 wide and 2 high: x 1..5, y 1..3.
  const auto input = Vec(Square(3, 2, 10));
  qeContainerVector<qePoint> output;
  qeRectClipper clipper(1, 1, 2, 4);
  const int32_t n = clipper.Clip(input, 4, output);
  double maxX = 0, maxY = 0;
  for (const qePoint& p : First(output, n)) {
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(maxX, 5);
  EXPECT_EQ(maxY, 3);
}

TEST(ClipSegment, LiangBarskyWithMargin) {
  qeLine out;
  ASSERT_TRUE(qeClipSegment(qeLine(-5, 5, 15, 5), 0, 10, 0, 10, 0, out));
  EXPECT_EQ(out.start, qePoint(0, 5));
  EXPECT_EQ(out.end, qePoint(10, 5));
  ASSERT_TRUE(qeClipSegment(qeLine(-5, 5, 15, 5), 0, 10, 0, 10, 1, out));
  EXPECT_EQ(out.start, qePoint(-1, 5));
  EXPECT_EQ(out.end, qePoint(11, 5));
  ASSERT_TRUE(qeClipSegment(qeLine(2, 2, 3, 3), 0, 10, 0, 10, 0, out));  // inside: unchanged
  EXPECT_EQ(out.start, qePoint(2, 2));
  EXPECT_EQ(out.end, qePoint(3, 3));
  ASSERT_TRUE(qeClipSegment(qeLine(5, 15, 5, -5), 0, 10, 0, 10, 0, out));  // direction kept
  EXPECT_EQ(out.start, qePoint(5, 10));
  EXPECT_EQ(out.end, qePoint(5, 0));
  EXPECT_FALSE(qeClipSegment(qeLine(-5, 20, 15, 20), 0, 10, 0, 10, 0, out));  // parallel outside
  EXPECT_FALSE(qeClipSegment(qeLine(-5, 14, 4, 23), 0, 10, 0, 10, 0, out));
  EXPECT_FALSE(qeClipSegment(qeLine(11, 5, 15, 5), 0, 10, 0, 10, 0, out));
}

namespace {

// The clip with a division for every edge, as the textbook writes it.
bool ClipEveryEdge(const qeLine& segment, double xMin, double xMax, double yMin, double yMax, double margin,
                   qeLine& out) {
  const double x1 = segment.start.x, y1 = segment.start.y;
  const double dx = segment.end.x - x1, dy = segment.end.y - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - (xMin - margin), (xMax + margin) - x1, y1 - (yMin - margin), (yMax + margin) - y1};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  out = segment;
  out.start.x = x1 + t0 * dx;
  out.start.y = y1 + t0 * dy;
  out.end.x = x1 + t1 * dx;
  out.end.y = y1 + t1 * dy;
  return true;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Edges whose end lies inside are passed without dividing: every result,
// to the bit and including the sign of zero, is the textbook clip's, for
// ends inside, on, just beyond and far beyond each edge, zero-length and
// axis-parallel segments, and ends that are no numbers.
TEST(ClipSegment, SkippedDivisionsGiveTheTextbookResultToTheBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double values[] = {-1e300, -7.25, -0.0, 0.0, 1e-300, 0.3, 3.0, 9.999999999999998, 10.0, 10.000000000000002,
                           13.5,   1e17,  inf,  nan};
  int compared = 0, clipped = 0;
  for (double x1 : values)
    for (double y1 : {-0.0, 0.3, 10.0, 13.5, nan})
      for (double x2 : values)
        for (double y2 : {0.0, 3.0, 10.000000000000002, -7.25, 1e17})
          for (double margin : {0.0, 0.5}) {
            qeLine fast, textbook;
            const qeLine segment(x1, y1, x2, y2);
            const bool a = qeClipSegment(segment, 0, 10, 0, 10, margin, fast);
            const bool b = ClipEveryEdge(segment, 0, 10, 0, 10, margin, textbook);
            ASSERT_EQ(a, b) << x1 << " " << y1 << " " << x2 << " " << y2 << " " << margin;
            ++compared;
            if (!a) continue;
            ++clipped;
            EXPECT_TRUE(SameBits(fast.start.x, textbook.start.x) && SameBits(fast.start.y, textbook.start.y) &&
                        SameBits(fast.end.x, textbook.end.x) && SameBits(fast.end.y, textbook.end.y))
                << x1 << " " << y1 << " " << x2 << " " << y2 << " " << margin;
          }
  EXPECT_GT(clipped, compared / 10);
}
