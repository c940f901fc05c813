// render_sampler OUTPUT.png [--fixed-text]
//
// Paints the draw state's primitives from design coordinates, one row per
// primitive (lines, paths with text, arcs, rings, shapes with voids, text
// along lines) and one column per line type (filled, centre line,
// outline), each panel a blending draw state of its own whose bitmap edges
// clip what hangs over them. Writes the sheet as a PNG.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "png_writer.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"

using namespace qeLibrary;

namespace {

constexpr int kPanelW = 240;
constexpr int kPanelH = 180;
constexpr double kScale = 10;  // pixels per design unit
const int kTypes[3] = {QE_LINE_FILLED, QE_LINE_CENTER, QE_LINE_OUTLINE};
const char* const kTypeNames[3] = {"filled", "centre line", "outline"};

// A view that only answers what text along lines reads: its rectangle.
class SamplerView : public qeRenderView {
 public:
  // The interface wants a mutable pointer from a const method, hence the cast. Index 0 is the one
  // display list; other indexes give null.
  qeDisplayDB* GetDisplayDB(int32_t index) const override {
    return index == 0 ? const_cast<qeDisplayDB*>(&m_display) : nullptr;
  }
  double GetZoomScale() const override { return kScale; }
  int32_t GetCurrentLayer() const override { return 1; }
  // In design units this is 24 x 18, a little more than the 238 x 178 pixel bitmap of a panel
  // covers.
  qeRect GetViewRect() const override { return qeRect(0, 0, kPanelW / kScale, kPanelH / kScale); }
  void DrawGrid(qePainterDC&) const override {}
  int32_t GetMappedLayer(uint32_t layer) const override { return static_cast<int32_t>(layer); }
  bool IsNetListSelection(const qeContainerLinear<qeObjCad*>&) const override { return false; }
  const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const override { return m_none; }

