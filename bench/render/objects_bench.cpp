// The board object drawers on a 1920 x 1080 bitmap at a zoom where objects
// are 5 to 40 pixels: 100k pads (round, rectangular and custom outlines),
// 50k holes, 20k stroke labels of 8 characters and 2k hatched fills, beside
// cairo drawing the same geometry with anti-aliasing off. Pads and fills
// blend at opacity 0.8 as the draw state's own painter does; holes and
// labels are opaque on both sides. Each benchmark reports the time per
// object of its kind ("per_object").
//
// Pads are placed instances of 48 library pads, each under its own
// transform, as a board draws them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTextStroker.h"
#include "model/qeLibPad.h"
#include "model/qeNetFill.h"
#include "render/qeRenderer.h"

#include "cairo_support.h"

using namespace qeLibrary;

namespace {

// Times the painter's board object drawers against cairo on one shared random scene. Scene is
// built on first use and then kept; PaintOurs and PaintCairo walk the same lists in the same
// order, and a bit mask of Parts picks which lists a frame draws. RunOurs and RunCairo repeat that
// frame under the benchmark loop and report time per object, and the cairo side also reports how
// far the two pictures differ. FitLabels is a second, separate scene for tiny labels, drawn either
// label by label or stroke by stroke.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kScale = 8;  // pixels per design unit: 5 to 40 px is 0.625 to 5
// The visible area in design units: 1920 / 8 = 240 wide and 1080 / 8 = 135 high.
constexpr double kDesignW = kWidth / kScale, kDesignH = kHeight / kScale;
constexpr int kPads = 100000;
constexpr int kHoles = 50000;
constexpr int kLabels = 20000;
constexpr int kFills = 2000;
// PadWanted divides a variant index by this to get the pad kind, so each kind must have exactly
// this many entries in Scene::pads.
constexpr int kPadVariants = 16;  // per kind
constexpr size_t kLabelLength = 8;
constexpr double kPi = 3.14159265358979323846;

// The colour index is drawn with Pick(6) or taken as i % 6, so a change in the number of rows has
// to be made in those places too.
const int kPalette[6][3] = {{220, 60, 60}, {60, 200, 90}, {70, 110, 230},
                            {230, 200, 60}, {200, 80, 220}, {60, 210, 220}};

qeColor Colour(int c) { return qeColor(kPalette[c][0], kPalette[c][1], kPalette[c][2]); }

// A small linear congruential generator with a fixed seed, so that each scene starts from the same
// number sequence. Adding, removing or reordering a draw changes everything drawn after it, and
// with that the picture being timed.
class Random {
 public:
  double Next(double lo, double hi) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The low 8 bits are
    // dropped and the upper 24 divided by 2^24, which gives a fraction from 0 up to but not
    // including 1.
    m_seed = m_seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((m_seed >> 8) / 16777216.0);
  }
  // Expects n above zero. Truncation gives 0 to n - 1, and the remainder keeps the result in range
  // even if rounding were to reach n.
  int Pick(int n) { return static_cast<int>(Next(0, n)) % n; }

 private:
  uint32_t m_seed = 4711;
};

// Each character is four strokes: left side, top, diagonal and bottom.
class BoxStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r,
                     qeContainerVector<qeLine*>& strokes) const override {
    // The text is centred on the request's position in both directions. With 8 characters of width
    // 0.8 the first one starts 3.2 to the left of r.x.
    const int32_t n = r.text.GetLength();
    const double w = r.charWidth, h = r.charHeight;
    double x = r.x - n * w / 2;
    const double y0 = r.y - h / 2, y1 = r.y + h / 2;
    for (int32_t i = 0; i < n; ++i, x += w) {
      // The glyph takes 70% of its cell, which leaves a gap of 30% before the next character.
      const double x1 = x + 0.7 * w;
      strokes.Add(new qeLine(x, y0, x, y1));
      strokes.Add(new qeLine(x, y1, x1, y1));
      strokes.Add(new qeLine(x1, y1, x, y0));
      strokes.Add(new qeLine(x, y0, x1, y0));
    }
    return 4 * n;
  }
};

