// The draw state's primitives from design coordinates on a 1920 x 1080
// bitmap: 100k thick segments, 10k filled shapes (rounded outlines with four
// circular voids, stroked) and 10k rings, beside cairo drawing the same
// geometry through its own transform and clipping, anti-aliasing off, the
// same colours at opacity 0.8 and the even-odd rule.
//
// The design is 240 x 135 units at 8 pixels per unit; a tenth of every kind
// lies partly or wholly outside the bitmap, so both sides clip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "render/qeRenderer.h"

#include "cairo_support.h"

using namespace qeLibrary;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kScale = 8;  // pixels per design unit
constexpr double kDesignW = kWidth / kScale, kDesignH = kHeight / kScale;
constexpr int kSegments = 100000;
constexpr int kShapes = 10000;
constexpr int kRings = 10000;
constexpr double kPi = 3.14159265358979323846;

const int kPalette[6][3] = {{220, 60, 60}, {60, 200, 90}, {70, 110, 230},
                            {230, 200, 60}, {200, 80, 220}, {60, 210, 220}};

struct Segment {
  double x1, y1, x2, y2, width;
  int colour;
};
// A rectangle with rounded corners and four round voids along its middle.
struct Shape {
  double x, y, w, h, corner, voidRadius, width;
  int colour;
  std::unique_ptr<qeGfxShape> gfx;
};
struct Ring {
  double x, y, r, width;
  int colour;
};

class Random {
 public:
  double Next(double lo, double hi) {
    m_seed = m_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((m_seed >> 8) / 16777216.0);
  }
  int Pick(int n) { return static_cast<int>(Next(0, n)) % n; }

 private:
  uint32_t m_seed = 2024;
};

