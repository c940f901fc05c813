// Golden pixels of the draw state's primitives on small bitmaps: lines,
// arcs and rings, sized shapes with voids and paths, each over the three
// line types ('#' line colour, 'o' fill colour, '.' untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

// Compares small drawings pixel for pixel with pictures written as text, so a shift of one pixel
// fails a test. Scene holds a text engine, a transform and a draw state already set up and opaque;
// a test calls a primitive on the state and reads the bitmap back through Picture, which turns
// colours into characters. Where a picture would say too little the tests measure instead: one
// checks a large arc against circle geometry, and others work on the state's point buffer, which
// must be filled before ToPixelPoints or ClipPointBuffer runs on it.
const qeColor kLine(255, 255, 255);
const qeColor kFill(0, 0, 255);
// Keys are exact 0xRRGGBB values, which is why the scenes draw at alpha 255: a blended white or
// blue would match neither entry.
const std::map<uint32_t, char> kNames = {{0xFFFFFFu, '#'}, {0x0000FFu, 'o'}};

// A state on a width x height bitmap, opaque white, 1 pixel per unit with
// y up, so design (x, y) is pixel (x, height - y).
struct Scene {
  Scene(int32_t width, int32_t height, double scale = 1)
      : text(plat::CreateFixedTextEngine()), T(qeTest::DesignToPixel(scale, height)) {
    state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), width, height, qePoint(), T);
    state.GetPainter()->SetAlpha(255);
    state.SetPainterColor(kLine);
  }
  std::string Picture() const { return qeTest::Picture(*state.GetPainter(), kNames); }
  // Declared before the state, so the engine handed to the state's painter outlives it.
  std::unique_ptr<plat::TextEngine> text;
  qeTransform T;
  qeRenderer state;
};

// Returns a new polygon by raw pointer: the shape tests pass it on to SetOutline or AddVoid, the
// path tests hold it in a unique_ptr. A closed outline repeats its first point at the end. A point
// with a fourth value is a centre with that radius, as in {8, 8, 0, 2} for a circle.
qePolygon* Poly(std::initializer_list<qePoint> points) {
  auto* p = new qePolygon();
  for (const qePoint& q : points) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

const char* TypeName(int type) {
  return type == QE_LINE_FILLED ? "filled" : type == QE_LINE_CENTER ? "centre line" : "outline";
}

}  // namespace

