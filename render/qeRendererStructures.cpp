// GDSII designs: the structure hierarchy walked straight from the board.
// Whole structures and single objects under 10 x 10 pixels are not drawn
// in detail; each marks the pixel at its centre instead, so that a layout
// of many small cells still shows at fit view.
#include <algorithm>
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

constexpr double kMinPixels = 10.0;
constexpr uint32_t kAnyItem = 0xFFFFFFFF;

bool TooSmall(const qeRect& box) {
  return std::fabs(box.x2 - box.x1) < kMinPixels && std::fabs(box.y2 - box.y1) < kMinPixels;
}

// The whole numbers j in [lo, hi] with a + j b in [min, max]; b may be 0.
// Narrows lo and hi in place; false when none is left.
bool NarrowRange(double a, double b, double min, double max, int64_t& lo, int64_t& hi) {
  if (b == 0.0) return a >= min && a <= max;
  double j1 = (min - a) / b, j2 = (max - a) / b;
  if (j1 > j2) std::swap(j1, j2);
  if (!(j2 >= static_cast<double>(lo)) || !(j1 <= static_cast<double>(hi))) return false;
  // Clamped to the range before conversion: the bounds may be far outside.
  lo = std::max<int64_t>(lo, static_cast<int64_t>(std::ceil(std::max(j1, static_cast<double>(lo)))));
  hi = std::min<int64_t>(hi, static_cast<int64_t>(std::floor(std::min(j2, static_cast<double>(hi)))));
  return lo <= hi;
}

// Levels and children looked through for the colour of a small structure.
constexpr int32_t kColourDepth = 4;
constexpr int32_t kColourChildren = 64;

// The work one pass may give the hierarchy. Entering a placement costs
// eight units (its transforms and culls) and one per child the structure
// holds, looking at an array element one, drawing a shape or label one
// per 16 pixels of its box on the bitmap and two per pixel of its box's
// width and height there, marking a small element one. A
// few kilobytes of stream can place a cell 2^62 times at one spot (each of
// 63 structures placing the next twice) or nest arrays of a million
// elements that overlap; the culls above let all of them through. Once the
// units are spent, the pass enters no further placement and draws each of
// them, or the rest of an array, as the outline of its box, so a paint
// ends within about a second whatever the file holds. The views of real
// layouts stay far below: the culls leave some ten thousand placements of
// at least 10 pixels on a screen.
constexpr int64_t kStructureWork = int64_t{1} << 24;
constexpr double kPixelsPerUnit = 16;
constexpr int64_t kEntryUnits = 8;

// A pixel coordinate kept a little outside the bitmap of size `size`: the
// outline's sides that lie off it stay off it, and no line is longer than
// the bitmap.
int32_t OnBitmap(double v, double size) { return qePainterDC::ToPixel(std::clamp(v, -2.0, size + 2.0)); }

}  // namespace

bool qeRenderer::XStructureWorkSpent() const { return m_structureWork >= kStructureWork; }

void qeRenderer::XOutlinePlacements(const qeLibComp* target, const qeRect& first, double ux, double uy, double vx,
                                    double vy, int32_t columns, int32_t rows) {
  qeColor color;
  if (!XSmallStructureColor(target, 0, color)) return;
  const double cx = (columns - 1) * ux, cy = (columns - 1) * uy, rx = (rows - 1) * vx, ry = (rows - 1) * vy;
  const double x1 = std::min(first.x1, first.x2) + std::min({0.0, cx, rx, cx + rx});
  const double x2 = std::max(first.x1, first.x2) + std::max({0.0, cx, rx, cx + rx});
  const double y1 = std::min(first.y1, first.y2) + std::min({0.0, cy, ry, cy + ry});
  const double y2 = std::max(first.y1, first.y2) + std::max({0.0, cy, ry, cy + ry});
  const qeRect box(x1, y1, x2, y2);
  if (!std::isfinite(x1 + x2 + y1 + y2) || !qeIsRectOverlapping(box, m_pixelRect)) return;
  const double W = m_pixelRect.GetWidth(), H = m_pixelRect.GetHeight();
  SetPainterColor(color);
  m_painter->DrawRect(OnBitmap(x1, W), OnBitmap(y1, H), OnBitmap(x2, W), OnBitmap(y2, H));
  ++m_structureWork;
}

