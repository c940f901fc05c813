// The rasteriser on a 1920 x 1080 bitmap: 100k thick lines with round ends
// and 10k filled polygons; and on one 960 x 540 tile of a zoomed-in board:
// two copper planes with round clearances over the whole tile, then wide
// traces across them, beside the same drawing done by cairo with
// anti-aliasing off (aliased pixels like ours), the same colours at opacity
// 0.8 and the even-odd rule. The "differ" counter is the share of pixels
// where the two pictures differ by more than a few levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/qePainterDC.h"

#ifdef NORVANE_HAVE_CAIRO
#include <cairo.h>
#endif

using namespace qeLibrary;

namespace {

// Two fixed workloads drive the rasteriser: a random scene of lines and polygons, and a tile of
// perforated planes crossed by traces. The scene is generated once from a constant seed and read
// by PaintOurs and PaintCairo alike, so both sides draw the same elements in the same order. Order
// matters because each element is blended over what is already there. The Run functions create a
// canvas outside the timed loop and repaint it from black in each pass. RunCairo also attaches the
// share of differing pixels, but only for the full scene.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 100000;
constexpr int kPolygons = 10000;

// End points are in pixels and may lie outside the bitmap. The field half is half the line width,
// as DrawLine takes it, so cairo has to be given twice the value.
struct Line {
  int x1, y1, x2, y2;
  double half;
  int colour;
};
// The bounding box is stored beside the points because FillPolygon takes it as arguments; working
// it out here keeps that cost out of the timed loop. The first point is not repeated at the end.
struct Polygon {
  std::vector<qeIntPoint> points;
  int xmin, ymin, xmax, ymax;
  int colour;
};

// Red, green and blue from 0 to 255. The scene picks any of the six rows, while the zoomed tile
// uses rows 0 and 1 for its planes and 2 to 5 for its traces.
const int kPalette[6][3] = {{220, 60, 60}, {60, 200, 90}, {70, 110, 230},
                            {230, 200, 60}, {200, 80, 220}, {60, 210, 220}};

struct Scene {
  std::vector<Line> lines;
  std::vector<Polygon> polygons;
  Scene() {
    // A constant seed gives the same scene in every run, so timings can be compared. Adding or
    // reordering a call to next changes everything generated after it.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
      // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The low 8 bits are
      // dropped because they repeat with short periods; the remainder then gives 0 to n - 1.
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
      const int x = next(kWidth), y = next(kHeight);
      // next(121) - 60 gives -60 to 60, so a line starting at x = 10 can end anywhere from -50 to
      // 70 and has to be clipped. Half widths run from 1 to 5. The braces fix the order of the
      // calls from left to right.
      lines.push_back({x, y, x + next(121) - 60, y + next(121) - 60, 1.0 + next(5), next(6)});
    }
    polygons.reserve(kPolygons);
    for (int i = 0; i < kPolygons; ++i) {
      Polygon p;
      // 5 to 16 corners around a centre, with a base radius r of 8 to 47.
      const int cx = next(kWidth), cy = next(kHeight), n = 5 + next(12), r = 8 + next(40);
      // The box starts inside out, so the first corner replaces all four limits.
      p.xmin = p.ymin = 1 << 30;
      p.xmax = p.ymax = -(1 << 30);
      for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n;
        // Each corner gets its own distance from the centre, which makes the outline jagged. With
        // r = 20 it lies between 10 and 29.
        const int rr = r / 2 + next(r);
        const qeIntPoint q{cx + static_cast<int>(rr * std::cos(a)), cy + static_cast<int>(rr * std::sin(a))};
        p.points.push_back(q);
        p.xmin = std::min(p.xmin, q.x);
        p.ymin = std::min(p.ymin, q.y);
        p.xmax = std::max(p.xmax, q.x);
        p.ymax = std::max(p.ymax, q.y);
      }
      p.colour = next(6);
      polygons.push_back(std::move(p));
    }
  }
};

// Built on the first call and shared by all later ones, so both painters see identical data.
const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Clears, then draws lines before polygons; PaintCairo has to keep the same order or the blended
// colours would no longer match. oneRoundEnd affects the lines only.
void PaintOurs(qePainterDC& dc, bool lines, bool polygons, bool oneRoundEnd = false) {
  const Scene& s = TheScene();
  dc.Clear(0, 0, 0);
  // 204 / 255 = 0.8, the opacity that PaintCairo passes as a fraction.
  dc.SetAlpha(204);
  if (lines)
    for (const Line& l : s.lines) {
      dc.SetColor(kPalette[l.colour][0], kPalette[l.colour][1], kPalette[l.colour][2]);
      if (oneRoundEnd)
        dc.DrawLineOneRoundEnd(l.x1, l.y1, l.x2, l.y2, l.half, QE_LINE_FILLED, true);
      else
        dc.DrawLine(l.x1, l.y1, l.x2, l.y2, l.half, QE_LINE_FILLED, QE_END_ROUND);
    }
  if (polygons)
    for (const Polygon& p : s.polygons) {
      dc.SetColor(kPalette[p.colour][0], kPalette[p.colour][1], kPalette[p.colour][2]);
      dc.FillPolygon(p.points.data(), static_cast<int32_t>(p.points.size()), p.xmin, p.ymin, p.xmax, p.ymax);
    }
}