enum PadKind { kRound, kRect, kCustom };

// The size is kept beside the library pad because CairoPad rebuilds the geometry from kind, w and
// h. They must describe the same shape that was put into the pad.
struct PadVariant {
  PadKind kind;
  double w, h;
  std::unique_ptr<qeLibPad> pad;
};
// Position of the pad's centre in design units, an index into Scene::pads (0 to 47) and an index
// into kPalette.
struct PadPlace {
  double x, y;
  int variant, colour;
};
struct HolePlace {
  double x, y;
  int variant;
};
// Here x and y are the corner with the smallest coordinates, not the centre as for pads and holes.
// The one width serves both the border and the hatch lines.
struct Fill {
  double x, y, w, h, pitch, width;
  int colour;
  std::unique_ptr<qeNetFill> fill;
};

// A custom pad outline: an octagon with its corners cut by a quarter.
void CustomOutline(double w, double h, std::vector<qePoint>& out) {
  // The cut is a quarter of the shorter side, so no edge shrinks to nothing. For w = 4, h = 2 the
  // half sides are 2 and 1 and the cut is 0.5, so the outline starts at (-1.5, -1), goes to (1.5,
  // -1) and then to (2, -0.5).
  const double a = w / 2, b = h / 2, c = std::min(w, h) / 4;
  out = {{-a + c, -b}, {a - c, -b}, {a, -b + c}, {a, b - c},
         {a - c, b},   {-a + c, b}, {-a, b - c}, {-a, -b + c}};
}

struct Scene {
  std::vector<PadVariant> pads;
  std::vector<std::unique_ptr<qeLibHole>> holes;
  std::vector<PadPlace> padPlaces;
  std::vector<HolePlace> holePlaces;
  std::vector<std::unique_ptr<qeGfxLabel>> labels;
  std::vector<int> labelColours;
  std::vector<Fill> fills;

