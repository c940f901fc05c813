// Bind after each Gerber or drill file: boxes, the board's quadtree, and
// the file's clear draws and regions cut as voids into the dark regions of
// their layer that contain them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "formats/manufacturing/qePcbParserGBR.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr double kDegreesPerRadian = 57.29579143313326;
// Segments per full circle when a region's arcs are flattened for the
// point-in-region test.
constexpr int32_t kFlattenSegments = 20;

// The outlines a clear flash cuts, at the flash position: a circle as two
// half-circle arcs, a rectangle by its corners, an obround by the outline
// the flash built, a polygon or macro by each of its shapes (already moved
// to the flash). The aperture as drawn is read: asking for the flash's own
// copy would make one for every clear flash sharing a macro.
void FlashVoids(const qeGbrShape& flash, std::vector<qePolygon*>& out) {
  const qeGbrAperture* aperture = flash.GetPlacedAperture();
  const qePolygon* outline = flash.GetOutline();
  if (aperture == nullptr || outline == nullptr || outline->GetCount() == 0) return;
  const qePoint at = outline->GetAt(0);
  if (flash.IsCircle()) {
    const double r = aperture->sizeX / 2;
    if (!(r > 0)) return;
    auto* hole = new qePolygon();
    hole->AddArcPoint(at.x + r, at.y, 0);
    hole->AddArcPoint(at.x, at.y, r);
    hole->AddArcPoint(at.x - r, at.y, 0);
    hole->AddArcPoint(at.x, at.y, r);
    hole->AddArcPoint(at.x + r, at.y, 0);
    out.push_back(hole);
  } else if (flash.IsRectangle()) {
    const double hw = aperture->sizeX / 2, hh = aperture->sizeY / 2;
    auto* hole = new qePolygon();
    hole->AddPointXY(at.x - hw, at.y - hh, true);
    hole->AddPointXY(at.x + hw, at.y - hh, true);
    hole->AddPointXY(at.x + hw, at.y + hh, true);
    hole->AddPointXY(at.x - hw, at.y + hh, true);
    hole->AddPointXY(at.x - hw, at.y - hh, true);
    out.push_back(hole);
  } else if (flash.IsObround()) {
    out.push_back(new qePolygon(*outline));
  } else {
    for (int32_t i = 0; i < aperture->shapes.GetCount(); ++i) {
      const qeGbrApertureShape* shape = aperture->shapes.GetAt(i);
      if (shape != nullptr && !shape->IsClear() && shape->GetOutline() != nullptr &&
          shape->GetOutline()->GetCount() > 0)
        out.push_back(new qePolygon(*shape->GetOutline()));
    }
  }
  for (qePolygon* hole : out) hole->UpdateBounds();
}

