// Bind after each Gerber or drill file: boxes, the board's quadtree, and
// the file's clear draws and regions cut as voids into the dark regions of
// their layer that contain them.
#include <cmath>
#include <vector>

#include "formats/manufacturing/qePcbParserGBR.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "model/qeContainerQuad.h"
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
// to the flash).
void FlashVoids(const qeGbrShape& flash, std::vector<qePolygon*>& out) {
  const qeGbrAperture* aperture = flash.GetAperture();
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

}  // namespace

bool qePcbParserGBR::Bind() {
  if (pBoard == nullptr) return false;
  XUpdateGerberBounds();
  pBoard->XUpdateBoundBox();
  pBoard->XUpdateQuadTree();
  XCutClearObjects();
  return true;
}

// Objects of earlier files were bound when their file ended and have not
// moved since: only this file's objects need their boxes.
void qePcbParserGBR::XUpdateGerberBounds() {
  const auto& children = pBoard->GetChildren();
  for (int32_t i = m_firstChild; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_GBRSHAPE: {
        auto* flash = static_cast<qeGbrShape*>(child);
        if (flash->GetOutline() != nullptr) flash->GetOutline()->UpdateBounds();
        flash->XUpdateBoundBox();
        break;
      }
      case QE_TYPE_GBRPOLYGON:
      case QE_TYPE_GBRLINE: child->XUpdateBoundBox(); break;
      default: break;
    }
  }
}

void qePcbParserGBR::XCutClearObjects() {
  if (m_clearObjects.empty()) return;
  qeContainerQuad<qeGbrPolygon> tree;
  tree.SetRoot(pBoard->GetBoundBox());
  tree.SetQueryMode(3);
  tree.SetLeafCapacity(100);
  const auto& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_GBRPOLYGON)
      tree.Insert(static_cast<qeGbrPolygon*>(child));
  }
  qeContainerVector<qeGbrPolygon*> candidates;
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
    candidates.RemoveAll();
    int32_t index = 0;
    tree.Query(box, &candidates, index, 3);
    for (int32_t k = 0; k < candidates.GetCount(); ++k) {
      qeGbrPolygon* region = candidates.GetAt(k);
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
        hole = new qePolygon(*clearRegion->GetOutline());
        hole->SetBounds(clearRegion->GetOutline()->GetBounds());
      } else {
        hole = new qePolygon();
        for (const qePoint& p : m_outlinePoints) hole->AddPoint(p, true);
      }
      region->AddVoid(hole);
    }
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