  Scene() {
    Random rnd;
    // Positions reach 5% past each edge, in x from -12 to 252 for a width of 240, so some objects
    // are partly or wholly outside the bitmap and clipping is part of the measured work.
    auto x = [&] { return rnd.Next(-0.05 * kDesignW, 1.05 * kDesignW); };
    auto y = [&] { return rnd.Next(-0.05 * kDesignH, 1.05 * kDesignH); };
    // The order of the kinds fixes the index ranges: 0 to 15 round, 16 to 31 rectangular, 32 to 47
    // custom. PadWanted depends on it.
    for (PadKind kind : {kRound, kRect, kCustom})
      for (int i = 0; i < kPadVariants; ++i) {
        PadVariant v{kind, rnd.Next(0.625, 5), rnd.Next(0.625, 5), std::make_unique<qeLibPad>()};
        auto* shape = new qeGfxShape();
        if (kind == kRound) {
          // A round pad has one diameter, so the second random size is drawn but replaced.
          v.h = v.w;
          shape->kind = QE_SHAPE_CIRCLE;
          shape->size = qeSize(v.w, v.w);
        } else if (kind == kRect) {
          shape->kind = QE_SHAPE_RECT;
          shape->size = qeSize(v.w, v.h);
        } else {
          std::vector<qePoint> corners;
          CustomOutline(v.w, v.h, corners);
          auto* outline = new qePolygon();
          for (const qePoint& p : corners) outline->AddPoint(p, true);
          // The first corner is added again to close the outline; CairoPad closes its path with
          // cairo_close_path instead.
          outline->AddPoint(corners[0], true);
          outline->UpdateBounds();
          shape->SetOutline(outline);
        }
        // Circles and rectangles get their outline from kind and size, so this has to come after
        // both are set. A custom shape already received its outline above.
        if (kind != kCustom) shape->UpdateOutline();
        v.pad->AddShape(shape);
        v.pad->XUpdateBoundBox();
        pads.push_back(std::move(v));
      }
    for (int i = 0; i < kPadVariants; ++i) {
      auto hole = std::make_unique<qeLibHole>();
      hole->kind = QE_SHAPE_CIRCLE;
      // 0.625 to 2.5 design units are holes of 5 to 20 pixels at kScale.
      const double d = rnd.Next(0.625, 2.5);
      hole->size = qeSize(d, d);
      hole->UpdateOutline();
      holes.push_back(std::move(hole));
    }
    padPlaces.reserve(kPads);
    for (int i = 0; i < kPads; ++i)
      padPlaces.push_back({x(), y(), rnd.Pick(3 * kPadVariants), rnd.Pick(6)});
    holePlaces.reserve(kHoles);
    for (int i = 0; i < kHoles; ++i) holePlaces.push_back({x(), y(), rnd.Pick(kPadVariants)});

    // Labels keep the stroker and make their strokes at their first draw,
    // so it has to live as long as the labels do.
    static BoxStroker stroker;
    qeTextStroker* before = qeGetTextStroker();
    // The text stroker is a global setting. It is replaced only while the labels are built and
    // then put back, so code that runs later finds the one that was there before.
    qeSetTextStroker(&stroker);
    for (int i = 0; i < kLabels; ++i) {
      auto label = std::make_unique<qeGfxLabel>();
      std::string text = "R";
      while (text.size() < kLabelLength) text += static_cast<char>('0' + rnd.Pick(10));
      // The label's text is its qeString base, so assigning through that base sets the text and
      // leaves the label's other fields alone.
      static_cast<qeString&>(*label) = qeString(text.c_str());
      label->position = qePoint(x(), y());
      label->charHeight = rnd.Next(0.625, 2.5);
      label->charWidth = label->charHeight * 0.8;
      label->strokeWidth = label->charHeight / 8;
      label->BuildStrokes(nullptr);
      labels.push_back(std::move(label));
      labelColours.push_back(rnd.Pick(6));
    }
    qeSetTextStroker(before);

    for (int i = 0; i < kFills; ++i) {
      Fill f{x(), y(), rnd.Next(0.625, 5), rnd.Next(0.625, 5), 0.625, 0.25, rnd.Pick(6),
             std::make_unique<qeNetFill>()};
      // Must run before the move: it reads the numbers in f and fills the object that f.fill
      // points to. Moving f afterwards moves just the pointer.
      MakeFill(f);
      fills.push_back(std::move(f));
    }
  }

  // The fill's unfilled border shape and its hatching: lines along x and
  // along y at the pitch, inside the border.
  static void MakeFill(Fill& f) {
    auto* border = new qeNetShape();
    border->filled = 0;
    border->width = f.width;
    auto* outline = new qePolygon();
    for (const qePoint& p : {qePoint(f.x, f.y), qePoint(f.x + f.w, f.y),
                             qePoint(f.x + f.w, f.y + f.h), qePoint(f.x, f.y + f.h),
                             qePoint(f.x, f.y)})
      outline->AddPoint(p, true);
    outline->UpdateBounds();
    border->SetOutline(outline);
    f.fill->AddShape(border);
    auto* hatch = new qeNetHatch();
    // Starts one pitch inside and stops before the far side, so no hatch line lies on the border.
    // With a height of 2 and a pitch of 0.625 the lines are at 0.625, 1.25 and 1.875; a side no
    // longer than the pitch gets none.
    for (double v = f.y + f.pitch; v < f.y + f.h; v += f.pitch) {
      auto* line = new qeGfxLine();
      line->start = qePoint(f.x, v);
      line->end = qePoint(f.x + f.w, v);
      line->width = f.width;
      hatch->AddLine(line);
    }
    for (double u = f.x + f.pitch; u < f.x + f.w; u += f.pitch) {
      auto* line = new qeGfxLine();
      line->start = qePoint(u, f.y);
      line->end = qePoint(u, f.y + f.h);
      line->width = f.width;
      hatch->AddLine(line);
    }
    f.fill->SetHatch(hatch);
  }
};