bool qeRenderer::XSmallStructureColor(const qeLibComp* structure, int32_t depth, qeColor& color) {
  if (structure == nullptr || depth > kColourDepth) return false;
  const auto [at, added] = m_smallColors.try_emplace({structure, depth});
  if (added) at->second.found = XFindSmallStructureColor(structure, depth, at->second.color);
  if (at->second.found) color = at->second.color;
  return at->second.found;
}

// That of its first shape on a visible layer, looked for a few levels down.
bool qeRenderer::XFindSmallStructureColor(const qeLibComp* structure, int32_t depth, qeColor& color) {
  const qeContainerVector<qeCadPcb*>& children = structure->GetChildren();
  const int32_t n = std::min(children.GetCount(), kColourChildren);
  for (int32_t c = 0; c < n; ++c) {
    const qeCadPcb* child = children.GetAt(c);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_PCBSHAPE) {
      const int32_t layer = child->GetLayer();
      if (m_structureLayers.Lookup(static_cast<uint32_t>(layer)) && GetObjectColor(child, layer, color)) return true;
    } else if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const qePcbLib* item = static_cast<const qeInstComp*>(child)->GetLibItem();
      if (item != nullptr && item->GetTypeCode() == QE_TYPE_LIBCOMP &&
          XSmallStructureColor(static_cast<const qeLibComp*>(item), depth + 1, color))
        return true;
    }
  }
  return false;
}

void qeRenderer::XMarkSmall(const qeRect& pixelBox, const qeColor& color) {
  if (!qeIsRectOverlapping(pixelBox, m_pixelRect)) return;
  SetPainterColor(color);
  const qePoint c = pixelBox.GetCenter();
  m_painter->BlendPixel(qePainterDC::ToPixel(c.x), qePainterDC::ToPixel(c.y));
}

