// A schematic sheet of 5k wires, 2k junction dots, 3k texts and 1k filled
// symbol shapes with two holes each, on a 2000 x 2000 canvas at 10 pixels
// per unit:
//  - painted by the draw state (layer image, FreeType texts), beside cairo
//    drawing the same elements onto an image surface (anti-aliasing off for
//    shapes and wires, toy-font texts);
//  - copied as SVG by the clipboard renderer (boosted to 100 units per
//    design unit, as the copy does), beside cairo's SVG surface writing the
//    same elements; the bytes written are reported as counters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeSchematic.h"
#include "platform/text.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"
#include "render/qeSvgRenderer.h"

#ifdef NORVANE_HAVE_CAIRO
#include <cairo-svg.h>
#include <cairo.h>
#endif

using namespace qeLibrary;

namespace {

// One random set of wires, dots, texts and shapes is kept in two forms: plain lists, and a
// qeSchematic built from them. The paint and SVG benchmarks render the schematic through a small
// view and a transform, while CairoSheet draws straight from the lists. Sizes such as the wire
// width, dot diameter and text height are written out on both sides and have to be changed
// together. The sheet is built once and shared by the benchmarks.
constexpr int kSize = 2000;
constexpr double kScale = 10;
constexpr double kDesign = kSize / kScale;
constexpr int kWires = 5000;
constexpr int kDots = 2000;
constexpr int kTexts = 3000;
constexpr int kShapes = 1000;
constexpr double kPi = 3.14159265358979323846;

// A small generator with a fixed seed, so each run builds the same sheet.
class Random {
 public:
  double Next(double lo, double hi) {
    m_seed = m_seed * 1664525u + 1013904223u;
    // The shift leaves 24 bits and 16777216 is 2 to the 24th, so the fraction is at least 0 and
    // below 1. Next(2, 10) can return 2 but never 10.
    return lo + (hi - lo) * ((m_seed >> 8) / 16777216.0);
  }

 private:
  uint32_t m_seed = 12345;
};

// The least a renderer needs from a view: one display database, a fixed zoom and a rectangle
// covering the whole sheet. It draws no grid, selects nothing and has no board outlines.
class BenchView : public qeRenderView {
 public:
  qeDisplayDB* GetDisplayDB(int32_t index) const override {
    // The interface is const but hands out a mutable pointer, hence the cast. Index 0 is the only
    // database; any other index gives null.
    return index == 0 ? const_cast<qeDisplayDB*>(&display) : nullptr;
  }
  double GetZoomScale() const override { return kScale; }
  int32_t GetCurrentLayer() const override { return 0; }
  qeRect GetViewRect() const override { return qeRect(0, 0, kDesign, kDesign); }
  void DrawGrid(qePainterDC&) const override {}
  int32_t GetMappedLayer(uint32_t) const override { return 0; }
  bool IsNetListSelection(const qeContainerLinear<qeObjCad*>&) const override { return false; }
  const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const override {
    return outlines;
  }
  // Public because the Sheet constructor sets the visible layers and the active sheet on it
  // directly.
  qeDisplayDB display;
  qeContainerVector<qePcbShape*> outlines;
};

struct Wire {
  double x1, y1, x2, y2;
};
struct Dot {
  double x, y;
};
struct Text {
  double x, y;
  std::string text;
};
// x and y are the lower left corner in design units, with y pointing up; hole is the radius of the
// round hole.
struct Shape {
  double x, y, w, h, hole;
};

// The first corner is added again to close the outline, and the bounds are updated once all points
// are in. The result is a raw pointer that the callers pass directly to SetOutline or AddVoid.
qePolygon* RectPolygon(double x1, double y1, double x2, double y2) {
  auto* p = new qePolygon();
  p->AddPointXY(x1, y1, false);
  p->AddPointXY(x2, y1, false);
  p->AddPointXY(x2, y2, false);
  p->AddPointXY(x1, y2, false);
  p->AddPointXY(x1, y1, false);
  p->UpdateBounds();
  return p;
}

struct Sheet {
  std::vector<Wire> wires;
  std::vector<Dot> dots;
  std::vector<Text> texts;
  std::vector<Shape> shapes;
  qeSchematic design;
  BenchView view;
  qeTransform T;