void RunOurs(benchmark::State& state, bool lines, bool polygons, bool oneRoundEnd = false) {
  // Declared before the painter, which is given its raw pointer, so the engine is destroyed after
  // it.
  auto text = plat::CreateFixedTextEngine();
  qePainterDC dc(text.get(), kWidth, kHeight);
  for (auto _ : state) {
    PaintOurs(dc, lines, polygons, oneRoundEnd);
    // Makes the bitmap count as used, so that the drawing cannot be optimised away.
    benchmark::DoNotOptimize(dc.GetBits());
  }
}

void BM_PainterLines(benchmark::State& state) { RunOurs(state, true, false); }
void BM_PainterPolygons(benchmark::State& state) { RunOurs(state, false, true); }
void BM_PainterScene(benchmark::State& state) { RunOurs(state, true, true); }
// The outer segments of GDSII paths with round ends: one round and one
// square end (cairo has one cap for both ends: its round-capped lines are
// the peer).
void BM_PainterLinesOneRoundEnd(benchmark::State& state) { RunOurs(state, true, false, true); }
BENCHMARK(BM_PainterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterLinesOneRoundEnd)->Unit(benchmark::kMillisecond);

// A zoomed-in board on one tile: two planes of 60 x 34 round clearances
// (radius 5) each over the whole tile, one over the other, and 40 wide
// traces over both: long blended runs over one or two backgrounds.
constexpr int kTileWidth = 960;
// The grid of clearances just fits: with a pitch of 16 the last row is centred at 8 + 33 * 16 =
// 536, and the last column at 952, or 956 in the second plane.
constexpr int kTileHeight = 540;
constexpr int kTraces = 40;

void PaintZoomedOurs(qePainterDC& dc) {
  dc.Clear(0, 0, 0);
  dc.SetAlpha(204);
  // The plane reaches 10 pixels past the tile on each side, so its own edges are never in view.
  // Here the first point is repeated to close the outline.
  const qeIntPoint plane[5] = {{-10, -10}, {kTileWidth + 10, -10}, {kTileWidth + 10, kTileHeight + 10},
                               {-10, kTileHeight + 10}, {-10, -10}};
  for (int layer = 0; layer < 2; ++layer) {
    // Each plane begins a new stamp before marking its circles and fills only after the last mark.
    // The fill depends on the marks made since this call, so the three steps must stay in this
    // order.
    dc.NextStamp();
    for (int y = 0; y < 34; ++y)
      for (int x = 0; x < 60; ++x) dc.MarkCircle(8 + x * 16 + layer * 4, 8 + y * 16, 5);
    dc.SetColor(kPalette[layer][0], kPalette[layer][1], kPalette[layer][2]);
    dc.FillPolygonStamped(plane, 5, -10, -10, kTileWidth + 10, kTileHeight + 10);
  }
  for (int i = 0; i < kTraces; ++i) {
    dc.SetColor(kPalette[2 + i % 4][0], kPalette[2 + i % 4][1], kPalette[2 + i % 4][2]);
    // The multipliers spread the traces over the tile and the remainder wraps them: for i = 10, y
    // is 370 and the far end is (370 + 200) % 540 = 30.
    const int y = (i * 37) % kTileHeight, x = (i * 53) % kTileWidth;
    // The ends lie 20 pixels outside the tile, more than the half width of 12, so the round caps
    // stay out of view and only the long runs are drawn.
    dc.DrawLine(-20, y, kTileWidth + 20, (y + 200) % kTileHeight, 12, QE_LINE_FILLED, QE_END_ROUND);
    dc.DrawLine(x, -20, (x + 300) % kTileWidth, kTileHeight + 20, 9, QE_LINE_FILLED, QE_END_ROUND);
  }
}

void BM_PainterZoomedTile(benchmark::State& state) {
  auto text = plat::CreateFixedTextEngine();
  qePainterDC dc(text.get(), kTileWidth, kTileHeight);
  for (auto _ : state) {
    PaintZoomedOurs(dc);
    benchmark::DoNotOptimize(dc.GetBits());
  }
}
BENCHMARK(BM_PainterZoomedTile)->Unit(benchmark::kMillisecond);

#ifdef NORVANE_HAVE_CAIRO

