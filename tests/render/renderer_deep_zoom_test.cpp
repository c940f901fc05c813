// Deep zoom: at a million pixels per unit, objects whose pixel coordinates
// reach 1e12 (and lines reaching 1e18) draw their visible part exactly as
// the same geometry given near the bitmap. Run under
// -fsanitize=float-cast-overflow, no conversion overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

constexpr double kZoom = 1e6;
constexpr long double kPiL = 3.14159265358979323846264338327950288L;
constexpr int32_t kWidth = 40, kHeight = 30;

// A 40 x 30 bitmap at a million pixels per unit, design (0, 0) at pixel
// (20.37, 15.29): off the pixel grid, so that clipped ends never sit on a
// whole pixel where the last bit of a double decides the truncation.
struct DeepScene {
  DeepScene() : text(plat::CreateFixedTextEngine()) {
    T = qeTest::DesignToPixel(kZoom, kHeight, -20.37 / kZoom, -15.29 / kZoom);
    state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
    state.GetPainter()->SetAlpha(255);
    state.SetPainterColor(qeColor(255, 255, 255));
  }
  std::string Picture() const {
    return qeTest::Picture(*state.GetPainter(), {{0xFFFFFFu, '#'}, {0x0000FFu, 'o'}});
  }
  std::unique_ptr<plat::TextEngine> text;
  qeTransform T;
  qeRenderer state;
};

qePolygon* Poly(std::initializer_list<qePoint> points) {
  auto* p = new qePolygon();
  for (const qePoint& q : points) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

// Every painted pixel of one picture has a painted pixel of the same
// colour in the other within one pixel.
bool WithinOnePixel(const qePainterDC& a, const qePainterDC& b) {
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      const uint32_t p = a.GetPixel(x, y);
      if (p == 0) continue;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) found = b.GetPixel(x + dx, y + dy) == p;
      if (!found) return false;
    }
  return true;
}

// The same geometry through the design origin, reaching `far` or only a
// hundred pixels beyond the bitmap, draws the same picture. Clipped ends
// fall on whole pixels outside the bitmap, where the last bits of a double
// may move an end, and the line's pixels with it, by one.
void ExpectSame(const std::function<void(DeepScene&, double)>& draw, double far) {
  DeepScene deep, near;
  draw(deep, far);
  draw(near, 1e-4);
  const int painted = qeTest::CountPainted(*near.state.GetPainter());
  EXPECT_GT(painted, 0);
  EXPECT_NEAR(qeTest::CountPainted(*deep.state.GetPainter()), painted, painted / 10 + 2);
  EXPECT_TRUE(WithinOnePixel(*deep.state.GetPainter(), *near.state.GetPainter()) &&
              WithinOnePixel(*near.state.GetPainter(), *deep.state.GetPainter()))
      << deep.Picture() << "\n" << near.Picture();
}

}  // namespace

TEST(RendererDeepZoom, LinesAndPathsMatchTheirNearTwins) {
  const double fars[] = {1e6, 1e12};  // pixels 1e12 and 1e18
  for (double far : fars) {
    for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
      SCOPED_TRACE(testing::Message() << "far " << far << " type " << type);
      const double w = 4 / kZoom;
      ExpectSame([&](DeepScene& s, double k) {
        s.state.DrawClippedLine(-k, 0, k, 0, w, type, s.T, s.state.GetWorldRect(), QE_END_ROUND);
      }, far);
      ExpectSame([&](DeepScene& s, double k) {
        s.state.DrawClippedLine(-k, -k * 0.6, k, k * 0.6, w, type, s.T, s.state.GetWorldRect(),
                                QE_END_SQUARE);
      }, far);
      ExpectSame([&](DeepScene& s, double k) {
        std::unique_ptr<qePolygon> path(
            Poly({{-k, -k * 0.6}, {k, k * 0.6}, {k, -k * 0.4}, {-k, k * 0.4}}));
        s.state.DrawPath(*path, type, qeColor(255, 255, 255), s.T, nullptr, w);
      }, far);
    }
  }
}

TEST(RendererDeepZoom, FilledShapesMatchTheirNearTwins) {
  for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
    SCOPED_TRACE(type);
    ExpectSame([&](DeepScene& s, double k) {
      qeGfxShape shape;
      shape.width = 2 / kZoom;
      shape.SetOutline(Poly({{-k, -k * 0.7}, {k, k * 0.7}, {k, -k}, {-k, -k * 0.7}}));
      s.state.DrawGfxShape(shape, true, type, qeColor(0, 0, 255), qeColor(255, 255, 255), s.T);
    }, 1e6);
  }
}