// Built at the first call and shared by the benchmarks of both sides. The runners call it before
// their timed loop to keep the construction out of the measurement.
const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// The same steps in the same order as CairoCanvas::Begin, so both sides place a design point on
// the same pixel: (x, y) goes to (8x, 1080 - 8y).
qeTransform DesignToPixel() {
  qeTransform t;
  t.Translate(0, kHeight);
  t.Scale(kScale, -kScale);
  return t;
}

// Bit flags. The three pad bits must stay adjacent and in PadKind order, because PadWanted shifts
// kRoundPads by the kind. kAll is also the largest index into the table in DifferingShare.
enum Parts {
  kRoundPads = 1,
  kRectPads = 2,
  kCustomPads = 4,
  kPadsOnly = 7,
  kHolesOnly = 8,
  kLabelsOnly = 16,
  kFillsOnly = 32,
  kAll = 63
};

bool PadWanted(const PadPlace& p, int parts) {
  // Variant 37 gives 37 / 16 = 2, and 1 << 2 is 4, the bit of the custom pads.
  return (parts & (kRoundPads << (p.variant / kPadVariants))) != 0;
}

int ObjectCount(int parts) {
  int n = 0;
  // Pads pick their variant at random, so the number of each kind has to be counted; the other
  // lists have fixed lengths.
  for (const PadPlace& p : TheScene().padPlaces) n += PadWanted(p, parts);
  return n + (parts & kHolesOnly ? kHoles : 0) + (parts & kLabelsOnly ? kLabels : 0) +
         (parts & kFillsOnly ? kFills : 0);
}

void PaintOurs(qeRenderer& state, const qeTransform& T, int parts) {
  const Scene& s = TheScene();
  // Pads and fills blend with what lies under them, so each frame must start from black or the
  // picture would change from one iteration to the next.
  state.GetPainter()->Clear(0, 0, 0);
  if (parts & kPadsOnly)
    for (const PadPlace& p : s.padPlaces) {
      if (!PadWanted(p, parts)) continue;
      // Each object starts from a fresh copy of T; translating T itself would add up the offsets
      // of all objects before it.
      qeTransform at = T;
      at.Translate(p.x, p.y);
      state.DrawPad(s.pads[p.variant].pad.get(), true, Colour(p.colour), at, nullptr);
    }
  if (parts & kHolesOnly)
    for (const HolePlace& h : s.holePlaces) {
      qeTransform at = T;
      at.Translate(h.x, h.y);
      state.DrawHole(s.holes[h.variant].get(), true, qeColor(255, 255, 255), at, nullptr);
    }
  if (parts & kLabelsOnly)
    for (size_t i = 0; i < s.labels.size(); ++i)
      state.DrawLabel(*s.labels[i], QE_LINE_FILLED, Colour(s.labelColours[i]), T);
  if (parts & kFillsOnly)
    for (const Fill& f : s.fills) state.DrawFill(*f.fill, true, QE_LINE_FILLED, Colour(f.colour), T);
}

void PerObject(benchmark::State& bench, int parts) {
  // The rate counter multiplies the count by the iterations and divides by the time; inverting it
  // gives seconds per object. A frame of 2000 fills that takes 1 ms shows as 0.5 microseconds.
  bench.counters["per_object"] = benchmark::Counter(
      ObjectCount(parts), benchmark::Counter::kIsIterationInvariantRate |
                              benchmark::Counter::kInvert);
}

void RunOurs(benchmark::State& bench, int parts) {
  // Declared before the renderer, which is given a raw pointer to it, so that it is destroyed
  // after the renderer.
  auto text = plat::CreateFixedTextEngine();
  const qeTransform T = DesignToPixel();
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
  TheScene();
  for (auto _ : bench) {
    PaintOurs(state, T, parts);
    benchmark::DoNotOptimize(state.GetPainter()->GetBits());
  }
  PerObject(bench, parts);
}