void PaintCairo(cairo_t* cr, bool lines, bool polygons) {
  const Scene& s = TheScene();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  if (lines)
    for (const Line& l : s.lines) {
      const int* c = kPalette[l.colour];
      cairo_set_source_rgba(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 0.8);
      // cairo takes the full width: a half width of 3 becomes 6.
      cairo_set_line_width(cr, 2 * l.half);
      cairo_move_to(cr, l.x1, l.y1);
      cairo_line_to(cr, l.x2, l.y2);
      // Stroking each line by itself lets overlapping lines blend over one another, as in
      // PaintOurs. It also empties the path for the next line.
      cairo_stroke(cr);
    }
  if (polygons)
    for (const Polygon& p : s.polygons) {
      const int* c = kPalette[p.colour];
      cairo_set_source_rgba(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 0.8);
      // Point 0 exists because the scene gives each polygon at least five corners.
      cairo_move_to(cr, p.points[0].x, p.points[0].y);
      for (size_t k = 1; k < p.points.size(); ++k) cairo_line_to(cr, p.points[k].x, p.points[k].y);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
}

// Share of pixels whose channels differ by more than 8 between the two
// pictures of the whole scene.
double DifferingShare() {
  // -1 means not yet computed. The library may call a benchmark function several times, and the
  // cache keeps the comparison from being repeated each time.
  static double share = -1;
  if (share >= 0) return share;
  auto text = plat::CreateFixedTextEngine();
  qePainterDC dc(text.get(), kWidth, kHeight);
  PaintOurs(dc, true, true);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  PaintCairo(cr, true, true);
  // cairo requires a flush before the pixels are read directly.
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int64_t differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t ours = dc.GetPixel(x, y);
      // Rows are stepped by the stride, which cairo may make larger than the width times 4.
      const uint8_t* theirs = data + y * stride + x * 4;  // B, G, R, X
      // GetPixel is read as 0xRRGGBB, with blue in the low byte. The red shift has no mask, so the
      // top byte has to be zero.
      const int d[3] = {static_cast<int>(ours & 0xFF) - theirs[0], static_cast<int>((ours >> 8) & 0xFF) - theirs[1],
                        static_cast<int>(ours >> 16) - theirs[2]};
      // One channel is enough to count the pixel: 200 against 208 still matches, 200 against 209
      // differs.
      if (std::abs(d[0]) > 8 || std::abs(d[1]) > 8 || std::abs(d[2]) > 8) ++differ;
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  share = static_cast<double>(differ) / (static_cast<double>(kWidth) * kHeight);
  return share;
}

void RunCairo(benchmark::State& state, bool lines, bool polygons) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    PaintCairo(cr, lines, polygons);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Runs after the timed loop, so drawing and comparing both pictures is not measured.
  if (lines && polygons) state.counters["differ"] = DifferingShare();
}

void PaintZoomedCairo(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (int layer = 0; layer < 2; ++layer) {
    const int* c = kPalette[layer];
    cairo_set_source_rgba(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 0.8);
    // Rectangle and circles form one path, so a point inside a circle is enclosed twice and the
    // even-odd rule leaves it empty. This takes the place of the stamped marks.
    cairo_rectangle(cr, -10, -10, kTileWidth + 20, kTileHeight + 20);
    for (int y = 0; y < 34; ++y)
      for (int x = 0; x < 60; ++x) {
        // Without a new sub-path cairo would join the end of the previous circle to the start of
        // this one with a straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 8 + x * 16 + layer * 4, 8 + y * 16, 5, 0, 2 * 3.14159265358979);
      }
    cairo_fill(cr);
  }
  for (int i = 0; i < kTraces; ++i) {
    const int* c = kPalette[2 + i % 4];
    cairo_set_source_rgba(cr, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 0.8);
    const int y = (i * 37) % kTileHeight, x = (i * 53) % kTileWidth;
    // Twice the half widths of 12 and 9 used in PaintZoomedOurs; the coordinates below must also
    // stay equal to those there.
    cairo_set_line_width(cr, 24);
    cairo_move_to(cr, -20, y);
    cairo_line_to(cr, kTileWidth + 20, (y + 200) % kTileHeight);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 18);
    cairo_move_to(cr, x, -20);
    cairo_line_to(cr, (x + 300) % kTileWidth, kTileHeight + 20);
    cairo_stroke(cr);
  }
}

void BM_CairoZoomedTile(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kTileWidth, kTileHeight);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    PaintZoomedCairo(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

#else

// Without cairo there is no peer to draw with.
void RunCairo(benchmark::State& state, bool, bool) { state.SkipWithError("cairo not installed"); }
// Defined in both builds, so the registrations at the end need no condition of their own.
void BM_CairoZoomedTile(benchmark::State& state) { state.SkipWithError("cairo not installed"); }

#endif

void BM_CairoLines(benchmark::State& state) { RunCairo(state, true, false); }
void BM_CairoPolygons(benchmark::State& state) { RunCairo(state, false, true); }
// The one cairo run with both kinds switched on, and so the one that reports "differ".
void BM_CairoScene(benchmark::State& state) { RunCairo(state, true, true); }

BENCHMARK(BM_CairoLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoZoomedTile)->Unit(benchmark::kMillisecond);

}  // namespace
