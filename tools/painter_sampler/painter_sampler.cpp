// painter_sampler OUTPUT.png [--fixed-text]
//
// Paints one panel per rasteriser primitive (thin and dashed lines, thick
// lines with round and square ends, rectangles, circles and discs, polygons
// with voids, stamped fills with holes, opacity, text, clipping at the
// bitmap's edges and deep-zoom coordinates) into one bitmap and writes it as
// a PNG.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "png_writer.h"
#include "render/qePainterDC.h"

using namespace qeLibrary;

namespace {

constexpr int kPanel = 160;
constexpr int kColumns = 4;
constexpr int kRows = 3;

struct Panel {
  qePainterDC& dc;
  int ox, oy;
  void Colour(int r, int g, int b) { dc.SetColor(r, g, b); }
  void Line(int x1, int y1, int x2, int y2, double half, int type, int end) {
    dc.DrawLine(ox + x1, oy + y1, ox + x2, oy + y2, half, type, end);
  }
};

void Label(qePainterDC& dc, int ox, int oy, const char* text) {
  dc.SelectSegoeFont(13, 0);
  dc.SetTextColor(220, 220, 220);
  dc.TextOut(ox + 4, oy + kPanel - 4, text);
}

void ThinLines(Panel p) {
  for (int a = 0; a < 360; a += 15) {
    const double r = a * 3.14159265358979 / 180;
    p.Colour(80 + a / 3, 200, 255 - a / 2);
    p.dc.DrawThinLine(p.ox + 70, p.oy + 65, p.ox + 70 + static_cast<int>(60 * std::cos(r)),
                      p.oy + 65 + static_cast<int>(60 * std::sin(r)));
  }
  p.Colour(255, 255, 0);
  p.dc.DrawThinLine(p.ox + 10, p.oy + 135, p.ox + 150, p.oy + 135, 5, 2);
  p.dc.DrawThinLine(p.ox + 150, p.oy + 10, p.ox + 150, p.oy + 130, 5, 2);
}

void ThickLines(Panel p) {
  const double halves[] = {1, 2.5, 4, 7};
  for (int i = 0; i < 4; ++i) {
    p.Colour(60 * i + 60, 220 - 40 * i, 90);
    p.Line(15, 12 + i * 16, 75, 24 + i * 16, halves[i], QE_LINE_FILLED, QE_END_ROUND);
    p.Line(95, 12 + i * 16, 145, 24 + i * 16, halves[i], QE_LINE_FILLED, QE_END_SQUARE);
  }
  p.Colour(255, 255, 255);
  p.Line(20, 90, 130, 120, 9, QE_LINE_OUTLINE, QE_END_ROUND);
  p.Line(25, 125, 120, 100, 6, QE_LINE_OUTLINE, QE_END_SQUARE);
}

void Rects(Panel p) {
  p.Colour(40, 120, 220);
  p.dc.FillRect(p.ox + 10, p.oy + 10, p.ox + 80, p.oy + 60);
  p.Colour(255, 140, 0);
  p.dc.DrawRect(p.ox + 50, p.oy + 40, p.ox + 150, p.oy + 120);
  p.Colour(200, 0, 80);
  p.dc.FillRect(p.ox + 100, p.oy + 20, p.ox + 100, p.oy + 20);  // one pixel
}

void Circles(Panel p) {
  p.Colour(0, 200, 120);
  for (int r : {0, 1, 2, 3, 5, 8}) p.dc.DrawCircle(p.ox + 15 + r * 12, p.oy + 20, r, true);
  p.Colour(255, 255, 255);
  for (int r : {3, 10, 25, 45}) p.dc.DrawCircle(p.ox + 75, p.oy + 85, r, false);
  p.Colour(230, 60, 60);
  p.dc.DrawCircle(p.ox + 125, p.oy + 30, 18, true);
}

void Polygons(Panel p) {
  // An outline with a square void and a triangle void, joined by bridges.
  const qeIntPoint ring[] = {{10, 10}, {150, 10}, {150, 120}, {10, 120}, {10, 10},
                             {30, 30}, {30, 90},  {90, 90},   {90, 30},  {30, 30},
                             {10, 10}, {110, 40}, {140, 100}, {110, 100}, {110, 40}};
  qeIntPoint moved[15];
  for (int i = 0; i < 15; ++i) moved[i] = {ring[i].x + p.ox, ring[i].y + p.oy};
  p.Colour(160, 80, 220);
  p.dc.FillPolygon(moved, 15, p.ox + 10, p.oy + 10, p.ox + 150, p.oy + 120);
}

void Stamped(Panel p) {
  // Overlapping translucent discs blended once, with drill holes marked
  // first: what a pad with a hole looks like.
  p.dc.SetAlpha(170);
  p.dc.NextStamp();
  for (int i = 0; i < 3; ++i) p.dc.MarkCircle(p.ox + 40 + i * 35, p.oy + 60, 6);
  p.dc.SetStampMode(true);
  p.Colour(255, 200, 0);
  for (int i = 0; i < 3; ++i) p.dc.DrawCircle(p.ox + 40 + i * 35, p.oy + 60, 25, true);
  p.dc.SetStampMode(false);
  // Without stamps the overlaps darken twice.
  p.Colour(0, 180, 255);
  for (int i = 0; i < 3; ++i) p.dc.DrawCircle(p.ox + 40 + i * 35, p.oy + 115, 20, true);
  p.dc.SetAlpha(255);
}

void Opacity(Panel p) {
  p.Colour(255, 255, 255);
  p.dc.FillRect(p.ox + 10, p.oy + 10, p.ox + 150, p.oy + 40);
  for (int i = 0; i <= 5; ++i) {
    p.dc.SetAlpha(i * 51);
    p.Colour(255, 0, 0);
    p.dc.FillRect(p.ox + 10 + i * 24, p.oy + 20, p.ox + 30 + i * 24, p.oy + 80);
  }
  p.dc.SetAlpha(204);
  p.Colour(0, 255, 0);
  p.Line(10, 110, 150, 110, 10, QE_LINE_FILLED, QE_END_ROUND);
  p.Colour(0, 0, 255);
  p.Line(80, 90, 80, 135, 10, QE_LINE_FILLED, QE_END_ROUND);
  p.dc.SetAlpha(255);
}

void Text(Panel p) {
  p.dc.SetTextColor(255, 255, 255);
  p.dc.SelectArialFont(22, 0);
  p.dc.TextOut(p.ox + 8, p.oy + 30, "Arial 22");
  p.dc.SetTextColor(120, 220, 255);
  p.dc.SelectSegoeFont(14, 30);
  p.dc.TextOut(p.ox + 20, p.oy + 110, "turned 30");
  p.dc.SelectSegoeFont(12, 90);
  p.dc.TextOut(p.ox + 150, p.oy + 125, "up 90");
}

void Clipping(Panel p) {
  // Primitives hanging over every edge of the panel's own bitmap.
  const int w = p.dc.GetWidth(), h = p.dc.GetHeight();
  p.Colour(255, 60, 60);
  p.dc.DrawLine(w - 40, 30, w + 40, 70, 6, QE_LINE_FILLED, QE_END_ROUND);
  p.dc.DrawCircle(w - 5, h - 60, 30, true);
  p.dc.DrawCircle(0, 40, 25, false);
  p.dc.DrawLine(-30, -20, 40, 30, 5, QE_LINE_FILLED, QE_END_SQUARE);
  p.Colour(255, 255, 255);
  p.dc.DrawThinLine(-50, h - 1, w + 50, h - 1);
  p.dc.DrawThinLine(w - 1, -50, w - 1, h + 50);
  p.dc.DrawThinLine(0, -50, 0, h + 50, 3, 3);
  p.Colour(90, 160, 255);
  const qeIntPoint tri[] = {{40, h + 30}, {90, h - 70}, {w + 40, h - 20}};
  p.dc.FillPolygon(tri, 3, 40, h - 70, w + 40, h + 30);
}

void Deep(Panel p) {
  // Coordinates far outside 32 bits, clipped in double.
  p.Colour(255, 80, 200);
  p.dc.DrawLine(-1e13, p.oy + 20.0, 1e13, p.oy + 40.0, 3.0, QE_LINE_FILLED, QE_END_ROUND);
  p.Colour(80, 255, 200);
  p.dc.DrawCircle(p.ox + 80.0, p.oy + 70.0 + 1e9, 1e9, false);
  p.Colour(255, 255, 80);
  p.dc.DrawCircle(p.ox + 80.0 + 3e8, p.oy + 100.0, 3e8, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: painter_sampler OUTPUT.png [--fixed-text]\n");
    return 2;
  }
  const bool fixed = argc > 2 && std::strcmp(argv[2], "--fixed-text") == 0;
  std::unique_ptr<plat::TextEngine> text = fixed ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();
  using Fn = void (*)(Panel);
  const struct {
    const char* name;
    Fn draw;
  } panels[] = {{"thin, dashed", ThinLines}, {"thick lines", ThickLines}, {"rectangles", Rects},
                {"circles, discs", Circles},  {"polygon, voids", Polygons}, {"stamped fill", Stamped},
                {"opacity", Opacity},         {"text", Text},               {"deep zoom", Deep},
                {"clipping, edges", Clipping}};
  // Each panel is a painter of its own, so every panel also shows clipping
  // at its edges; the sheet is put together from their bitmaps.
  const int width = kPanel * kColumns, height = kPanel * kRows;
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
  int index = 0;
  for (const auto& panel : panels) {
    qePainterDC dc(text.get(), kPanel - 2, kPanel - 2);
    dc.Clear(24, 24, 32);
    dc.SetAlpha(255);
    panel.draw(Panel{dc, 0, 0});
    Label(dc, 0, -2, panel.name);
    const int ox = (index % kColumns) * kPanel + 1, oy = (index / kColumns) * kPanel + 1;
    for (int y = 0; y < dc.GetHeight(); ++y) {
      // Both bitmaps keep their rows bottom-up.
      const uint8_t* from = dc.GetBits() + static_cast<size_t>(dc.GetHeight() - 1 - y) * dc.GetWidth() * 4;
      uint8_t* to = sheet.data() + (static_cast<size_t>(height - 1 - (oy + y)) * width + ox) * 4;
      std::memcpy(to, from, static_cast<size_t>(dc.GetWidth()) * 4);
    }
    ++index;
  }
  if (!sampler::WritePng(argv[1], sheet.data(), width, height)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d, %s\n", argv[1], width, height, text->Describe().c_str());
  return 0;
}
