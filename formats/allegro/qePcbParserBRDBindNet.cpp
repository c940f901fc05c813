// Routing binding of the Allegro reader: etch segments, wire-bond segments
// and arcs, copper fills (shapes with voids or cross-hatches), the board
// outline copies and the route keepin made from the outline.
#include <cmath>

#include "formats/allegro/qePcbParserBRD.h"
#include "geometry/qeLine.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePolygonizer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// A radius smaller than this makes a hatch entry a straight line.
constexpr double kTolerance = 4e-6;
// Both have their low twelve bits clear, so they serve as a layer to set and as a class to compare
// a masked layer with.
constexpr int32_t kOutlineLayer = 0x10001000, kKeepinLayer = 0x10011000;

// The direction travels in the sign: radius 10 stays 10 counterclockwise and becomes -10
// clockwise.
double SignedRadius(const stEDGE_BRD& e) { return e.counterClockwise ? e.radius : -e.radius; }

// Closed as drawn: at least four vertices and the last back on the first.
bool IsClosedOutline(const qePolygon& p) {
  // Four is the least for an area of straight sides: a triangle is stored as A, B, C, A.
  return p.GetCount() >= 4 && p.GetAt(0) == p.GetAt(p.GetCount() - 1);
}

bool MakesKeepin(const qePolygon& p) {
  if (p.IsCircle() || IsClosedOutline(p)) return true;
  // Two points have to be refused here, or a single horizontal line would pass the gap test below
  // as its own gap.
  if (p.GetCount() < 3) return false;
  // An outline left open along an axis still bounds the routing area.
  const qeLine gap(p.GetAt(0), p.GetAt(p.GetCount() - 1));
  // The chain (0,0), (0,5), (8,5), (8,0) leaves a horizontal gap and is accepted; ending at (8,1)
  // instead, it is refused.
  return gap.IsVertical() || gap.IsHorizontal();
}

// The shape takes the outline over: callers hand in a clone, or a chain they do not delete
// afterwards.
qePcbShape* KeepinShape(qePolygon* outline, double width) {
  auto* shape = new qePcbShape();
  shape->SetOutline(outline);
  shape->filled = 0;
  shape->width = width;
  shape->SetLayer(kKeepinLayer);
  shape->XUpdateBoundBox();
  return shape;
}

}  // namespace

// Each line or arc edge becomes a board segment of its own, carrying the net name of its trace.
bool qePcbParserBRD::BindTraces() {
  for (int32_t i = 0; i < utilBRD.traces.GetCount(); ++i) {
    const stTRACE_BRD& trace = utilBRD.traces.GetAt(i);
    for (int32_t k = 0; k < trace.edges.GetCount(); ++k) {
      const stEDGE_BRD& e = trace.edges.GetAt(k);
      qeNetSeg* segment = nullptr;
      int32_t layer = static_cast<int32_t>(LayerOfName(e.subclassName));
      // A bond wire is also of kind line, so it must be tested before the plain line or it would
      // end up as ordinary etch.
      if (e.kind == brd::kKindLine && e.subclassCode == brd::kSubclassWire) {
        // A bond wire runs between two named layers; its subclass is no layer.
        auto* wire = new qeNetSegWire();
        layer = static_cast<int32_t>(LayerOfName(e.startLayer));
        wire->SetEndLayer(static_cast<int32_t>(LayerOfName(e.endLayer)));
        wire->width = e.width;
        segment = wire;
      } else if (e.kind == brd::kKindLine) {
        segment = new qeNetSeg();
        segment->width = e.width;
      } else if (e.kind == brd::kKindArc) {
        auto* arc = new qeNetSegArc();
        arc->SetCenter(qePoint(e.centerX, e.centerY, 0, SignedRadius(e)));
        // ReadEdge stores an arc's width in arcWidth and fills width for lines alone.
        arc->width = e.arcWidth;
        segment = arc;
      } else {
        // Leaves before anything is allocated, so the segment is not null from here on.
        continue;
      }
      segment->start = qePoint(e.x1, e.y1);
      segment->end = qePoint(e.x2, e.y2);
      segment->SetLayer(layer);
      segment->SetNetName(trace.netName);
      EnsureNet(trace.netName);
      segment->XUpdateBoundBox();
      pBoard->AddChild(segment);
    }
  }
  return true;
}