TEST(RendererLines, EqualEndsDrawNothingCrossingLinesKeepTheirWidth) {
  struct Case {
    int type;
    const char* crossing;
  };
  // The line lies at y 4.5, which is 4.5 pixels from the top of 9 rows, so its centre line is row
  // 4. A width of 4 puts the edges at 2.5 and 6.5: the outline takes rows 2 and 6, the filled line
  // rows 3 to 5.
  const Case cases[] = {
      {QE_LINE_FILLED,
       "............\n"
       "............\n"
       "............\n"
       "############\n"
       "############\n"
       "############\n"
       "............\n"
       "............\n"
       "............\n"},
      {QE_LINE_CENTER,
       "............\n"
       "............\n"
       "............\n"
       "............\n"
       "############\n"
       "............\n"
       "............\n"
       "............\n"
       "............\n"},
      {QE_LINE_OUTLINE,
       "............\n"
       "............\n"
       "############\n"
       "............\n"
       "............\n"
       "............\n"
       "############\n"
       "............\n"
       "............\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeName(c.type));
    Scene equal(12, 9);
    equal.state.DrawClippedLine(5, 4, 5, 4, 4, c.type, equal.T, equal.state.GetWorldRect(),
                                QE_END_ROUND);
    EXPECT_EQ(qeTest::CountPainted(*equal.state.GetPainter()), 0);
    // A line far longer than the bitmap is clipped in design coordinates
    // (a margin of its width) and drawn with its full width.
    Scene crossing(12, 9);
    // The ends lie 10000 units out on either side. The pictures run straight to both edges with no
    // trace of a round end, so the points where the line is cut must stay off the bitmap.
    crossing.state.DrawClippedLine(-1e4, 4.5, 1e4, 4.5, 4, c.type, crossing.T,
                                   crossing.state.GetWorldRect(), QE_END_ROUND);
    EXPECT_EQ(crossing.Picture(), c.crossing);
  }
}

TEST(RendererArcs, ArcsOverTheLineTypesAndEndsThatMeetMakeARing) {
  struct Case {
    int type;
    const char* quarter;
  };
  // In pixels the arc runs from (14, 9) up to (7, 2). A width of 3 about radius 7 gives edges at
  // radii 5.5 and 8.5, so the outline reaches row 0 and column 15 on the outside, row 3 and column
  // 12 on the inside, and short strokes close it at both ends.
  const Case cases[] = {
      {QE_LINE_FILLED,
       "................\n"
       ".......###......\n"
       "......#######...\n"
       ".......######...\n"
       ".........####...\n"
       "..........####..\n"
       "...........###..\n"
       "...........####.\n"
       "............###.\n"
       ".............###\n"
       "..............#.\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {QE_LINE_CENTER,
       "................\n"
       "................\n"
       "........###.....\n"
       "..........#.....\n"
       "...........##...\n"
       ".............#..\n"
       ".............#..\n"
       ".............#..\n"
       ".............#..\n"
       "..............#.\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
      {QE_LINE_OUTLINE,
       ".....#####......\n"
       ".....#....##....\n"
       ".....#......##..\n"
       ".....###.....#..\n"
       "........##....#.\n"
       "..........#...#.\n"
       "...........#..#.\n"
       "............#..#\n"
       "............#..#\n"
       "............#..#\n"
       "............####\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "................\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeName(c.type));
    // A quarter arc, counter-clockwise from (14, 7) to (7, 14) about (7, 7).
    Scene quarter(16, 16);
    quarter.state.DrawArc(qePoint(14, 7), qePoint(7, 7, 0, 7), qePoint(7, 14), c.type, quarter.T, 3);
    EXPECT_EQ(quarter.Picture(), c.quarter);
    // Ends within the tolerance: the full ring.
    Scene arc(16, 16), ring(16, 16);
    // The negative radius makes this a clockwise arc, with ends only 1e-6 apart; the ring it is
    // compared with takes the same radius as +5.
    arc.state.DrawArc(qePoint(13, 8), qePoint(8, 8, 0, -5), qePoint(13, 8 + 1e-6), c.type, arc.T, 3);
    ring.state.DrawRing(c.type, ring.T, qePoint(8, 8, 0, 5), 3);
    // Two empty bitmaps would compare equal too, so the ring must first be shown to have painted
    // something.
    EXPECT_GT(qeTest::CountPainted(*ring.state.GetPainter()), 20);
    EXPECT_EQ(arc.Picture(), ring.Picture());
  }
}

// A 500-mil arc (radius 250) at 10 pixels a mil, its end in view: no drawn
// pixel is more than one pixel (in x or y) from a pixel the true arc
// crosses, and every pixel the arc crosses has a drawn one within a pixel,
// the last chords before the end included. (The bitmap is small enough
// that the arc takes the usual chords, not the far-arc ones; the arc's
// very last pixels are left to what joins it, as a thin line leaves out
// its end pixel.)
TEST(RendererArcs, AtTenTimesZoomNoPixelStraysFromTheArc) {
  const double rad = M_PI / 180, R = 250, scale = 10;
  const struct {
    const char* name;
    // Angles in degrees; the sign of the radius gives the direction. Both arcs end at 47.3
    // degrees, so they come into the same window from opposite sides.
    double from, to, r;
  } arcs[] = {{"counter-clockwise", 10, 47.3, R}, {"clockwise", 84.1, 47.3, -R}};
  for (const auto& a : arcs) {
    SCOPED_TRACE(a.name);
    const qePoint start(R * std::cos(a.from * rad), R * std::sin(a.from * rad));
    const qePoint end(R * std::cos(a.to * rad), R * std::sin(a.to * rad));
    // A 40 x 40 mil window about the end: 400 x 400 pixels.
    const double ox = end.x - 20, oy = end.y - 20;
    Scene scene(400, 400);
    // The constructor set the scene up at 1 pixel per unit from (0, 0). Both T and the state need
    // the zoomed transform, and since this Begin brings a new painter, the alpha and the colour
    // are set again.
    scene.T = qeTest::DesignToPixel(scale, 400, ox, oy);
    scene.state.Begin(nullptr, nullptr, qeRenderTarget::Own(scene.text.get()), 400, 400, qePoint(), scene.T);
    scene.state.GetPainter()->SetAlpha(255);
    scene.state.SetPainterColor(kLine);
    scene.state.DrawArc(start, qePoint(0, 0, 0, a.r), end, QE_LINE_CENTER, scene.T, 0);
    const qePainterDC& dc = *scene.state.GetPainter();
    // In pixel units, y down: the arc's centre and radius.
    const double cx = -ox * scale, cy = 400 + oy * scale, Rp = R * scale;
    // Whether the circle crosses the 3 x 3 block of pixels about (x, y).
    auto crossesBlock = [&](int x, int y) {
      // Pixel (x, y) covers x to x + 1, so the block runs from x - 1 to x + 2. The clamp finds the
      // block's nearest point to the centre, and fx and fy its farthest corner; the circle crosses
      // the block when its radius lies between those two distances.
      const double x0 = x - 1, x1 = x + 2, y0 = y - 1, y1 = y + 2;
      const double nx = std::clamp(cx, x0, x1) - cx, ny = std::clamp(cy, y0, y1) - cy;
      const double fx = std::max(std::fabs(x0 - cx), std::fabs(x1 - cx));
      const double fy = std::max(std::fabs(y0 - cy), std::fabs(y1 - cy));
      return std::hypot(nx, ny) <= Rp && Rp <= std::hypot(fx, fy);
    };
    int drawn = 0, stray = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x)
        if (dc.GetPixel(x, y) != 0) {
          ++drawn;
          if (!crossesBlock(x, y)) ++stray;
        }
    // The arc ends at pixel (200, 200), the middle of the window, so roughly 200 pixels are due.
    // Without this floor an empty bitmap would pass the stray check.
    ASSERT_GT(drawn, 150);
    EXPECT_EQ(stray, 0) << "drawn pixels off the arc";
    // Every pixel the arc crosses in view, up to 2 pixels before its end.
    int missed = 0;
    // endGap is the angle that 2 pixels span at a radius of 2500: 0.0008 radians, about 0.046
    // degrees.
    const double lo = std::min(a.from, a.to), hi = std::max(a.from, a.to), endGap = 2 / Rp / rad;
    // A step of 0.002 degrees moves less than a tenth of a pixel along the arc, so the samples
    // follow it closely from pixel to pixel.
    for (double t = lo; t <= hi; t += 0.002) {
      if (std::fabs(t - a.to) < endGap) continue;
      const double px = cx + Rp * std::cos(t * rad), py = cy - Rp * std::sin(t * rad);
      // Samples out of view or on the outermost pixels are skipped, so the 3 x 3 search below
      // stays inside the bitmap.
      if (px < 1 || px >= 399 || py < 1 || py >= 399) continue;
      const int x = static_cast<int>(px), y = static_cast<int>(py);
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = dc.GetPixel(x + dx, y + dy) != 0;
      if (!near) ++missed;
    }
    EXPECT_EQ(missed, 0) << "arc samples with no drawn pixel within one";
  }
}

TEST(RendererArcs, RingsOverTheLineTypes) {
  struct Case {
    int type;
    double width;
    const char* ring;
  };
  // Radius 5 with width 4 gives edges at radii 3 and 7: the outline's circles span columns 1 to 15
  // and 5 to 11 about column 8. The last case is a filled ring only 1.5 pixels wide, and its
  // picture is the centre line's, character for character.
  const Case cases[] = {
      {QE_LINE_FILLED, 4,
       "................\n"
       "................\n"
       "....########....\n"
       "...#########....\n"
       ".#############..\n"
       ".######...####..\n"
       ".#####.....###..\n"
       ".####.......###.\n"
       ".####.......###.\n"
       ".####.......##..\n"
       ".#####.....###..\n"
       ".######...####..\n"
       "...#########....\n"
       "....########....\n"
       "................\n"
       "................\n"},
      {QE_LINE_CENTER, 4,
       "................\n"
       "................\n"
       "................\n"
       ".....######.....\n"
       "....#......#....\n"
       "...#........#...\n"
       "...#........#...\n"
       "...#........#...\n"
       "...#........##..\n"
       "...#........#...\n"
       "...#........#...\n"
       "....#......#....\n"
       ".....######.....\n"
       "................\n"
       "................\n"
       "................\n"},
      {QE_LINE_OUTLINE, 4,
       "................\n"
       "......#####.....\n"
       "....##.....##...\n"
       "...#.........#..\n"
       "..#...........#.\n"
       "..#....###....#.\n"
       ".#....#...#....#\n"
       ".#...#.....#...#\n"
       ".#...#.....#...#\n"
       ".#...#.....#...#\n"
       ".#....#...#....#\n"
       "..#....###....#.\n"
       "..#...........#.\n"
       "...#.........#..\n"
       "....##.....##...\n"
       "......#####.....\n"},
      {QE_LINE_FILLED, 1.5,
       "................\n"
       "................\n"
       "................\n"
       ".....######.....\n"
       "....#......#....\n"
       "...#........#...\n"
       "...#........#...\n"
       "...#........#...\n"
       "...#........##..\n"
       "...#........#...\n"
       "...#........#...\n"
       "....#......#....\n"
       ".....######.....\n"
       "................\n"
       "................\n"
       "................\n"},  // under 2 pixels wide: the centre line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeName(c.type));
    Scene scene(16, 16);
    scene.state.DrawRing(c.type, scene.T, qePoint(8, 8, 0, 5), c.width);
    EXPECT_EQ(scene.Picture(), c.ring);
  }
}

TEST(RendererShapes, CircularVoidOfHalfTheWidthShowsTheRingOnly) {
  struct Case {
    int type;
    const char* picture;
  };
  // The square from 3 to 13 with a width of 4 reaches out to 1 and 15. The void's radius of 2
  // equals the half-width, so the line around it runs from radius 0 to 4 and covers the hole but
  // for the pixel at (8, 8). The centre line type shows no line colour at all, only the fill with
  // that one pixel open.
  const Case cases[] = {
      {QE_LINE_FILLED,
       "................\n"
       "................\n"
       ".#############..\n"
       ".##############.\n"
       ".##oooo###ooo##.\n"
       ".##oo#######o##.\n"
       ".##oo#######o##.\n"
       ".##o###########.\n"
       ".##o####.######.\n"
       ".##o###########.\n"
       ".##oo#######o##.\n"
       ".##oo#######o##.\n"
       ".##oooo###ooo##.\n"
       ".##############.\n"
       ".#############..\n"
       "................\n"},
      {QE_LINE_CENTER,
       "................\n"
       "................\n"
       "................\n"
       "................\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "...ooooo.oooo...\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "...oooooooooo...\n"
       "................\n"
       "................\n"
       "................\n"},
      {QE_LINE_OUTLINE,
       "................\n"
       ".##############.\n"
       ".#...#.....#...#\n"
       ".#...#.....#...#\n"
       ".##oooo###ooo.##\n"
       ".#.oo##ooo##o#.#\n"
       ".#.oo#ooooo#o..#\n"
       ".#.o#ooooooo#..#\n"
       ".#.o#ooo.ooo#..#\n"
       ".#.o#ooooooo#..#\n"
       ".#.oo#ooooo#o..#\n"
       ".##oo##ooo##o###\n"
       ".#.oooo###ooo..#\n"
       ".#...#.....#...#\n"
       ".##.#......##.#.\n"
       "...###########..\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TypeName(c.type));
    qeGfxShape shape;
    shape.width = 4;
    shape.SetOutline(Poly({{3, 3}, {13, 3}, {13, 13}, {3, 13}, {3, 3}}));
    shape.AddVoid(Poly({{8, 8, 0, 2}}));
    Scene scene(16, 16);
    scene.state.DrawGfxShape(shape, true, c.type, kFill, kLine, scene.T);
    EXPECT_EQ(scene.Picture(), c.picture);
  }
}

TEST(RendererShapes, WidthZeroOutlineOnlyWhenTheFillPaintedNothing) {
  for (int type : {QE_LINE_FILLED, QE_LINE_OUTLINE}) {
    SCOPED_TRACE(TypeName(type));
    // An area: fill colour only.
    qeGfxShape area;
    area.SetOutline(Poly({{2, 2}, {10, 2}, {10, 8}, {2, 8}, {2, 2}}));
    Scene a(12, 10);
    a.state.DrawGfxShape(area, true, type, kFill, kLine, a.T);
    const std::string pa = a.Picture();
    EXPECT_NE(pa.find('o'), std::string::npos);
    EXPECT_EQ(pa.find('#'), std::string::npos);
    // No area (the outline runs out and back): the fill paints nothing and
    // the outline is drawn in the line colour.
    qeGfxShape sliver;
    sliver.SetOutline(Poly({{2, 5}, {10, 5}, {6, 5}, {2, 5}}));
    Scene s(12, 10);
    s.state.DrawGfxShape(sliver, true, type, kFill, kLine, s.T);
    // Design y 5 is row 5 of 10, and both ends count, so x 2 to 10 makes nine pixels.
    EXPECT_EQ(s.Picture(),
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n"
              "..#########.\n"
              "............\n"
              "............\n"
              "............\n"
              "............\n");
  }
}

TEST(RendererShapes, VoidsUnderTwoPixelsStampOnePixel) {
  for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
    SCOPED_TRACE(TypeName(type));
    qeGfxShape shape;
    shape.SetOutline(Poly({{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}));
    // The void is half a pixel wide. Its x of 5.1 to 5.6 is column 5, and its y becomes 4.4 to 4.9
    // from the top, which is row 4, so that one pixel is left open for each line type.
    shape.AddVoid(Poly({{5.1, 5.1}, {5.6, 5.1}, {5.6, 5.6}, {5.1, 5.6}, {5.1, 5.1}}));
    Scene scene(10, 10);
    scene.state.DrawGfxShape(shape, true, type, kFill, kLine, scene.T);
    EXPECT_EQ(scene.Picture(),
              "..........\n"
              "..........\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooo.ooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              ".oooooooo.\n"
              "..........\n");
  }
}

TEST(RendererPaths, OneVertexAndArcsWithMeetingEndsDrawNothing) {
  for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
    SCOPED_TRACE(TypeName(type));
    std::unique_ptr<qePolygon> single(Poly({{5, 5}}));
    Scene one(12, 10);
    one.state.DrawPath(*single, type, kLine, one.T, nullptr, 3);
    EXPECT_EQ(qeTest::CountPainted(*one.state.GetPainter()), 0);
    // A straight segment, then an arc whose ends lie 5e-5 apart: only the
    // straight segment shows.
    std::unique_ptr<qePolygon> withArc(Poly({{1, 3}, {8, 3}, {8, 6, 0, 3}, {8, 3 + 5e-5}}));
    // In the path above, {8, 6, 0, 3} is a centre 3 above both arc ends. Where DrawArc turns ends
    // that meet into a ring, a path leaves such an arc out, so the result must match this straight
    // path.
    std::unique_ptr<qePolygon> straight(Poly({{1, 3}, {8, 3}}));
    Scene a(12, 10), b(12, 10);
    // Placed after the one-vertex check, which still has to run for the centre line.
    if (type == QE_LINE_CENTER) continue;  // a centre line flattens the arc
    a.state.DrawPath(*withArc, type, kLine, a.T, nullptr, 3);
    b.state.DrawPath(*straight, type, kLine, b.T, nullptr, 3);
    EXPECT_GT(qeTest::CountPainted(*b.state.GetPainter()), 5);
    EXPECT_EQ(a.Picture(), b.Picture());
  }
}

TEST(RendererPixels, ToPixelPointsDropsRepeatsClampsAndBounds) {
  Scene scene(10, 10);
  qeContainerVector<qePoint>& buffer = scene.state.GetPointBuffer();
  // With y turned over from a height of 10, (1.2, 8.9) becomes (1.2, 1.1) and (1.7, 8.1) becomes
  // (1.7, 1.9), and both truncate to (1, 1). The next two share (4, 2) in the same way, so one
  // point of each pair is kept.
  const qePoint points[] = {{1.2, 8.9}, {1.7, 8.1}, {4, 8}, {4.4, 7.6}, {1e15, -1e15}};
  for (int i = 0; i < 5; ++i) buffer.GetAt(i) = points[i];
  int32_t x0, y0, x1, y1;
  const int32_t n = scene.state.ToPixelPoints(scene.T, buffer, 5, x0, y0, x1, y1);
  ASSERT_EQ(n, 3);  // (1, 1) twice, (4, 2) twice, then the far point
  const qeContainerVector<qeIntPoint>& px = scene.state.GetPixelPoints();
  EXPECT_EQ(px.GetAt(0).x, 1);
  EXPECT_EQ(px.GetAt(0).y, 1);
  EXPECT_EQ(px.GetAt(1).x, 4);
  EXPECT_EQ(px.GetAt(1).y, 2);
  EXPECT_EQ(px.GetAt(2).x, qePainterDC::kPixelLimit);  // clamped, not overflowed
  // A design y of -1e15 is far below the bitmap, and as pixel y grows downwards it meets the
  // positive limit too.
  EXPECT_EQ(px.GetAt(2).y, qePainterDC::kPixelLimit);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(x1, qePainterDC::kPixelLimit);
}

TEST(RendererPixels, ClipPointBufferCutsTheRunInPlace) {
  Scene scene(10, 10);
  qeContainerVector<qePoint>& buffer = scene.state.GetPointBuffer();
  // The square reaches from -5 to 5 and the clip rectangle from 0 to 10, so what remains is 0 to 5
  // both ways.
  const qePoint square[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  for (int i = 0; i < 4; ++i) buffer.GetAt(i) = square[i];
  // The rectangle given with its corners in any order.
  const int32_t n = scene.state.ClipPointBuffer(qeRect(10, 10, 0, 0), 4);
  // Only a lower bound: the cut square has four corners, and the test allows the run to hold a
  // repeated point besides.
  ASSERT_GE(n, 4);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_GE(buffer.GetAt(i).x, 0);
    EXPECT_LE(buffer.GetAt(i).x, 5);
    EXPECT_GE(buffer.GetAt(i).y, 0);
    EXPECT_LE(buffer.GetAt(i).y, 5);
  }
}

TEST(RendererPixels, RectOutlineThinUnderTwoPixelsElseThick) {
  qeTest::FakeView view;
  struct Case {
    double zoom, pen;
    const char* picture;
  };
  // The rectangle covers columns 3 to 9 and rows 3 to 8. A pen of 4 adds 2 pixels on either side
  // of each edge, so the left side starts at column 1 and only a 2 x 2 opening remains in the
  // middle.
  const Case cases[] = {
      {1, 1,  // half-width 0: one-pixel sides
       "............\n"
       "............\n"
       "............\n"
       "...#######..\n"
       "...#.....#..\n"
       "...#.....#..\n"
       "...#.....#..\n"
       "...#.....#..\n"
       "...#######..\n"
       "............\n"},
      {1, 4,  // half-width 2: filled sides
       "............\n"
       "............\n"
       ".#########..\n"
       ".##########.\n"
       ".##########.\n"
       ".####..####.\n"
       ".####..####.\n"
       ".##########.\n"
       ".##########.\n"
       ".#########..\n"},
  };
  for (const Case& c : cases) {
    view.zoom = c.zoom;
    auto text = plat::CreateFixedTextEngine();
    qeRenderer state;
    state.Begin(nullptr, &view, qeRenderTarget::Own(text.get()), 12, 10, qePoint(),
                qeTest::DesignToPixel(1, 10));
    state.GetPainter()->SetAlpha(255);
    state.SetPainterColor(kLine);
    state.DrawRectOutline(qeRect(3, 2, 9, 7), c.pen);
    EXPECT_EQ(qeTest::Picture(*state.GetPainter(), kNames), c.picture) << c.pen;
  }
}