// The dark regions a clear object may cut, found by a grid of cells over
// their boxes: a region is filed under every cell its box (grown by the
// tolerance) covers, and a clear object looks only at the cell of its box's
// lower left corner, since a region whose box holds the object's box holds
// that corner. The cells are flat arrays of region numbers: a file of
// hundreds of thousands of regions and clear objects is matched without a
// tree node or a list node per region. Regions covering too many cells (a
// pour under the whole board) and boxes that are not finite are looked at
// by every query. What it answers is a superset; the caller tests each
// region's box itself.
class RegionGrid {
 public:
  explicit RegionGrid(const std::vector<qeGbrPolygon*>& regions) : m_regions(regions) {
    std::vector<qeRect> boxes;
    boxes.reserve(regions.size());
    bool any = false;
    for (const qeGbrPolygon* region : regions) {
      const qeRect& b = region->GetBoundBox();
      boxes.emplace_back(b.GetMinX() - kMargin, b.GetMinY() - kMargin, b.GetMaxX() + kMargin, b.GetMaxY() + kMargin);
      if (!IsFinite(boxes.back())) continue;
      if (any) {
        m_minX = std::min(m_minX, boxes.back().x1);
        m_minY = std::min(m_minY, boxes.back().y1);
        m_maxX = std::max(m_maxX, boxes.back().x2);
        m_maxY = std::max(m_maxY, boxes.back().y2);
      } else {
        m_minX = boxes.back().x1;
        m_minY = boxes.back().y1;
        m_maxX = boxes.back().x2;
        m_maxY = boxes.back().y2;
        any = true;
      }
    }
    // About one cell per region, as square as the area allows.
    const double w = m_maxX - m_minX, h = m_maxY - m_minY;
    const double cells = std::clamp(static_cast<double>(regions.size()), 1.0, kMaxCells);
    const bool finite = any && std::isfinite(w) && std::isfinite(h);
    const double aspect = finite && w > 0 && h > 0 ? w / h : 0;
    if (std::isfinite(aspect) && aspect > 0) {
      m_columns = static_cast<int32_t>(std::clamp(std::sqrt(cells * aspect), 1.0, cells));
      m_rows = static_cast<int32_t>(std::clamp(std::floor(cells / m_columns), 1.0, cells));
    } else if (finite && w > 0 && !(h > 0)) {
      m_columns = static_cast<int32_t>(cells);
    } else if (finite && h > 0 && !(w > 0)) {
      m_rows = static_cast<int32_t>(cells);
    }
    m_cellW = finite && w > 0 ? w / m_columns : 1;
    m_cellH = finite && h > 0 ? h / m_rows : 1;
    // Two passes: the count per cell, then the region numbers in place.
    m_start.assign(static_cast<size_t>(m_columns) * m_rows + 1, 0);
    // Entries filed in all, kept to a few per region however the regions
    // overlap.
    const int64_t cap = 8 * static_cast<int64_t>(regions.size()) + (int64_t{1} << 20);
    int64_t filed = 0;
    std::vector<char> wide(regions.size(), 0);
    for (size_t i = 0; i < regions.size(); ++i) {
      int32_t c1, r1, c2, r2;
      const bool spanned = Span(boxes[i], c1, r1, c2, r2);
      const int64_t span = spanned ? static_cast<int64_t>(c2 - c1 + 1) * (r2 - r1 + 1) : 0;
      if (!spanned || filed + span > cap) {
        wide[i] = 1;
        m_wide.push_back(static_cast<uint32_t>(i));
        continue;
      }
      filed += span;
      for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) ++m_start[Cell(c, r) + 1];
    }
    for (size_t k = 1; k < m_start.size(); ++k) m_start[k] += m_start[k - 1];
    m_entries.resize(m_start.back());
    std::vector<uint32_t> fill(m_start.begin(), m_start.end() - 1);
    for (size_t i = 0; i < regions.size(); ++i) {
      int32_t c1, r1, c2, r2;
      if (wide[i] != 0 || !Span(boxes[i], c1, r1, c2, r2)) continue;
      for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) m_entries[fill[Cell(c, r)]++] = static_cast<uint32_t>(i);
    }
  }

  // The regions that may hold `box`, each once.
  void Candidates(const qeRect& box, std::vector<qeGbrPolygon*>& out) const {
    out.clear();
    if (!IsFinite(box)) {
      out = m_regions;
      return;
    }
    const size_t cell = Cell(Column(box.GetMinX()), Row(box.GetMinY()));
    for (uint32_t k = m_start[cell]; k < m_start[cell + 1]; ++k) out.push_back(m_regions[m_entries[k]]);
    for (uint32_t i : m_wide) out.push_back(m_regions[i]);
  }

 private:
  // Twice the tolerance of the box tests, so that rounding never puts a
  // region out of a cell it touches.
  static constexpr double kMargin = 2 * QE_TOLERANCE;
  static constexpr double kMaxCells = 1 << 22;
  // A region filed under more cells than this is looked at by every query.
  static constexpr int64_t kMaxSpan = 1024;

  static bool IsFinite(const qeRect& r) {
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2);
  }
  int32_t Column(double x) const {
    const double c = std::floor((x - m_minX) / m_cellW);
    return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(m_columns - 1)));
  }
  int32_t Row(double y) const {
    const double r = std::floor((y - m_minY) / m_cellH);
    return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(m_rows - 1)));
  }
  size_t Cell(int32_t column, int32_t row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
  }
  // The cells a grown box covers; false for a box that is not finite or
  // covers too many.
  bool Span(const qeRect& b, int32_t& c1, int32_t& r1, int32_t& c2, int32_t& r2) const {
    if (!IsFinite(b)) return false;
    c1 = Column(b.x1);
    r1 = Row(b.y1);
    c2 = Column(b.x2);
    r2 = Row(b.y2);
    return static_cast<int64_t>(c2 - c1 + 1) * (r2 - r1 + 1) <= kMaxSpan;
  }

  const std::vector<qeGbrPolygon*>& m_regions;
  double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
  double m_cellW = 1, m_cellH = 1;
  int32_t m_columns = 1, m_rows = 1;
  std::vector<uint32_t> m_start;    // cells + 1 offsets into m_entries
  std::vector<uint32_t> m_entries;  // region numbers, cell by cell
  std::vector<uint32_t> m_wide;     // regions every query looks at
};

}  // namespace