// Hatch lines are kept one by one, not joined: a straight entry becomes a line, a curved one a
// shape holding a single arc.
bool qePcbParserBRD::FillHatch(const stSHAPE_BRD* fill, qeNetHatch* hatch) {
  if (fill == nullptr || hatch == nullptr) return false;
  for (int32_t i = 0; i < fill->outline.GetCount(); ++i) {
    const stEDGE_BRD& e = fill->outline.GetAt(i);
    // Line or arc by the radius, as the hatch lines carry no usable kind.
    if (std::fabs(e.radius) < kTolerance) {
      auto* line = new qeGfxLine();
      line->start = qePoint(e.x1, e.y1);
      line->end = qePoint(e.x2, e.y2);
      line->width = e.width;
      hatch->AddLine(line);
      continue;
    }
    auto* polygon = new qePolygon();
    polygon->AddPointXY(e.x1, e.y1, true);
    // The arc point stands between the two ends it joins, so the three calls must keep this order.
    polygon->AddArcPoint(e.centerX, e.centerY, SignedRadius(e));
    polygon->AddPointXY(e.x2, e.y2, true);
    auto* shape = new qeGfxShape();
    shape->SetOutline(polygon);
    shape->width = e.arcWidth;
    hatch->AddShape(shape);
  }
  return true;
}

bool qePcbParserBRD::BindFills() {
  for (int32_t i = 0; i < utilBRD.fills.GetCount(); ++i) {
    const stSHAPE_BRD& record = utilBRD.fills.GetAt(i);
    auto* fill = new qeNetFill();
    fill->SetMode(1);  // static
    fill->SetNetName(record.netName);
    EnsureNet(record.netName);
    const int32_t layer = static_cast<int32_t>(LayerOfName(record.layerText));
    fill->SetLayer(layer);
    // In a cross-hatched record the outline list holds the hatch lines, so it cannot be turned
    // into one area.
    if (record.crossHatched) {
      auto* hatch = new qeNetHatch();
      fill->SetHatch(hatch);
      FillHatch(&record, hatch);
      hatch->UpdateRect();
    } else {
      auto* shape = new qeNetShape();
      shape->SetLayer(layer);
      FillAreaShape(record, *shape);
      shape->XUpdateBoundBox();
      fill->AddShape(shape);
      // The fill gets its own copy, so that it and its shape do not share one polygon.
      if (shape->GetOutline() != nullptr) fill->SetOutline(shape->GetOutline()->Clone());
    }
    fill->XUpdateBoundBox();
    pBoard->AddChild(fill);
  }
  return true;
}

// Puts a copy of each outline shape on the board and, unless a keepin is already there, derives
// keepins from closed outlines at once and from open ones after joining them.
bool qePcbParserBRD::PolygonizeBoardOutline() {
  std::vector<qePcbShape*> outlines;
  bool hasKeepin = false;
  // This refers to the board's live list, so shapes are collected first and children added after
  // the loop.
  const qeContainerVector<qeCadPcb*>& children = pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
    const int32_t cls = child->GetLayer() & ~0xFFF;
    if (cls == kOutlineLayer) outlines.push_back(static_cast<qePcbShape*>(child));
    if (cls == kKeepinLayer) hasKeepin = true;
  }
  qePolygonizer polygonizer;
  // The pieces are copies: joining may turn a piece round, and the board's
  // own shapes stay as drawn.
  std::vector<qePolygon*> pieces;
  double width = 0;
  for (qePcbShape* shape : outlines) {
    qePcbShape* copy = shape->Clone();
    // Drops the number bits: a shape on 0x10001002 has its copy on 0x10001000.
    copy->SetLayer(kOutlineLayer);
    pBoard->AddChild(copy);
    // Joined chains have no width of their own, so they take that of the last outline shape.
    width = shape->width;
    const qePolygon* outline = shape->GetOutline();
    if (outline == nullptr) continue;
    // With a keepin present closed outlines go to the pieces too, but those are then just freed at
    // the end.
    if ((outline->IsCircle() || IsClosedOutline(*outline)) && !hasKeepin) {
      pBoard->AddChild(KeepinShape(outline->Clone(), shape->width));
    } else {
      pieces.push_back(outline->Clone());
      polygonizer.m_lstPieces.AddTail(pieces.back());
    }
  }
  if (!hasKeepin) {
    // A tenth of a millimetre in the board's unit, about 3.94 on a board in mils.
    const double tolerance = qeGetUnitFactor(QE_UNIT_MM, pBoard->GetUnit()) * 0.1;
    qeContainerLinear<qePolygon*> chains;
    polygonizer.Polygonize(tolerance, &chains);
    for (auto it = chains.GetIterator(); it.GetNode() != nullptr; it++) {
      // Each chain either passes to a keepin shape or is deleted, so none is left over.
      qePolygon* chain = it.GetNode()->value;
      if (chain == nullptr) continue;
      if (MakesKeepin(*chain))
        pBoard->AddChild(KeepinShape(chain, width));
      else
        delete chain;
    }
  }
  // The polygonizer holds these same pointers, so they can be freed only once the joining is done.
  for (qePolygon* piece : pieces) delete piece;
  return true;
}

}  // namespace qeLibrary