void qeRenderer::DrawStructures() {
  if (m_board == nullptr || m_display == nullptr) return;
  for (auto it = m_structureLayers.GetIterator(); it.GetNode() != nullptr; it++) it.GetNode()->value = false;
  for (auto it = m_display->GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
    if (m_display->IsLayerVisible(it.GetKey())) m_structureLayers.SetAt(it.GetKey(), true);
  const uint32_t style = m_display->GetObjectStyle();
  m_structureFilled = style == 2;
  m_structureLineType = style == 0 ? QE_LINE_OUTLINE : style == 1 ? QE_LINE_CENTER : QE_LINE_FILLED;
  while (m_structurePath.GetCount() > 0) m_structurePath.RemoveAt(m_structurePath.GetCount() - 1);
  m_structureWork = 0;
  m_smallColors.clear();  // layers, colours and states may have changed since the last pass
  DrawStructure(m_board, m_toPixel);
}

void qeRenderer::DrawStructure(const qeLibComp* structure, const qeTransform& T) {
  if (structure == nullptr || m_painter == nullptr || m_display == nullptr) return;
  const qeRect box = T.GetTransformedRect(structure->GetBoundBox());
  if (!qeIsRectOverlapping(box, m_pixelRect)) return;
  if (TooSmall(box)) {
    qeColor color;
    if (XSmallStructureColor(structure, 0, color)) XMarkSmall(box, color);
    return;
  }
  // A structure that references itself, directly or through others, would
  // otherwise be entered until the stack runs out.
  for (int32_t i = 0; i < m_structurePath.GetCount(); ++i)
    if (m_structurePath.GetAt(i) == structure) return;
  m_structurePath.Add(structure);

  const qeContainerVector<qeCadPcb*>& children = structure->GetChildren();
  m_structureWork += kEntryUnits + children.GetCount();
  for (int32_t c = 0; c < children.GetCount(); ++c) {
    const qeCadPcb* child = children.GetAt(c);
    if (child == nullptr) continue;
    const uint32_t type = child->GetTypeCode();
    if (type == QE_TYPE_INSTCOMP) {
      const auto* reference = static_cast<const qeInstComp*>(child);
      const qePcbLib* item = reference->GetLibItem();
      if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) continue;
      const auto* target = static_cast<const qeLibComp*>(item);
      int32_t columns = 1, rows = 1;
      double columnPitch = 0, rowPitch = 0;
      if (const auto* array = dynamic_cast<const qeInstCompGDS*>(reference)) {
        columns = array->GetColumns();
        rows = array->GetRows();
        columnPitch = array->GetColumnPitch();
        rowPitch = array->GetRowPitch();
      }
      if (columns <= 0 || rows <= 0) continue;
      qeTransform first = T;
      if (!reference->BuildPlacementTransform(first)) continue;
      // Every element is the first one shifted by i u + j v pixels. Only
      // the columns and rows whose elements can reach the bitmap (with a
      // margin for rounding) are visited; each is then tested as usual.
      const qeRect b0 = first.GetTransformedRect(target->GetBoundBox());
      const qePoint o = T.GetTransformedPoint(qePoint(0, 0));
      const qePoint pu = T.GetTransformedPoint(qePoint(columnPitch, 0));
      const qePoint pv = T.GetTransformedPoint(qePoint(0, rowPitch));
      const double ux = pu.x - o.x, uy = pu.y - o.y, vx = pv.x - o.x, vy = pv.y - o.y;
      const double W = m_pixelRect.GetWidth(), H = m_pixelRect.GetHeight();
      if (XStructureWorkSpent()) {
        XOutlinePlacements(target, b0, ux, uy, vx, vy, columns, rows);
        continue;
      }
      if (std::fabs(b0.x2 - b0.x1) < kMinPixels - 1e-6 && std::fabs(b0.y2 - b0.y1) < kMinPixels - 1e-6) {
        // Elements too small to draw: each marks its pixel. Where the steps
        // are under a pixel the elements cover their whole span, which is
        // filled at once rather than element by element.
        qeColor color;
        if (!XSmallStructureColor(target, 0, color)) continue;
        const double spanX = (columns - 1) * ux + (rows - 1) * vx, spanY = (columns - 1) * uy + (rows - 1) * vy;
        const qePoint c0 = b0.GetCenter();
        const bool dense = (columns == 1 || std::hypot(ux, uy) < 1) && (rows == 1 || std::hypot(vx, vy) < 1);
        if (dense) {
          const qeRect span(std::min(c0.x, c0.x + spanX), std::min(c0.y, c0.y + spanY), std::max(c0.x, c0.x + spanX),
                            std::max(c0.y, c0.y + spanY));
          if (!qeIsRectOverlapping(span, m_pixelRect)) continue;
          SetPainterColor(color);
          m_painter->FillRect(qePainterDC::ToPixel(span.x1), qePainterDC::ToPixel(span.y1), qePainterDC::ToPixel(span.x2),
                              qePainterDC::ToPixel(span.y2));
          continue;
        }
        bool spent = false;
        for (int64_t i = 0; i < columns && !spent; ++i) {
          ++m_structureWork;
          int64_t lo = 0, hi = rows - 1;
          const double ax = c0.x + i * ux, ay = c0.y + i * uy;
          if (!NarrowRange(ax, vx, -1, W + 1, lo, hi) || !NarrowRange(ay, vy, -1, H + 1, lo, hi)) continue;
          m_structureWork += hi - lo + 1;
          for (int64_t j = lo; j <= hi; ++j) {
            const qePoint p(ax + j * vx, ay + j * vy);
            XMarkSmall(qeRect(p.x, p.y, p.x, p.y), color);
          }
          spent = XStructureWorkSpent();
        }
        if (spent) XOutlinePlacements(target, b0, ux, uy, vx, vy, columns, rows);
        continue;
      }
      const double x1 = std::min(b0.x1, b0.x2), x2 = std::max(b0.x1, b0.x2);
      const double y1 = std::min(b0.y1, b0.y2), y2 = std::max(b0.y1, b0.y2);
      bool spent = false;
      for (int64_t i = 0; i < columns && !spent; ++i) {
        const double sx = i * ux, sy = i * uy;
        const double mx = 2.0 + 1e-9 * (std::fabs(sx) + std::fabs(x1) + std::fabs(x2) + std::fabs(vx) * rows);
        const double my = 2.0 + 1e-9 * (std::fabs(sy) + std::fabs(y1) + std::fabs(y2) + std::fabs(vy) * rows);
        int64_t lo = 0, hi = rows - 1;
        // Left edge at most W, right edge at least 0; the same in y.
        if (!NarrowRange(x1 + sx, vx, -1e308, W + mx, lo, hi)) continue;
        if (!NarrowRange(x2 + sx, vx, -mx, 1e308, lo, hi)) continue;
        if (!NarrowRange(y1 + sy, vy, -1e308, H + my, lo, hi)) continue;
        if (!NarrowRange(y2 + sy, vy, -my, 1e308, lo, hi)) continue;
        for (int64_t j = lo; j <= hi; ++j) {
          // Each element looked at costs, whether or not it is entered: a
          // million elements at one place are a million looks.
          ++m_structureWork;
          if (XStructureWorkSpent()) {
            spent = true;
            break;
          }
          qeTransform element = T;
          element.Translate(static_cast<double>(i) * columnPitch, static_cast<double>(j) * rowPitch);
          if (reference->BuildPlacementTransform(element)) DrawStructure(target, element);
        }
      }
      // What was not entered is covered by the array's outline.
      if (spent) XOutlinePlacements(target, b0, ux, uy, vx, vy, columns, rows);
      continue;
    }
    if (type != QE_TYPE_PCBSHAPE && type != QE_TYPE_PCBLABEL) continue;
    const int32_t layer = child->GetLayer();
    if (!m_structureLayers.Lookup(static_cast<uint32_t>(layer))) continue;
    const qeRect childBox = T.GetTransformedRect(child->GetBoundBox());
    if (!qeIsRectOverlapping(childBox, m_pixelRect)) continue;
    if (!m_display->Lookup(type, type == QE_TYPE_PCBLABEL ? 1u : kAnyItem)) continue;
    qeColor color;
    if (!GetObjectColor(child, layer, color)) continue;
    if (TooSmall(childBox)) {
      if (type == QE_TYPE_PCBSHAPE) XMarkSmall(childBox, color);
      continue;
    }
    const double drawnWidth = std::min(std::max(childBox.x1, childBox.x2), m_pixelRect.x2) -
                              std::max(std::min(childBox.x1, childBox.x2), m_pixelRect.x1);
    const double drawnHeight = std::min(std::max(childBox.y1, childBox.y2), m_pixelRect.y2) -
                               std::max(std::min(childBox.y1, childBox.y2), m_pixelRect.y1);
    {
      // Its scan lines and outline as well as its pixels: a sliver of a
      // large shape at the bitmap's edge costs its rows.
      const double w = std::max(0.0, drawnWidth), h = std::max(0.0, drawnHeight);
      m_structureWork += 1 + static_cast<int64_t>(2 * (w + h) + w * h / kPixelsPerUnit);
    }
    if (type == QE_TYPE_PCBSHAPE)
      DrawShape(*static_cast<const qePcbShape*>(child), m_structureFilled, m_structureLineType, color, color, T,
                nullptr);
    else
      DrawLabel(*static_cast<const qePcbLabel*>(child), m_structureLineType, color, T);
  }
  m_structurePath.RemoveAt(m_structurePath.GetCount() - 1);
}

}  // namespace qeLibrary