  Sheet() {
    Random rnd;
    for (int i = 0; i < kWires; ++i) {
      // Starts stay below 189 and lengths below 10, so no wire leaves the sheet of 200 units.
      const double x = rnd.Next(1, kDesign - 11), y = rnd.Next(1, kDesign - 11);
      const double len = rnd.Next(2, 10);
      wires.push_back(i % 2 == 0 ? Wire{x, y, x + len, y} : Wire{x, y, x, y + len});
    }
    // Dots sit on the starting points of the first wires, so kDots must not exceed kWires.
    for (int i = 0; i < kDots; ++i) dots.push_back({wires[i].x1, wires[i].y1});
    for (int i = 0; i < kTexts; ++i)
      texts.push_back({rnd.Next(1, kDesign - 20), rnd.Next(1, kDesign - 3), "NET_" + std::to_string(i)});
    for (int i = 0; i < kShapes; ++i)
      shapes.push_back({rnd.Next(1, kDesign - 12), rnd.Next(1, kDesign - 12), rnd.Next(4, 10),
                        rnd.Next(4, 10), 0});
    // Needs both random sizes, so it is filled in afterwards. A sixth of the shorter side keeps
    // the circle, centred at a quarter of the width, inside the outline and clear of the
    // rectangular hole that begins at 0.6 of the width.
    for (Shape& s : shapes) s.hole = std::min(s.w, s.h) / 6;

    auto* sheet = new qeSchSheet();
    design.AddSheet(sheet);
    // Ten wires and four dots per net, one group per net.
    for (int n = 0; n < kWires / 10; ++n) {
      auto* group = new qeSchSameNet();
      group->name = ("G" + std::to_string(n)).c_str();
      auto* net = new qeSchNet();
      group->AddNet(net);
      for (int k = 0; k < 10; ++k) {
        // Net n takes ten consecutive wires: net 1 gets wires 10 to 19.
        const Wire& w = wires[n * 10 + k];
        auto* seg = new qeSchNetSeg();
        seg->start = qePoint(w.x1, w.y1);
        seg->end = qePoint(w.x2, w.y2);
        seg->width = 0.2;
        net->AddMember(seg);
      }
      for (int k = 0; k < kDots / (kWires / 10); ++k) {
        // 2000 / (5000 / 10) = 4 dots per net, so net 1 gets dots 4 to 7. The counts must divide
        // evenly, or the remaining dots would be missing from the schematic but still drawn by
        // cairo.
        const Dot& d = dots[n * (kDots / (kWires / 10)) + k];
        auto* dot = new qeSchDot();
        dot->position = qePoint(d.x, d.y);
        dot->diameter = 0.8;
        net->AddMember(dot);
      }
      // Updated only after the net has all its wires and dots, so that the box can take them in.
      group->XUpdateBoundBox();
      sheet->AddItem(group);
    }
    for (const Text& t : texts) {
      auto* label = new qeSchLabel();
      label->SetLabelText(t.text.c_str());
      label->position = qePoint(t.x, t.y);
      label->charHeight = label->charWidth = 1.5;
      label->hJustify = 1;
      label->vJustify = 64;
      label->XUpdateBoundBox();
      sheet->AddItem(label);
    }
    for (const Shape& s : shapes) {
      auto* shape = new qeSchShape();
      shape->SetOutline(RectPolygon(s.x, s.y, s.x + s.w, s.y + s.h));
      auto* circle = new qePolygon();
      // A full circle written as a polygon: start at its leftmost point, add an arc given by
      // centre and radius, and return to the same point.
      circle->AddPointXY(s.x + s.w / 4 - s.hole, s.y + s.h / 2, false);
      circle->AddArcPoint(s.x + s.w / 4, s.y + s.h / 2, s.hole);
      circle->AddPointXY(s.x + s.w / 4 - s.hole, s.y + s.h / 2, false);
      circle->UpdateBounds();
      shape->AddVoid(circle);
      shape->AddVoid(RectPolygon(s.x + s.w * 0.6, s.y + s.h * 0.3, s.x + s.w * 0.8, s.y + s.h * 0.7));
      shape->filled = 1;
      shape->XUpdateBoundBox();
      sheet->AddItem(shape);
    }
    // Called after the last AddItem, so that the lists can include every item.
    sheet->BuildTypedLists();
    for (uint32_t key = 0; key <= 12; ++key) view.display.SetLayerVisible(key, true);
    view.display.SetActiveSheet(sheet->GetNumber());
    // Together these map design (x, y) to pixel (10x, 2000 - 10y), for example (5, 20) to (50,
    // 1800). The negative scale turns y over, and the translation brings the result back onto the
    // canvas.
    T.Translate(0, kSize);
    T.Scale(kScale, -kScale);
  }
};

// Returned without const because the renderers are given pointers to the design and the view.
Sheet& TheSheet() {
  static Sheet sheet;
  return sheet;
}

void BM_SheetPaint(benchmark::State& state) {
  // Fetched before the loop, so building the sheet is not part of the timing.
  Sheet& s = TheSheet();
  auto engine = plat::CreateDefaultTextEngine();
  qeRenderer renderer;
  for (auto _ : state) {
    // Inside the loop, so each pass includes setting up the sheet's rendering as well as drawing
    // it. The text engine is created once outside and outlives the renderer.
    renderer.BeginSheet(&s.design, &s.view, qeRenderTarget::Own(engine.get()), kSize, kSize,
                        qePoint(), s.T);
    renderer.DrawSheetBackground();
    benchmark::DoNotOptimize(renderer.GetPainter()->GetBits());
  }
}
BENCHMARK(BM_SheetPaint)->Unit(benchmark::kMillisecond);

void BM_SheetSvg(benchmark::State& state) {
  Sheet& s = TheSheet();
  double bytes = 0;
  for (auto _ : state) {
    // A new renderer for each pass, so the timing covers a whole copy from setup to finished text.
    qeSvgRenderer svg;
    svg.Setup(&s.design, &s.view, kSize, kSize, qePoint(), s.T);
    svg.DrawSheet();
    const qeString text = svg.GetSvgText();
    // Overwritten rather than summed, so the counter shows the size of one document, in units of a
    // million bytes.
    bytes = text.GetLength();
    benchmark::DoNotOptimize(text.GetText());
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_SheetSvg)->Unit(benchmark::kMillisecond);

#ifdef NORVANE_HAVE_CAIRO
// The same elements through cairo, in device units of the given scale
// (y turned over like the design's transform).
void CairoSheet(cairo_t* cr, double scale, bool antiAlias) {
  const Sheet& s = TheSheet();
  const double H = kDesign * scale;
  auto X = [&](double x) { return x * scale; };
  // The same flip as the design's transform, but for any scale, because the SVG run uses 100
  // instead of 10.
  auto Y = [&](double y) { return H - y * scale; };
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.9);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Shape& sh : s.shapes) {
    // cairo's rectangle starts at the top left, which after the flip is the design's y + h. With y
    // = 20, h = 5 and scale 10 it starts at 1750 and is 50 high, ending at 1800.
    cairo_rectangle(cr, X(sh.x), Y(sh.y + sh.h), sh.w * scale, sh.h * scale);
    // cairo_rectangle leaves a current point behind; without this call a line would run from it to
    // the start of the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, X(sh.x + sh.w / 4), Y(sh.y + sh.h / 2), sh.hole * scale, 0, 2 * kPi);
    // The same hole as in the schematic: 0.6 to 0.8 of the width and 0.3 to 0.7 of the height,
    // measured from its upper edge.
    cairo_rectangle(cr, X(sh.x + sh.w * 0.6), Y(sh.y + sh.h * 0.7), sh.w * 0.2 * scale,
                    sh.h * 0.4 * scale);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.5, 0, 0.25);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 0.2 * scale);
  for (const Wire& w : s.wires) {
    cairo_move_to(cr, X(w.x1), Y(w.y1));
    cairo_line_to(cr, X(w.x2), Y(w.y2));
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 1, 0, 1);
  for (const Dot& d : s.dots) {
    // Half of the 0.8 diameter given to the schematic's dots.
    cairo_arc(cr, X(d.x), Y(d.y), 0.4 * scale, 0, 2 * kPi);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 1.5 * scale);
  for (const Text& t : s.texts) {
    cairo_move_to(cr, X(t.x), Y(t.y));
    cairo_show_text(cr, t.text.c_str());
  }
}

void BM_SheetPaintCairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  for (auto _ : state) {
    // A new context for each pass starts from cairo's default state; the image surface is reused.
    cairo_t* cr = cairo_create(surface);
    CairoSheet(cr, kScale, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_SheetPaintCairo)->Unit(benchmark::kMillisecond);

// cairo hands over the document in pieces, which are appended in order to the string passed as the
// closure.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_SheetSvgCairo(benchmark::State& state) {
  double bytes = 0;
  for (auto _ : state) {
    // Starts empty in each pass, so its length is that of a single document. It has to outlive the
    // surface that writes into it.
    std::string out;
    // The same canvas as the copy: boosted to 100 units per design unit.
    const double scale = 100;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(AppendToString, &out, kDesign * scale, kDesign * scale);
    cairo_t* cr = cairo_create(surface);
    CairoSheet(cr, scale, true);
    cairo_destroy(cr);
    // Finishing makes cairo write the rest of the document through the callback, so the size may
    // only be read after this.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = static_cast<double>(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_SheetSvgCairo)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
