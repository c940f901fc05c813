// rastermask: paints a sample set of shapes into a raster mask, region by
// region, tests a few pads against the first region and writes the mask as
// a grey-scale image (PGM, or PNG when the name ends in ".png"), for
// looking at what the scan conversion does.
//
//   rastermask [--out FILE] [--cells N] [--zoom Z]
//
// White is unpainted, each region a darker grey, holes light grey.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qeGfxShape.h"
#include "geometry/qeRasterMask.h"
#include "mask_image.h"

using namespace qeLibrary;

namespace {

std::unique_ptr<qeGfxShape> Sized(int32_t kind, double w, double h, double x, double y,
                                  double width = 0) {
  auto s = std::make_unique<qeGfxShape>();
  s->kind = kind;
  s->size = qeSize(w, h);
  s->position = qePoint(x, y);
  s->width = width;
  s->UpdateOutline();
  return s;
}

std::unique_ptr<qeGfxShape> Free(const std::vector<qePoint>& points, double width) {
  auto s = std::make_unique<qeGfxShape>();
  auto* p = new qePolygon;
  for (const qePoint& v : points) p->AddPoint(v, false);
  p->UpdateBounds();
  s->SetOutline(p);
  s->width = width;
  return s;
}

qePolygon* Polygon(const std::vector<qePoint>& points) {
  auto* p = new qePolygon;
  for (const qePoint& v : points) p->AddPoint(v, false);
  p->UpdateBounds();
  return p;
}

struct Region {
  const char* name;
  std::vector<std::unique_ptr<qeGfxShape>> shapes;
  bool filled;
};

std::vector<Region> Scene() {
  std::vector<Region> regions;

  // A copper fill with a rounded corner, a square and a round cut-out.
  Region fill{"fill with voids", {}, true};
  auto outline = Free({{5, 5}, {55, 5}, {55, 40}, qePoint(40, 40, 0, 15), {40, 55}, {5, 55}, {5, 5}}, 1);
  outline->AddVoid(Polygon({{12, 12}, {22, 12}, {22, 22}, {12, 22}, {12, 12}}));
  outline->AddVoid(Polygon({{40, 20}, qePoint(35, 20, 0, 5), {40, 20}}));
  fill.shapes.push_back(std::move(outline));
  regions.push_back(std::move(fill));

  Region pads{"pads", {}, true};
  pads.shapes.push_back(Sized(QE_SHAPE_RING, 14, 6, 75, 80));
  pads.shapes.push_back(Sized(QE_SHAPE_OBLONG, 6, 14, 92, 80));
  pads.shapes.push_back(Sized(QE_SHAPE_HEXAGON, 12, 8, 65, 62));
  pads.shapes.push_back(Sized(QE_SHAPE_OCTAGON, 10, 10, 80, 62));
  pads.shapes.push_back(Sized(QE_SHAPE_DIAMOND, 10, 12, 93, 62));
  pads.shapes.push_back(Sized(QE_SHAPE_TRIANGLE, 16, 16, 65, 45));
  regions.push_back(std::move(pads));

  Region strokes{"strokes", {}, false};
  strokes.shapes.push_back(Sized(QE_SHAPE_CIRCLE, 16, 16, 20, 80, 2));
  strokes.shapes.push_back(Sized(QE_SHAPE_CROSS, 24, 24, 45, 80, 1.5));
  strokes.shapes.push_back(Sized(QE_SHAPE_LINE, 20, 6, 82, 45, 3));
  strokes.shapes.push_back(
      Free({{60, 10}, {75, 10}, qePoint(75, 20, 0, 10), {85, 20}, {85, 32}}, 3));
  regions.push_back(std::move(strokes));
  return regions;
}

bool ParseInt(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end;
}

int Usage() {
  std::fprintf(stderr, "usage: rastermask [--out FILE.pgm|FILE.png] [--cells N] [--zoom Z]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "rastermask.pgm";
  int cells = 400, zoom = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--out")
      out = argv[++i];
    else if (arg == "--cells" && ParseInt(argv[i + 1], cells) && cells > 0)
      ++i;
    else if (arg == "--zoom" && ParseInt(argv[i + 1], zoom) && zoom > 0 && zoom <= 16)
      ++i;
    else
      return Usage();
  }

  qeRasterMask mask;
  if (!mask.Reset(cells, cells, qeRect(0, 0, 100, 100))) {
    std::fprintf(stderr, "rastermask: cannot make a grid of %d x %d cells\n", cells, cells);
    return 1;
  }
  std::vector<Region> regions = Scene();
  std::vector<uint8_t> labels;
  for (Region& region : regions) {
    labels.push_back(mask.BeginRegion());
    for (auto& shape : region.shapes) mask.AddShape(shape.get(), region.filled);
    std::printf("region %-16s label %d\n", region.name, labels.back());
  }

  // Candidates are tested against the region of the current label: the
  // last one painted.
  struct Probe {
    const char* name;
    std::unique_ptr<qeGfxShape> shape;
  };
  Probe probes[] = {
      {"pad on the cross", Sized(QE_SHAPE_RECT, 1, 8, 45, 80)},
      {"pad beside the cross", Sized(QE_SHAPE_RECT, 4, 4, 55, 90)},
  };
  for (const Probe& p : probes)
    std::printf("%-22s in \"%s\": %s\n", p.name, regions.back().name,
                mask.TestShape(p.shape.get()) ? "yes" : "no");

  const std::string error = rastermask::WriteMaskImage(mask, labels, zoom, out);
  if (!error.empty()) {
    std::fprintf(stderr, "rastermask: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s (%d x %d)\n", out.c_str(), cells * zoom, cells * zoom);
  return 0;
}