TEST(RendererDeepZoom, HugeRingsDrawTheirArcNearTheBitmap) {
  // A ring about (1e6, 0) through the design origin: near the bitmap it is
  // a vertical band about pixel column 20 (its curvature over 30 rows is
  // far below a pixel).
  struct Case {
    int type;
    int32_t left, right;  // painted columns, every row
  };
  const Case cases[] = {{QE_LINE_FILLED, 18, 22}, {QE_LINE_CENTER, 19, 21}, {QE_LINE_OUTLINE, 17, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DeepScene s;
    s.state.DrawRing(c.type, s.T, qePoint(1e6, 0, 0, 1e6), 4 / kZoom);
    for (int y = 0; y < kHeight; ++y) {
      int left = kWidth, right = -1;
      for (int x = 0; x < kWidth; ++x)
        if (s.state.GetPainter()->GetPixel(x, y) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      SCOPED_TRACE(y);
      EXPECT_GE(left, c.left);
      EXPECT_LE(right, c.right);
      EXPECT_GE(right, 0);
    }
  }
}

TEST(RendererDeepZoom, HugeArcsAndArcEdgesFollowTheArcNearTheBitmap) {
  // Arcs about (1e6, 0) of radius 1e6 from 170 to 190 degrees pass the
  // design origin vertically: in the bitmap a band about pixel column 20.
  const double r = 1e6;
  const qePoint centre(r, 0, 0, r);
  const qePoint from(r + r * std::cos(170 * kPiL / 180), r * std::sin(170 * kPiL / 180));
  const qePoint to(r + r * std::cos(190 * kPiL / 180), r * std::sin(190 * kPiL / 180));
  struct Case {
    int type;
    int32_t left, right;
  };
  const Case cases[] = {{QE_LINE_FILLED, 17, 23}, {QE_LINE_CENTER, 19, 21}, {QE_LINE_OUTLINE, 17, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    DeepScene s;
    s.state.DrawArc(from, centre, to, c.type, s.T, 4 / kZoom);
    for (int y = 0; y < kHeight; ++y) {
      int left = kWidth, right = -1;
      for (int x = 0; x < kWidth; ++x)
        if (s.state.GetPainter()->GetPixel(x, y) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      SCOPED_TRACE(y);
      EXPECT_GE(left, c.left);
      EXPECT_LE(right, c.right);
      EXPECT_GE(right, 0);
    }
  }
  // A filled wedge whose arc edge is that arc: filled from the arc to the
  // right edge of the bitmap, in every row.
  qeGfxShape wedge;
  wedge.SetOutline(Poly({{r, 0}, from, centre, to, {r, 0}}));
  DeepScene s;
  s.state.DrawGfxShape(wedge, true, QE_LINE_FILLED, qeColor(0, 0, 255), qeColor(255, 255, 255), s.T);
  for (int y = 1; y < kHeight - 1; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(s.state.GetPainter()->GetPixel(kWidth - 1, y), 0x0000FFu);
    EXPECT_EQ(s.state.GetPainter()->GetPixel(17, y), 0u);
    EXPECT_EQ(s.state.GetPainter()->GetPixel(23, y), 0x0000FFu);
  }
}

// Damaged input: coordinates, radii and widths that are no numbers or
// infinite neither crash, hang nor convert out of range (UBSan), and an
// infinite or not-a-number line draws nothing.
TEST(RendererDeepZoom, NumbersThatAreNoNumbersAreHarmless) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  const double bad[] = {nan, inf, -inf};
  for (double b : bad) {
    SCOPED_TRACE(b);
    for (int type : {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE}) {
      DeepScene s;
      s.state.DrawClippedLine(b, 0, 1, 1, 1e-6, type, s.T, s.state.GetWorldRect(), QE_END_ROUND);
      s.state.DrawClippedLine(0, 0, 1e-6, 1e-6, b, type, s.T, s.state.GetWorldRect(), QE_END_ROUND);
      s.state.DrawArc(qePoint(b, 0), qePoint(0, 0, 0, 1e-5), qePoint(0, 1e-5), type, s.T, 1e-6);
      s.state.DrawArc(qePoint(1e-5, 0), qePoint(0, 0, 0, b), qePoint(0, 1e-5), type, s.T, 1e-6);
      s.state.DrawRing(type, s.T, qePoint(b, 0, 0, 1e-5), 1e-6);
      s.state.DrawRing(type, s.T, qePoint(0, 0, 0, b), 1e-6);
      std::unique_ptr<qePolygon> path(Poly({{0, 0}, {b, 1e-5}, {1e-5, 1e-5, 0, 3e-6}, {1e-5, 0}}));
      s.state.DrawPath(*path, type, qeColor(255, 255, 255), s.T, nullptr, 1e-6);
      qeGfxShape shape;
      shape.width = 1e-6;
      shape.SetOutline(Poly({{0, 0}, {b, 0}, {1e-5, 1e-5}, {0, 0}}));
      shape.AddVoid(Poly({{0, 0, 0, b}}));
      s.state.DrawGfxShape(shape, true, type, qeColor(0, 0, 255), qeColor(255, 255, 255), s.T);
      s.state.DrawTextAlongLine(qeString("N"), qePoint(b, 0), qePoint(1e-5, 0), 9, 9, 9, s.T, false,
                                qeString("N"), 1);
    }
    DeepScene line;
    line.state.DrawClippedLine(b, b, 1e-5, 1e-5, 1e-6, QE_LINE_FILLED, line.T,
                               line.state.GetWorldRect(), QE_END_ROUND);
    EXPECT_EQ(qeTest::CountPainted(*line.state.GetPainter()), 0);
  }
}