void BM_ObjectsPads(benchmark::State& s) { RunOurs(s, kPadsOnly); }
void BM_ObjectsRoundPads(benchmark::State& s) { RunOurs(s, kRoundPads); }
void BM_ObjectsRectPads(benchmark::State& s) { RunOurs(s, kRectPads); }
void BM_ObjectsCustomPads(benchmark::State& s) { RunOurs(s, kCustomPads); }
void BM_ObjectsHoles(benchmark::State& s) { RunOurs(s, kHolesOnly); }
void BM_ObjectsLabels(benchmark::State& s) { RunOurs(s, kLabelsOnly); }
void BM_ObjectsFills(benchmark::State& s) { RunOurs(s, kFillsOnly); }
void BM_ObjectsAll(benchmark::State& s) { RunOurs(s, kAll); }
// Stroke labels as a whole board at fit view shows them: 20k designators
// and pin numbers of the stroke font, each a few pixels wide and one or
// two high, centre lines, opaque. Beside them the same strokes each drawn
// by the painter's line, which paints what the label paints.
struct FitLabels {
  FitLabels() {
    // The initialiser of before runs ahead of the constructor body, so it holds the stroker that
    // was set before registration. The destructor puts it back when the FitLabels constructor
    // ends.
    struct FontStroker {
      FontStroker() { qeRegisterFontTextStroker(); }
      ~FontStroker() { qeSetTextStroker(before); }
      qeTextStroker* before = qeGetTextStroker();
    } stroker;
    Random rnd;
    for (int i = 0; i < kLabels; ++i) {
      auto label = std::make_unique<qeGfxLabel>();
      // Each third label gets a letter in front of its one to four digits, so texts are one to
      // five characters long.
      std::string text = i % 3 == 0 ? "U" : "";
      for (int n = 1 + rnd.Pick(4); n > 0; --n) text += static_cast<char>('0' + rnd.Pick(10));
      static_cast<qeString&>(*label) = qeString(text.c_str());
      // The visible area at this scale is 1280 x 720 design units; the margin of 2 keeps the label
      // positions away from the edges.
      label->position = qePoint(rnd.Next(2, kWidth / kFitScale - 2), rnd.Next(2, kHeight / kFitScale - 2));
      label->charHeight = 1;
      label->charWidth = 0.8;
      label->strokeWidth = 0.1;
      label->BuildStrokes(nullptr);
      labels.push_back(std::move(label));
    }
  }
  static constexpr double kFitScale = 1.5;
  std::vector<std::unique_ptr<qeGfxLabel>> labels;
};

void FitLabelFrame(benchmark::State& bench, bool everyStroke) {
  static const FitLabels scene;
  auto text = plat::CreateFixedTextEngine();
  qeTransform T;
  T.Translate(0, kHeight);
  T.Scale(FitLabels::kFitScale, -FitLabels::kFitScale);
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
  qePainterDC& dc = *state.GetPainter();
  int64_t strokes = 0;
  // Counted ahead of the timed loop, for the report only.
  for (const auto& label : scene.labels) strokes += label->GetStrokes().GetCount();
  for (auto _ : bench) {
    dc.Clear(0, 0, 0);
    for (size_t i = 0; i < scene.labels.size(); ++i) {
      const qeGfxLabel& label = *scene.labels[i];
      const qeColor colour = Colour(static_cast<int>(i % 6));
      if (!everyStroke) {
        state.DrawLabel(label, QE_LINE_CENTER, colour, T);
        continue;
      }
      dc.SetAlpha(255);
      state.SetPainterColor(colour);
      for (int32_t k = 0; k < label.GetStrokes().GetCount(); ++k) {
        const qeStrokeSegment& l = label.GetStrokes().GetAt(k);
        // Applies the transform by hand and cuts to whole pixels toward zero: an x of 10.5 becomes
        // 15.75 and then 15. Width 0 goes with the centre line mode.
        dc.DrawLine(std::trunc(T.m[0] * l.x1 + T.m[1] * l.y1 + T.m[2]),
                    std::trunc(T.m[3] * l.x1 + T.m[4] * l.y1 + T.m[5]),
                    std::trunc(T.m[0] * l.x2 + T.m[1] * l.y2 + T.m[2]),
                    std::trunc(T.m[3] * l.x2 + T.m[4] * l.y2 + T.m[5]), 0.0, QE_LINE_CENTER, QE_END_ROUND);
      }
    }
    benchmark::DoNotOptimize(dc.GetBits());
  }
  // A plain total for the scene, not a rate, so it stays the same however many iterations run.
  bench.counters["strokes"] = static_cast<double>(strokes);
}