bool qePcbParserGBR::Bind() {
  if (pBoard == nullptr) return false;
  XUpdateGerberBounds();
  // On a board this file began empty the walk above met every child, in
  // order, and merged the board's box as the board would.
  if (m_firstChild == 0)
    pBoard->SetBoundBox(m_boardBox);
  else
    pBoard->XUpdateBoundBox();
  pBoard->XUpdateQuadTree();
  XCutClearObjects();
  return true;
}

// Objects of earlier files were bound when their file ended and have not
// moved since: only this file's objects need their boxes.
void qePcbParserGBR::XUpdateGerberBounds() {
  const auto& children = pBoard->GetChildren();
  const int32_t count = children.GetCount();
  // The objects lie scattered over the heap: the one some places ahead is
  // asked for while this one is bound.
  constexpr int32_t kAhead = 8;
  m_filledRegions.clear();
  m_boardBox = qeRect();
  for (int32_t i = m_firstChild; i < count; ++i) {
    if (i + kAhead < count && children.GetAt(i + kAhead) != nullptr) {
      const char* ahead = reinterpret_cast<const char*>(children.GetAt(i + kAhead));
      for (size_t offset = 0; offset < sizeof(qeGbrLine); offset += 64) __builtin_prefetch(ahead + offset);
    }
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_GBRSHAPE: {
        auto* flash = static_cast<qeGbrShape*>(child);
        if (flash->GetOutline() != nullptr) flash->GetOutline()->UpdateBounds();
        flash->XUpdateBoundBox();
        break;
      }
      case QE_TYPE_GBRPOLYGON: {
        auto* region = static_cast<qeGbrPolygon*>(child);
        region->XUpdateBoundBox();
        if (region->filled != 0 && region->GetOutline() != nullptr) m_filledRegions.push_back(region);
        break;
      }
      case QE_TYPE_GBRLINE: child->XUpdateBoundBox(); break;
      default: break;
    }
    m_boardBox.Merge(child->GetBoundBox());
  }
}