 private:
  qeDisplayDB m_display;
  qeContainerVector<qePcbShape*> m_none;
};

// Returns a raw new polygon: callers hold it in a unique_ptr or pass it to a shape. A point with a
// fourth value is an arc's centre with its radius, and the bounds are updated once all points are
// in.
qePolygon* Poly(std::initializer_list<qePoint> points) {
  auto* p = new qePolygon();
  for (const qePoint& q : points) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

// A lone centre point with a radius stands for a full circle, so no start or end point is needed.
qePolygon* Circle(double x, double y, double r) { return Poly({{x, y, 0, r}}); }

const qeColor kWarm(230, 120, 60), kCool(70, 150, 240), kGreen(90, 210, 120), kWhite(240, 240, 240);

// Holds references to the state and transform of the panel being drawn, so it must not be kept
// after the draw function returns.
struct Panel {
  qeRenderer& state;
  const qeTransform& T;
  int type;
};

// Four pairs of growing width start at y 2, 5.5, 9 and 12.5, round ends on the left and square
// ends on the right. The colours alternate so that neighbours can be told apart.
void Lines(Panel p) {
  const double widths[] = {0.1, 0.4, 0.8, 1.4};
  for (int i = 0; i < 4; ++i) {
    p.state.SetPainterColor(i % 2 ? kCool : kWarm);
    p.state.DrawClippedLine(2, 2 + i * 3.5, 12, 4 + i * 3.5, widths[i], p.type, p.T,
                            p.state.GetWorldRect(), QE_END_ROUND);
    p.state.DrawClippedLine(14, 2 + i * 3.5, 30, 0.5 + i * 3.5, widths[i], p.type, p.T,
                            p.state.GetWorldRect(), QE_END_SQUARE);  // over the right edge
  }
  p.state.SetPainterColor(kGreen);
  // Starts at x -5, so the left edge clips it as the right edge clips the square-ended lines.
  p.state.DrawClippedLine(-5, 17, 20, 12, 1, p.type, p.T, p.state.GetWorldRect(), QE_END_ROUND);
}

void Paths(Panel p) {
  std::unique_ptr<qePolygon> track(Poly({{1, 3}, {8, 3}, {12, 7, 0, 4}, {16, 3}, {22, 3}, {22, 9}}));
  const qeString net("GND");
  p.state.DrawPath(*track, p.type, kWarm, p.T, &net, 1.6);
  std::unique_ptr<qePolygon> zig(Poly({{1, 16}, {6, 11}, {11, 16}, {16, 11}, {21, 16}}));
  // The null text leaves this path without a name, to compare with the labelled track above it.
  p.state.DrawPath(*zig, p.type, kCool, p.T, nullptr, 0.5);
}

void Arcs(Panel p) {
  p.state.SetPainterColor(kWarm);
  // The points are start, centre with radius, and end. Both ends must lie one radius from the
  // centre: (10, 9) and (6, 13) are each 4 away from (6, 9).
  p.state.DrawArc(qePoint(10, 9), qePoint(6, 9, 0, 4), qePoint(6, 13), p.type, p.T, 1.2);
  p.state.SetPainterColor(kCool);
  // Covers the negative radius. Its size is still the distance to the ends: 4 across and 4 down
  // give the square root of 32, about 5.657.
  p.state.DrawArc(qePoint(14, 4), qePoint(18, 8, 0, -5.657), qePoint(22, 4), p.type, p.T, 0.8);
  p.state.SetPainterColor(kGreen);
  p.state.DrawArc(qePoint(9, 5), qePoint(14, 5, 0, 5), qePoint(19, 5), p.type, p.T, 2);
}

void Rings(Panel p) {
  const double radii[] = {0.4, 1.2, 2.5, 4.5};
  for (int i = 0; i < 4; ++i) {
    p.state.SetPainterColor(i % 2 ? kCool : kWarm);
    // Centres step by 5.2 from x 3 to 18.6 while the line widths grow from 0.3 to 1.05. The last
    // two rings overlap, which shows how the state blends them.
    p.state.DrawRing(p.type, p.T, qePoint(3 + i * 5.2, 9, 0, radii[i]), 0.3 + 0.25 * i);
  }
  p.state.SetPainterColor(kGreen);
  // The centre, at x 24, already lies beyond the bitmap's edge at 23.8, so less than half of the
  // ring is seen.
  p.state.DrawRing(p.type, p.T, qePoint(24, 15, 0, 4), 1);  // over the edge
}

void Shapes(Panel p) {
  qeGfxShape pad;
  pad.width = 0.4;
  // The first point is repeated at the end to close the outline; the square and rectangular voids
  // do the same.
  pad.SetOutline(Poly({{2, 2}, {11, 2}, {11, 11}, {2, 11}, {2, 2}}));
  pad.AddVoid(Circle(4.5, 6.5, 1.2));
  pad.AddVoid(Circle(8.5, 6.5, 0.2));  // its radius is the half width: the ring only
  pad.AddVoid(Poly({{4, 9}, {9, 9}, {9, 10}, {4, 10}, {4, 9}}));
  p.state.DrawGfxShape(pad, true, p.type, kCool, kWarm, p.T);
  qeGfxShape slot;
  slot.width = 0.3;
  // The short sides are half circles: (20, 3) to (20, 9) runs round (20, 6) with radius 3, and the
  // left side likewise round (14, 6).
  slot.SetOutline(Poly({{14, 3}, {20, 3}, {20, 6, 0, 3}, {20, 9}, {14, 9}, {14, 6, 0, 3}, {14, 3}}));
  slot.AddVoid(Circle(17, 6, 1.5));
  p.state.DrawGfxShape(slot, true, p.type, kGreen, kWhite, p.T);
  qeGfxShape outline;  // not filled: a circle drawn as a ring
  outline.width = 0.5;
  outline.SetOutline(Circle(17, 14.5, 2.5));
  p.state.DrawGfxShape(outline, false, p.type, kGreen, kWarm, p.T);
  qeGfxShape bare;  // voids alone
  bare.width = 0.3;
  bare.AddVoid(Circle(5, 14.5, 2));
  bare.AddVoid(Poly({{8, 13}, {11, 13}, {11, 16}, {8, 16}, {8, 13}}));
  p.state.DrawGfxShape(bare, true, p.type, kGreen, kWhite, p.T);
}

// Draws six labelled spokes of length 8 from the panel's middle, 60 degrees apart, so the text is
// tried in directions that run leftwards and downwards too. Spoke 2, at 120 degrees, ends near (8,
// 15.9).
void Texts(Panel p) {
  const qeString net("VCC");
  for (int i = 0; i < 6; ++i) {
    const double a = i * 60 * 3.14159265358979 / 180;
    const qePoint c(12, 9), e(12 + 8 * std::cos(a), 9 + 8 * std::sin(a));
    std::unique_ptr<qePolygon> spoke(Poly({c, e}));
    p.state.DrawPath(*spoke, p.type, i % 2 ? kCool : kWarm, p.T, &net, 1.6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_sampler OUTPUT.png [--fixed-text]\n");
    return 2;
  }
  const bool fixed = argc > 2 && std::strcmp(argv[2], "--fixed-text") == 0;
  // The renderers get a bare pointer to this engine, so it has to outlive the loops; its
  // description is also printed at the end.
  std::unique_ptr<plat::TextEngine> text =
      fixed ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();
  using Fn = void (*)(Panel);
  // The sheet's height follows from this table, so a new primitive needs just a draw function and
  // an entry here.
  const struct {
    const char* name;
    Fn draw;
  } rows[] = {{"lines", Lines}, {"paths", Paths}, {"arcs", Arcs},
              {"rings", Rings}, {"shapes", Shapes}, {"text", Texts}};
  const int rowCount = static_cast<int>(sizeof rows / sizeof rows[0]);
  const int width = kPanelW * 3, height = kPanelH * rowCount;
  // Panels are 2 pixels smaller than their places and set in by 1, so these zero bytes stay
  // visible as gaps between them.
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
  SamplerView view;
  qeTransform T;
  // Design y grows upwards and pixel rows count downwards: the negative scale flips y, and the
  // shift brings the origin to the panel's bottom left corner.
  T.Translate(0, kPanelH - 2);
  T.Scale(kScale, -kScale);
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < 3; ++c) {
      // A fresh state for each panel keeps colours and clipping from carrying over. The painter
      // below belongs to it, so the pixels must be copied out before this pass of the loop ends.
      qeRenderer state;
      state.Begin(nullptr, &view, qeRenderTarget::Own(text.get()), kPanelW - 2, kPanelH - 2,
                  qePoint(), T);
      qePainterDC& dc = *state.GetPainter();
      dc.Clear(28, 28, 36);
      rows[r].draw(Panel{state, T, kTypes[c]});
      dc.SelectSegoeFont(13, 0);
      dc.SetTextColor(200, 200, 200);
      const std::string label = std::string(rows[r].name) + ", " + kTypeNames[c];
      // Written after the primitives so that the label lies on top of them.
      dc.TextOut(4, 15, label);
      const int ox = c * kPanelW + 1, oy = r * kPanelH + 1;
      for (int y = 0; y < dc.GetHeight(); ++y) {
        // Both bitmaps keep their rows bottom-up.
        const uint8_t* from = dc.GetBits() + static_cast<size_t>(dc.GetHeight() - 1 - y) * dc.GetWidth() * 4;
        uint8_t* to = sheet.data() + (static_cast<size_t>(height - 1 - (oy + y)) * width + ox) * 4;
        std::memcpy(to, from, static_cast<size_t>(dc.GetWidth()) * 4);
      }
    }
  if (!sampler::WritePng(argv[1], sheet.data(), width, height)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d, %s\n", argv[1], width, height, text->Describe().c_str());
  return 0;
}