void BM_ObjectsLabelsAtFit(benchmark::State& s) { FitLabelFrame(s, false); }
void BM_ObjectsLabelsAtFitEveryStroke(benchmark::State& s) { FitLabelFrame(s, true); }

BENCHMARK(BM_ObjectsLabelsAtFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsLabelsAtFitEveryStroke)->Unit(benchmark::kMillisecond);

// One iteration is a whole frame of thousands of objects, hence milliseconds; the cost of a single
// object is in the per_object counter.
BENCHMARK(BM_ObjectsPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsRoundPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsRectPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsCustomPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsFills)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsAll)->Unit(benchmark::kMillisecond);

#ifdef NORVANE_HAVE_CAIRO

// Cairo takes channels from 0 to 1, so the palette's 0 to 255 is divided by 255; 220 becomes about
// 0.863.
void Source(cairo_t* cr, int c, double alpha) {
  cairo_set_source_rgba(cr, kPalette[c][0] / 255.0, kPalette[c][1] / 255.0,
                        kPalette[c][2] / 255.0, alpha);
}

void CairoPad(cairo_t* cr, const PadVariant& v, double x, double y) {
  if (v.kind == kRound) {
    cairo_arc(cr, x, y, v.w / 2, 0, 2 * kPi);
  } else if (v.kind == kRect) {
    cairo_rectangle(cr, x - v.w / 2, y - v.h / 2, v.w, v.h);
  } else {
    std::vector<qePoint> corners;
    CustomOutline(v.w, v.h, corners);
    cairo_move_to(cr, x + corners[0].x, y + corners[0].y);
    for (size_t k = 1; k < corners.size(); ++k) cairo_line_to(cr, x + corners[k].x, y + corners[k].y);
    cairo_close_path(cr);
  }
  // Filling also clears the path, so the next pad starts empty and its arc is not joined to this
  // one by a line.
  cairo_fill(cr);
}

void PaintCairo(qeBench::CairoCanvas& canvas, int parts) {
  const Scene& s = TheScene();
  // Resets the canvas to black and sets the design unit transform, so every coordinate and line
  // width below is in design units.
  canvas.Begin(kScale);
  cairo_t* cr = canvas.Get();
  if (parts & kPadsOnly)
    for (const PadPlace& p : s.padPlaces) {
      if (!PadWanted(p, parts)) continue;
      // Opacity 0.8 matches the painter's blending of pads; another value would show up as
      // differing pixels.
      Source(cr, p.colour, 0.8);
      CairoPad(cr, s.pads[p.variant], p.x, p.y);
    }
  if (parts & kHolesOnly) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const HolePlace& h : s.holePlaces) {
      cairo_arc(cr, h.x, h.y, s.holes[h.variant]->size.width / 2, 0, 2 * kPi);
      cairo_fill(cr);
    }
  }
  if (parts & kLabelsOnly)
    for (size_t i = 0; i < s.labels.size(); ++i) {
      const qeGfxLabel& label = *s.labels[i];
      Source(cr, s.labelColours[i], 1.0);
      // The same pen: twice the whole-pixel half width, or one pixel.
      const double half = std::trunc(kScale * label.strokeWidth * 0.5);
      // Line width is in design units, so the pixel width is divided by the scale. A stroke width
      // of 0.3 gives 1.2, cut to 1, so a pen of 2 pixels or 0.25 units; a width of 0.125 gives
      // 0.5, cut to 0, so one pixel.
      cairo_set_line_width(cr, (half > 0 ? 2 * half : 1) / kScale);
      const auto& strokes = label.GetStrokes();
      for (int32_t k = 0; k < strokes.GetCount(); ++k) {
        const qeStrokeSegment& l = strokes.GetAt(k);
        cairo_move_to(cr, l.x1, l.y1);
        cairo_line_to(cr, l.x2, l.y2);
        cairo_stroke(cr);
      }
    }
  if (parts & kFillsOnly)
    for (const Fill& f : s.fills) {
      Source(cr, f.colour, 0.8);
      cairo_set_line_width(cr, f.width);
      cairo_rectangle(cr, f.x, f.y, f.w, f.h);
      cairo_stroke(cr);
      const auto& lines = f.fill->GetHatch()->GetLines();
      // Each line is stroked by itself, so at opacity 0.8 the pixels where lines cross each other
      // or the border are blended more than once. One combined path would blend them once and give
      // another picture.
      for (int32_t k = 0; k < lines.GetCount(); ++k) {
        const qeGfxLine* l = lines.GetAt(k);
        cairo_move_to(cr, l->start.x, l->start.y);
        cairo_line_to(cr, l->end.x, l->end.y);
        cairo_stroke(cr);
      }
    }
}