void qePcbParserGBR::XCutClearObjects() {
  if (m_clearObjects.empty()) return;
  std::vector<int32_t> layers;
  for (const qeCadPcb* object : m_clearObjects)
    if (std::find(layers.begin(), layers.end(), object->GetLayer()) == layers.end())
      layers.push_back(object->GetLayer());
  std::vector<qeGbrPolygon*> regions;
  auto take = [&](qeGbrPolygon* region) {
    if (region->filled != 0 && region->GetOutline() != nullptr &&
        std::find(layers.begin(), layers.end(), region->GetLayer()) != layers.end())
      regions.push_back(region);
  };
  // The objects of earlier files are looked at here; this file's filled
  // regions were noted as their boxes were made, in the same order, and the
  // file's millions of other objects need not be read again.
  const auto& children = pBoard->GetChildren();
  const int32_t earlier = std::min(m_firstChild, children.GetCount());
  for (int32_t i = 0; i < earlier; ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_GBRPOLYGON) take(static_cast<qeGbrPolygon*>(child));
  }
  for (qeGbrPolygon* region : m_filledRegions) take(region);
  if (regions.empty()) return;
  const RegionGrid grid(regions);
  std::vector<qeGbrPolygon*> candidates, hits;
  // Clear objects come in runs inside one large region (a copper pour and
  // its clearances): its flattened outline is kept for the next test.
  const qeGbrPolygon* flattened = nullptr;
  for (qeCadPcb* object : m_clearObjects) {
    qeRect box;
    qePoint at;
    const qeGbrPolygon* clearRegion = nullptr;
    const qeGbrShape* clearFlash = nullptr;
    if (object->GetTypeCode() == QE_TYPE_GBRSHAPE) {
      clearFlash = static_cast<const qeGbrShape*>(object);
      qePolygon* outline = clearFlash->GetOutline();
      if (outline == nullptr || outline->GetCount() == 0) continue;
      outline->UpdateBounds();
      at = outline->GetAt(0);
      object->XUpdateBoundBox();
    } else if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON) {
      clearRegion = static_cast<const qeGbrPolygon*>(object);
      qePolygon* outline = clearRegion->GetOutline();
      if (outline == nullptr || outline->GetCount() == 0) continue;
      outline->UpdateBounds();
      at = outline->GetVertices().GetHead()->value;
      object->XUpdateBoundBox();
    } else {
      auto* line = static_cast<qeGbrLine*>(object);
      line->XUpdateBoundBox();
      at = line->start;
      XBuildLineOutline(line->width / 2, line->start, line->end, m_outlinePoints);
    }
    box = object->GetBoundBox();
    const int32_t layer = object->GetLayer();
    grid.Candidates(box, candidates);
    hits.clear();
    for (qeGbrPolygon* region : candidates) {
      if (region == nullptr || region->GetLayer() != layer || region->filled == 0 ||
          region->GetOutline() == nullptr || !qeIsRectInRect(box, region->GetBoundBox()))
        continue;
      if (region != flattened) {
        region->GetOutline()->FlattenArcs(kFlattenSegments, m_scratch, m_scratchCount);
        flattened = region;
      }
      if (!qeIsPointInPointList(at, *m_scratch, 0, m_scratchCount)) continue;
      qePolygon* hole = nullptr;
      if (clearFlash != nullptr) {
        std::vector<qePolygon*> holes;
        FlashVoids(*clearFlash, holes);
        for (qePolygon* piece : holes) region->AddVoid(piece);
        continue;
      }
      if (clearRegion != nullptr) {
        hits.push_back(region);
        continue;
      }
      hole = new qePolygon();
      for (const qePoint& p : m_outlinePoints) hole->AddPoint(p, true);
      region->AddVoid(hole);
    }
    // A clear region cuts a copy of its outline into each dark region that
    // holds it, but the last takes the outline itself: the clear region is
    // deleted with the file, and nearly always cuts just one.
    for (size_t k = 0; k < hits.size(); ++k) {
      qePolygon* outline = clearRegion->GetOutline();
      auto* hole = new qePolygon();
      if (k + 1 < hits.size())
        hole->GetVertices() = outline->GetVertices();
      else
        hole->GetVertices() = std::move(outline->GetVertices());
      hole->SetBounds(outline->GetBounds());
      hits[k]->AddVoid(hole);
    }
    // The outline gave its vertices to the last hole: it goes now, so that
    // the next clear region's hole takes its room instead of the heap
    // keeping one such hole for every clearance of the file.
    if (!hits.empty()) static_cast<qeGbrPolygon*>(object)->SetOutline(nullptr);
  }
}

void qePcbParserGBR::XBuildLineOutline(double r, const qePoint& p1, const qePoint& p2,
                                       std::vector<qePoint>& points) {
  points.clear();
  qePoint a = p1, b = p2;
  int32_t f = 0;
  if (std::fabs(p1.x - p2.x) < QE_TOLERANCE) {
    if (p2.y > p1.y) std::swap(a, b);
    f = 450;
  } else if (std::fabs(p1.y - p2.y) < QE_TOLERANCE) {
    if (p2.x > p1.x) std::swap(a, b);
    f = 360;
  } else {
    if (p2.x > p1.x) std::swap(a, b);
    const double t = std::atan((a.y - b.y) / (a.x - b.x)) * kDegreesPerRadian + 0.5;
    f = std::isfinite(t) ? static_cast<int32_t>(t) : 0;
  }
  int32_t g = f - 90;
  if (g < 0) g += 360;
  auto add = [&](const qePoint& c, int32_t angle) {
    points.emplace_back(c.x + r * qeCosWholeDeg(angle), c.y + r * qeSinWholeDeg(angle));
  };
  // About A the half turn g .. g + 180, about B g + 180 .. g + 360, each
  // through the multiples of 18 degrees strictly between.
  auto halfTurn = [&](const qePoint& c, int32_t from) {
    add(c, from);
    for (int32_t m = (from / 18 + 1) * 18; m < from + 180; m += 18) add(c, m);
    add(c, from + 180);
  };
  halfTurn(a, g);
  halfTurn(b, g + 180);
  points.push_back(points.front());
}

}  // namespace qeLibrary