// The outline of a shape, counter-clockwise from the lower edge, with a
// quarter arc at each corner.
qePolygon* RoundedOutline(const Shape& s) {
  auto* p = new qePolygon();
  const double c = s.corner, x0 = s.x, y0 = s.y, x1 = s.x + s.w, y1 = s.y + s.h;
  const qePoint v[] = {{x0 + c, y0},           {x1 - c, y0}, {x1 - c, y0 + c, 0, c}, {x1, y0 + c},
                       {x1, y1 - c},           {x1 - c, y1 - c, 0, c}, {x1 - c, y1},
                       {x0 + c, y1},           {x0 + c, y1 - c, 0, c}, {x0, y1 - c},
                       {x0, y0 + c},           {x0 + c, y0 + c, 0, c}, {x0 + c, y0}};
  for (const qePoint& q : v) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

double VoidX(const Shape& s, int k) { return s.x + s.w * (k + 1) / 5.0; }

struct Scene {
  std::vector<Segment> segments;
  std::vector<Shape> shapes;
  std::vector<Ring> rings;
  Scene() {
    Random rnd;
    // Positions range a little beyond the design, so that some of every
    // kind is clipped.
    auto x = [&] { return rnd.Next(-0.05 * kDesignW, 1.05 * kDesignW); };
    auto y = [&] { return rnd.Next(-0.05 * kDesignH, 1.05 * kDesignH); };
    segments.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
      const double ax = x(), ay = y();
      segments.push_back({ax, ay, ax + rnd.Next(-7, 7), ay + rnd.Next(-7, 7), rnd.Next(0.25, 1.2),
                          rnd.Pick(6)});
    }
    shapes.reserve(kShapes);
    for (int i = 0; i < kShapes; ++i) {
      Shape s;
      s.w = rnd.Next(4, 12);
      s.h = rnd.Next(3, 6);
      s.x = x();
      s.y = y();
      s.corner = s.h * 0.25;
      s.voidRadius = std::min(s.w / 12, s.h / 6);
      s.width = 0.25;
      s.colour = rnd.Pick(6);
      s.gfx = std::make_unique<qeGfxShape>();
      s.gfx->width = s.width;
      s.gfx->SetOutline(RoundedOutline(s));
      for (int k = 0; k < 4; ++k) {
        auto* hole = new qePolygon();
        hole->AddPoint(qePoint(VoidX(s, k), s.y + s.h / 2, 0, s.voidRadius), true);
        hole->UpdateBounds();
        s.gfx->AddVoid(hole);
      }
      shapes.push_back(std::move(s));
    }
    rings.reserve(kRings);
    for (int i = 0; i < kRings; ++i)
      rings.push_back({x(), y(), rnd.Next(0.5, 4), rnd.Next(0.3, 1.0), rnd.Pick(6)});
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Design (x, y) to pixel (x * 8, 1080 - y * 8).
qeTransform DesignToPixel() {
  qeTransform t;
  t.Translate(0, kHeight);
  t.Scale(kScale, -kScale);
  return t;
}

enum Parts { kSegmentsOnly = 1, kShapesOnly = 2, kRingsOnly = 4, kAll = 7 };

void PaintOurs(qeRenderer& state, const qeTransform& T, int parts) {
  const Scene& s = TheScene();
  state.GetPainter()->Clear(0, 0, 0);
  auto colour = [](int c) { return qeColor(kPalette[c][0], kPalette[c][1], kPalette[c][2]); };
  if (parts & kSegmentsOnly)
    for (const Segment& g : s.segments) {
      state.SetPainterColor(colour(g.colour));
      state.DrawClippedLine(g.x1, g.y1, g.x2, g.y2, g.width, QE_LINE_FILLED, T,
                            state.GetWorldRect(), QE_END_ROUND);
    }
  if (parts & kShapesOnly)
    for (const Shape& g : s.shapes)
      state.DrawGfxShape(*g.gfx, true, QE_LINE_FILLED, colour(g.colour), colour((g.colour + 3) % 6), T);
  if (parts & kRingsOnly)
    for (const Ring& g : s.rings) {
      state.SetPainterColor(colour(g.colour));
      state.DrawRing(QE_LINE_FILLED, T, qePoint(g.x, g.y, 0, g.r), g.width);
    }
}

void RunOurs(benchmark::State& bench, int parts) {
  auto text = plat::CreateFixedTextEngine();
  const qeTransform T = DesignToPixel();
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
  for (auto _ : bench) {
    PaintOurs(state, T, parts);
    benchmark::DoNotOptimize(state.GetPainter()->GetBits());
  }
}

void BM_RendererSegments(benchmark::State& s) { RunOurs(s, kSegmentsOnly); }
void BM_RendererShapes(benchmark::State& s) { RunOurs(s, kShapesOnly); }
void BM_RendererRings(benchmark::State& s) { RunOurs(s, kRingsOnly); }
void BM_RendererScene(benchmark::State& s) { RunOurs(s, kAll); }
BENCHMARK(BM_RendererSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererRings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererScene)->Unit(benchmark::kMillisecond);

#ifdef NORVANE_HAVE_CAIRO

void CairoColour(cairo_t* cr, int c) {
  cairo_set_source_rgba(cr, kPalette[c][0] / 255.0, kPalette[c][1] / 255.0, kPalette[c][2] / 255.0,
                        0.8);
}

void CairoShapePath(cairo_t* cr, const Shape& g) {
  const double c = g.corner, x0 = g.x, y0 = g.y, x1 = g.x + g.w, y1 = g.y + g.h;
  const double q = kPi / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x0 + c, y0);
  cairo_line_to(cr, x1 - c, y0);
  cairo_arc(cr, x1 - c, y0 + c, c, -q, 0);
  cairo_line_to(cr, x1, y1 - c);
  cairo_arc(cr, x1 - c, y1 - c, c, 0, q);
  cairo_line_to(cr, x0 + c, y1);
  cairo_arc(cr, x0 + c, y1 - c, c, q, 2 * q);
  cairo_line_to(cr, x0, y0 + c);
  cairo_arc(cr, x0 + c, y0 + c, c, 2 * q, 3 * q);
  cairo_close_path(cr);
}

void PaintCairo(qeBench::CairoCanvas& canvas, int parts) {
  const Scene& s = TheScene();
  // cairo's own transform: design units in, pixels out, y up.
  canvas.Begin(kScale);
  cairo_t* cr = canvas.Get();
  if (parts & kSegmentsOnly)
    for (const Segment& g : s.segments) {
      CairoColour(cr, g.colour);
      cairo_set_line_width(cr, g.width);
      cairo_move_to(cr, g.x1, g.y1);
      cairo_line_to(cr, g.x2, g.y2);
      cairo_stroke(cr);
    }
  if (parts & kShapesOnly)
    for (const Shape& g : s.shapes) {
      // Voids stroked, the outline filled around them, then stroked.
      CairoColour(cr, (g.colour + 3) % 6);
      cairo_set_line_width(cr, g.width);
      for (int k = 0; k < 4; ++k) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, VoidX(g, k), g.y + g.h / 2, g.voidRadius, 0, 2 * kPi);
      }
      cairo_stroke(cr);
      CairoColour(cr, g.colour);
      CairoShapePath(cr, g);
      for (int k = 0; k < 4; ++k) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, VoidX(g, k), g.y + g.h / 2, g.voidRadius, 0, 2 * kPi);
      }
      cairo_fill(cr);
      CairoColour(cr, (g.colour + 3) % 6);
      CairoShapePath(cr, g);
      cairo_stroke(cr);
    }
  if (parts & kRingsOnly)
    for (const Ring& g : s.rings) {
      CairoColour(cr, g.colour);
      cairo_set_line_width(cr, g.width);
      cairo_new_path(cr);
      cairo_arc(cr, g.x, g.y, g.r, 0, 2 * kPi);
      cairo_stroke(cr);
    }
}

// Share of pixels whose channels differ by more than 8 between the two
// pictures of the whole scene.
double DifferingShare() {
  static double share = -1;
  if (share >= 0) return share;
  auto text = plat::CreateFixedTextEngine();
  const qeTransform T = DesignToPixel();
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
  PaintOurs(state, T, kAll);
  qeBench::CairoCanvas canvas(kWidth, kHeight);
  PaintCairo(canvas, kAll);
  share = canvas.DifferingShare(*state.GetPainter());
  return share;
}

void RunCairo(benchmark::State& bench, int parts) {
  qeBench::CairoCanvas canvas(kWidth, kHeight);
  for (auto _ : bench) {
    PaintCairo(canvas, parts);
    benchmark::DoNotOptimize(canvas.End());
  }
  if (parts == kAll) bench.counters["differ"] = DifferingShare();
}

#else

// Without cairo there is no peer to draw with.
void RunCairo(benchmark::State& bench, int) { bench.SkipWithError("cairo not installed"); }

#endif

void BM_CairoDesignSegments(benchmark::State& s) { RunCairo(s, kSegmentsOnly); }
void BM_CairoDesignShapes(benchmark::State& s) { RunCairo(s, kShapesOnly); }
void BM_CairoDesignRings(benchmark::State& s) { RunCairo(s, kRingsOnly); }
void BM_CairoDesignScene(benchmark::State& s) { RunCairo(s, kAll); }

BENCHMARK(BM_CairoDesignSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoDesignShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoDesignRings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoDesignScene)->Unit(benchmark::kMillisecond);

}  // namespace