// Share of pixels that differ by more than 8 in a channel between the two
// pictures of the same parts.
double DifferingShare(int parts) {
  // One slot per mask, with -1 for not yet computed, as a share is never negative. The library may
  // call a benchmark function several times while it settles the iteration count, and the
  // comparison is then done once.
  static std::vector<double> shares(kAll + 1, -1.0);
  double& share = shares[static_cast<size_t>(parts)];
  if (share >= 0) return share;
  auto text = plat::CreateFixedTextEngine();
  const qeTransform T = DesignToPixel();
  qeRenderer state;
  state.Begin(nullptr, nullptr, qeRenderTarget::Own(text.get()), kWidth, kHeight, qePoint(), T);
  PaintOurs(state, T, parts);
  qeBench::CairoCanvas canvas(kWidth, kHeight);
  PaintCairo(canvas, parts);
  share = canvas.DifferingShare(*state.GetPainter());
  return share;
}

void RunCairo(benchmark::State& bench, int parts) {
  qeBench::CairoCanvas canvas(kWidth, kHeight);
  TheScene();
  for (auto _ : bench) {
    PaintCairo(canvas, parts);
    // End flushes the surface, so drawing that cairo may have put off is still counted in the
    // iteration.
    benchmark::DoNotOptimize(canvas.End());
  }
  PerObject(bench, parts);
  // Worked out after the timed loop, since it draws both pictures again on its own surfaces.
  bench.counters["differ"] = DifferingShare(parts);
}

#else

// Without cairo there is no peer to draw with.
void RunCairo(benchmark::State& bench, int) { bench.SkipWithError("cairo not installed"); }

#endif

// These use the same masks as the BM_Objects functions, so equal name endings can be compared
// directly.
void BM_CairoObjectsPads(benchmark::State& s) { RunCairo(s, kPadsOnly); }
void BM_CairoObjectsRoundPads(benchmark::State& s) { RunCairo(s, kRoundPads); }
void BM_CairoObjectsRectPads(benchmark::State& s) { RunCairo(s, kRectPads); }
void BM_CairoObjectsCustomPads(benchmark::State& s) { RunCairo(s, kCustomPads); }
void BM_CairoObjectsHoles(benchmark::State& s) { RunCairo(s, kHolesOnly); }
void BM_CairoObjectsLabels(benchmark::State& s) { RunCairo(s, kLabelsOnly); }
void BM_CairoObjectsFills(benchmark::State& s) { RunCairo(s, kFillsOnly); }
void BM_CairoObjectsAll(benchmark::State& s) { RunCairo(s, kAll); }

// Registered with or without cairo; without it each of these reports the error from RunCairo
// instead of a time.
BENCHMARK(BM_CairoObjectsPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsRoundPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsRectPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsCustomPads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsFills)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoObjectsAll)->Unit(benchmark::kMillisecond);

}  // namespace
