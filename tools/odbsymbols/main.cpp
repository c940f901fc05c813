// odbsymbols OUTPUT.png [JOB_FOLDER] [--fixed-text]
//
// Draws one cell per ODB++ symbol: a name of every standard family, then the
// user symbols of the job folder (the test fixture job when none is given).
// Each symbol goes the way a pad of a job goes: symbol shape, library pad
// shapes, drawn filled with their voids open, strokes with their width.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/manufacturing/qePcbParserODB.h"
#include "model/qeLibPad.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"
#include "render/qePainterDC.h"
#include "png_image.h"

using namespace qeLibrary;

namespace {

// Sizes in pixels. The margin applies on both sides, so a symbol's longer side gets 150 - 2 * 14 =
// 122.
constexpr int kCell = 150;
constexpr int kColumns = 8;
constexpr int kMargin = 14;

// A reader pointed at a job folder, on an inch board.
struct SymbolSheetReader : qePcbParserODB {
  explicit SymbolSheetReader(const std::string& job) : qePcbParserODB(qeFile(job.c_str())) {
    strJobFolder = job.c_str();
  }
};

const char* const kStandard[] = {
    "r40",          "s40",           "rect60x30",          "oval60x30",        "oct60x40x10",
    "di60x40",      "tri60x40",      "rect60x40xr10",      "rect60x40xr12x14", "rect60x40xc10",
    "rect60x40xc12x23", "donut_r60x30", "donut_s60x30",    "donut_s60x30xr8x13", "donut_sr60x30",
    "donut_rc70x50x8", "donut_rc70x50x8xr10", "donut_o70x40x8", "bfr60",        "bfs60",
    "oval_h70x40",  "ths60x40x45x4x10", "s_ths60x40x45x4x10", "sr_ths60x40x45x4x10", "rc_ths70x50x45x4x10",
    "hex_l60x40x15",
};

// main holds each cell through a unique_ptr, so its vector can grow without copying or moving the
// pad.
struct Cell {
  std::string name;
  qeLibPad pad;
};

// Appends one ring in cell pixels: the centre of box lands on (cx, cy), and y is negated because
// the bitmap coordinates run downwards. The first point is repeated at the end, so n flattened
// points add n + 1 entries; an empty ring adds none. count is the number of points in use and must
// advance with each one written to out.
void AppendRing(const qePolygon& polygon, qeContainerVector<qePoint>& out, int32_t& count,
                const qeRect& box, double scale, double cx, double cy) {
  qeContainerVector<qePoint> flat;
  int32_t n = 0;
  polygon.FlattenArcs(72, &flat, n);
  if (n == 0) return;
  for (int32_t i = 0; i <= n; ++i) {
    const qePoint& p = flat.GetAt(i < n ? i : 0);
    qePoint q(cx + (p.x - box.GetCenter().x) * scale, cy - (p.y - box.GetCenter().y) * scale);
    if (count < out.GetCount()) out.GetAt(count) = q; else out.Add(q);
    ++count;
  }
}

// Scales the pad so the longer side of its bounding box spans 122 pixels; a box 60 by 40 gets a
// scale of about 2.03. A box without extent uses 1 to avoid dividing by zero. The centre sits 6
// pixels above the middle of the cell to leave room for the name: a square box covers 8 to 130 of
// the cell's 150 rows.
void DrawPad(qePainterDC& dc, const qeLibPad& pad, int ox, int oy) {
  qeRect box = pad.GetBoundBox();
  const double extent = std::max(box.GetWidth(), box.GetHeight());
  const double scale = extent > 0 ? (kCell - 2.0 * kMargin) / extent : 1.0;
  const double cx = ox + kCell / 2.0, cy = oy + kCell / 2.0 - 6;
  for (int32_t i = 0; i < pad.GetShapes().GetCount(); ++i) {
    const qeGfxShape* g = pad.GetShapes().GetAt(i);
    if (g == nullptr || g->GetOutline() == nullptr) continue;
    if (g->filled != 0 && g->GetOutline()->GetCount() > 2) {
      // Outline and voids as one point list, each ring closed and joined
      // back to the outline's start, filled even-odd.
      qeContainerVector<qePoint> points;
      int32_t count = 0;
      AppendRing(*g->GetOutline(), points, count, box, scale, cx, cy);
      // Each void is entered from this point and left back to it, so the bridge is walked twice
      // and cancels out under the even-odd rule. A four-corner outline with one four-corner void
      // gives 5 + 5 + 1 = 11 points.
      const qePoint start = count > 0 ? points.GetAt(0) : qePoint();
      for (int32_t v = 0; v < g->GetVoids().GetCount(); ++v) {
        AppendRing(*g->GetVoids().GetAt(v), points, count, box, scale, cx, cy);
        points.Add(start);
        ++count;
      }
      dc.SetColor(220, 170, 40);
      if (count > 2) dc.FillPolygon(points, count);
    }
    // Unfilled shapes are stroked whatever their width, filled ones only when they have a width,
    // and then on top of the fill. Voids get no stroke.
    if (g->filled == 0 || g->width > 0) {
      qeContainerVector<qePoint> flat;
      int32_t n = 0;
      g->GetOutline()->FlattenArcs(72, &flat, n);
      dc.SetColor(90, 200, 255);
      // DrawLine takes half the width; the minimum of 0.5 keeps zero-width and very thin strokes
      // visible at this scale.
      const double half = std::max(0.5, g->width * scale / 2);
      for (int32_t k = 1; k < n; ++k) {
        const qePoint& a = flat.GetAt(k - 1);
        const qePoint& b = flat.GetAt(k);
        dc.DrawLine(cx + (a.x - box.GetCenter().x) * scale, cy - (a.y - box.GetCenter().y) * scale,
                    cx + (b.x - box.GetCenter().x) * scale, cy - (b.y - box.GetCenter().y) * scale, half,
                    QE_LINE_FILLED, QE_END_ROUND);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: odbsymbols OUTPUT.png [JOB_FOLDER] [--fixed-text]\n");
    return 2;
  }
  std::string job = NORVANE_ODB_DEMO_JOB;
  bool fixed = false;
  // Starts after the output path, so the flag and the folder may come in either order; if several
  // folders are given, the last one counts.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fixed-text") == 0) fixed = true;
    else job = argv[i];
  }
  // The painter gets this engine as a raw pointer. Being declared before dc, it is destroyed after
  // it.
  std::unique_ptr<plat::TextEngine> text = fixed ? plat::CreateFixedTextEngine() : plat::CreateDefaultTextEngine();

  SymbolSheetReader reader(job);
  std::vector<std::string> names(std::begin(kStandard), std::end(kStandard));
  for (const plat::FolderEntry& e : plat::ListFolder(plat::ResolveNoCase(job + "/symbols")))
    if (e.folder) names.push_back(e.name);

  std::vector<std::unique_ptr<Cell>> cells;
  // A cell is added for each name whatever shape comes back, so a pad left without shapes still
  // shows its frame and name.
  for (const std::string& name : names) {
    auto cell = std::make_unique<Cell>();
    cell->name = name;
    // The sizes of the names are in mils here.
    reader.SymbolToLibPad(&cell->pad, reader.MakeSymbolShape(name.c_str(), "I", 1));
    cells.push_back(std::move(cell));
  }

  // Rounds up to whole rows: the 26 standard names alone need (26 + 7) / 8 = 4 rows, a picture of
  // 1200 x 600.
  const int rows = static_cast<int>((cells.size() + kColumns - 1) / kColumns);
  qePainterDC dc(text.get(), kCell * kColumns, kCell * std::max(rows, 1));
  if (!dc.HasPixels()) return 1;
  dc.Clear(24, 24, 32);
  dc.SetAlpha(255);
  for (size_t i = 0; i < cells.size(); ++i) {
    // Cells fill row by row: index 10 is column 2 of row 1, at (300, 150).
    const int ox = static_cast<int>(i % kColumns) * kCell, oy = static_cast<int>(i / kColumns) * kCell;
    dc.SetColor(60, 60, 72);
    dc.DrawRect(ox, oy, ox + kCell - 1, oy + kCell - 1);
    DrawPad(dc, cells[i]->pad, ox, oy);
    dc.SelectSegoeFont(12, 0);
    dc.SetTextColor(220, 220, 220);
    dc.TextOut(ox + 4, oy + kCell - 4, cells[i]->name);
  }

  // The bitmap's last row is the picture's first; pixels are blue, green,
  // red, reserved.
  const int width = dc.GetWidth(), height = dc.GetHeight();
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Picture row 0 of a 600-row bitmap is read from stored row 599, at four bytes a pixel. The
    // cast comes first so that the offset is computed in size_t rather than int.
    const uint8_t* row = dc.GetBits() + static_cast<size_t>(height - 1 - y) * width * 4;
    for (int x = 0; x < width; ++x) {
      rgb.push_back(row[x * 4 + 2]);
      rgb.push_back(row[x * 4 + 1]);
      rgb.push_back(row[x * 4]);
    }
  }
  if (!tools::WritePngFile(argv[1], rgb.data(), width, height, 3)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu symbols, %dx%d\n", argv[1], cells.size(), width, height);
  return 0;
}
