/*
 * Decides whether one of the filter's pick points lies on a board object. HitObject reads the type
 * code and hands the object to the matching test. HitDesignNet works from a net to the board's
 * children carrying the same name, and comes back through HitObject for segments and fills. The
 * tests share the pick points and view scale of the base filter, and the pin and via tests also
 * read the layer map, so these must be set before picking. The tests leave the filter unchanged;
 * flattened outlines go into the caller's scratch vector, or into a local one when null is passed.
 */
#include "model/qePcbFilter.h"

#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "model/qeCadPart.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "geometry/qeGfxThickArc.h"
#include "geometry/qePolygon.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"

namespace qeLibrary {

namespace {

// Null counts as visible, so a pin, segment or fill without a net is judged by its own flag alone.
bool IsHidden(const qeObjCad* object) {
  return object != nullptr && (object->GetFlags() & qeObjCad::FLAG_HIDDEN) != 0;
}

// An absent name equals only an absent name.
bool SameNetName(const qeString& a, const qeString& b) {
  // Two empty names match, so a design net without a name can be hit through an unnamed pin, via
  // or segment of the board.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.IsEqual(b, true);
}

}  // namespace

// With the layer map empty, HitPin and HitVia find nothing until SetLayerFlag enables a layer
// again. The review is not owned, so its pointer is dropped without a delete.
void qePcbFilter::Clear() {
  qeCadFilter::Clear();
  review = nullptr;
  layers.RemoveAll();
}

// The type code alone justifies the static casts below, so a new case must name the class that
// really carries that code. The board shape goes through dynamic_cast instead and may arrive as
// null, which HitBoardShape answers with false. The board matters for design nets alone and may be
// null for other types.
bool qePcbFilter::HitObject(const qeObjCad* object, const qeLibComp* board, Scratch* scratch) const {
  if (object == nullptr) return false;
  switch (object->GetTypeCode()) {
    case QE_TYPE_CADNET:
      return HitDesignNet(static_cast<const qeCadNet*>(object), board, scratch);
    case QE_TYPE_PCBDIM:
      return HitDimension(static_cast<const qePcbDim*>(object));
    case QE_TYPE_PCBSHAPE:
      return HitBoardShape(dynamic_cast<const qePcbShape*>(object));
    case QE_TYPE_PCBLABEL:
      return HitLabel(static_cast<const qePcbLabel*>(object));
    case QE_TYPE_INSTPIN:
      return HitPin(static_cast<const qeInstVia*>(object), scratch);
    case QE_TYPE_INSTVIA:
      return HitVia(static_cast<const qeInstVia*>(object));
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGWIRE:
      return HitSegment(static_cast<const qeNetSeg*>(object));
    case QE_TYPE_NETSEGGUIDE:
      return HitGuide(static_cast<const qeNetSegGuide*>(object));
    case QE_TYPE_NETSEGARC:
      return HitArc(static_cast<const qeNetSegArc*>(object), scratch);
    case QE_TYPE_NETFILL:
      return HitFill(static_cast<const qeNetFill*>(object), scratch);
    case QE_TYPE_GBRSHAPE:
      return HitGerberShape(static_cast<const qeGbrShape*>(object));
    case QE_TYPE_GBRPOLYGON:
      return HitGerberPolygon(static_cast<const qeGbrPolygon*>(object));
    case QE_TYPE_GBRLINE:
      return HitGerberLine(static_cast<const qeGbrLine*>(object));
    default:
      return false;
  }
}

// Walks the board's direct children and stops at the first hit. The name is compared before the
// geometry, so objects of other nets cost no outline work. Hidden objects are left to the
// individual tests.
bool qePcbFilter::HitDesignNet(const qeCadNet* net, const qeLibComp* board, Scratch* scratch) const {
  if (net == nullptr || board == nullptr) return false;
  const qeString name = net->GetNetName();
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      // The pins of a placed component are not children of the board themselves, so they are
      // reached through the component.
      case QE_TYPE_INSTCOMP: {
        const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
        for (int32_t p = 0; p < pins.GetCount(); ++p) {
          const qeInstPin* pin = pins.GetAt(p);
          if (pin != nullptr && SameNetName(pin->GetNetName(), name) && HitPin(pin, scratch))
            return true;
        }
        break;
      }
      case QE_TYPE_INSTPIN:
      case QE_TYPE_INSTVIA: {
        const auto* via = static_cast<const qeInstVia*>(child);
        if (!SameNetName(via->GetNetName(), name)) break;
        // Pins and vias share a class here but not a test: a pin is tested against its real pad
        // shapes, a via against a circle.
        if (child->GetTypeCode() == QE_TYPE_INSTPIN ? HitPin(via, scratch) : HitVia(via)) return true;
        break;
      }
      case QE_TYPE_NETFILL:
      case QE_TYPE_NETSEG:
      case QE_TYPE_NETSEGWIRE:
      case QE_TYPE_NETSEGGUIDE:
      case QE_TYPE_NETSEGARC: {
        // Gives access to the net name whatever the concrete type is. The HitObject call below
        // cannot recurse further, because none of these type codes leads back to HitDesignNet.
        const auto* netObject = dynamic_cast<const qePcbNet*>(child);
        if (netObject != nullptr && SameNetName(netObject->GetNetName(), name) &&
            HitObject(child, board, scratch))
          return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

bool qePcbFilter::HitDimension(const qePcbDim* dimension) const {
  if (dimension == nullptr || IsHidden(dimension)) return false;
  // The minimum hit width is requested at any scale other than exactly 1.
  const double scale = GetViewScale();
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (dimension->HitTestPoint(points.GetAt(i), scale, scale != 1.0)) return true;
  return false;
}

bool qePcbFilter::HitBoardShape(const qePcbShape* shape) const {
  if (shape == nullptr) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (shape->HitTestPoint(points.GetAt(i), GetViewScale())) return true;
  return false;
}

bool qePcbFilter::HitLabel(const qePcbLabel* label) const {
  if (label == nullptr) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (label->HitTestPoint(points.GetAt(i))) return true;
  return false;
}

// The pick point stays in board coordinates and the pad outlines are brought to it: each shape is
// flattened, moved by the placement transform and then tested. The pin's box is checked first
// because that work is repeated for each point and enabled layer.
bool qePcbFilter::HitPin(const qeInstVia* pin, Scratch* scratch) const {
  if (pin == nullptr) return false;
  const bool hidden = IsHidden(pin) || IsHidden(pin->GetDesignNet());
  const qeCadPcb* board = pin->GetBoard();
  const qeMgrLayer* layerManager = board != nullptr ? board->GetLayerManager() : nullptr;
  Scratch local;
  Scratch& flat = scratch != nullptr ? *scratch : local;
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    const qePoint& p = points.GetAt(i);
    if (!qeIsPointInRect(p, pin->GetBoundBox())) continue;
    for (auto it = layers.GetIterator(); it.GetNode() != nullptr; it++) {
      const int32_t layer = it.GetKey();
      if (!it.GetNode()->value) continue;
      // A conductor layer is one the board's manager knows and whose id has the top four bits
      // clear. Other layers skip the span check below, as do all layers when the pin has no board.
      const bool conductor = layerManager != nullptr &&
                             layerManager->FindLayer(static_cast<uint32_t>(layer)) != nullptr &&
                             (static_cast<uint32_t>(layer) & 0xF0000000u) == 0;
      if (conductor && !pin->IsOnLayer(layer)) continue;
      const qeInstPad* pad = pin->GetPad(layer);
      if (pad == nullptr || pad->GetLibItem() == nullptr ||
          pad->GetLibItem()->GetTypeCode() != QE_TYPE_LIBPAD)
        continue;
      const auto* libPad = static_cast<const qeLibPad*>(pad->GetLibItem());
      if (libPad->GetShapes().GetCount() == 0) continue;
      qeTransform t;
      // Both calls work on the same transform, pin first and then pad, so it carries the pad's
      // placement within the pin as well as the pin's on the board. A failure of either skips the
      // layer.
      if (!pin->BuildPlacementTransform(t) || !pad->BuildPlacementTransform(t)) continue;
      bool hit = false;
      for (int32_t s = 0; s < libPad->GetShapes().GetCount() && !hit; ++s) {
        const qeGfxShape* shape = libPad->GetShapes().GetAt(s);
        if (shape == nullptr || shape->GetOutline() == nullptr) continue;
        int32_t count = 0;
        // The vector is reused from shape to shape, so count, not the vector's own size, tells how
        // many points belong to this outline.
        shape->GetOutline()->FlattenArcs(20, &flat, count);
        for (int32_t k = 0; k < count; ++k) t.TransformPoint(flat.GetAt(k));
        // Two points enclose no area, so the shape is taken as a stroke with round ends: with
        // width 10, a pick up to 5 from the segment hits.
        if (count == 2)
          hit = qeDistanceToSegment(p.x, p.y, flat.GetAt(0), flat.GetAt(1), true) <= shape->width / 2;
        else
          hit = qeIsPointInPointList(p, flat, 0, count);
      }
      if (hit && !hidden) return true;
    }
  }
  return false;
}

bool qePcbFilter::HitVia(const qeInstVia* via) const {
  if (via == nullptr) return false;
  const bool hidden = IsHidden(via) || IsHidden(via->GetDesignNet());
  const qePoint origin = via->GetOrigin();
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    const qePoint& p = points.GetAt(i);
    for (auto it = layers.GetIterator(); it.GetNode() != nullptr; it++) {
      const int32_t layer = it.GetKey();
      if (!it.GetNode()->value || !via->IsOnLayer(layer)) continue;
      const qeInstPad* pad = via->GetPad(layer);
      if (pad == nullptr) continue;
      const double r = pad->GetWidth() / 2;
      // A cheap box test ahead of the exact distance. With r = 10, an offset of (8, 8) passes here
      // but fails below, its distance being about 11.3.
      if (std::fabs(p.x - origin.x) > r || std::fabs(p.y - origin.y) > r) continue;
      if (std::hypot(p.x - origin.x, p.y - origin.y) > r) continue;
      // A hidden via is never hit; the next layer cannot change that.
      if (!hidden) return true;
    }
  }
  return false;
}

// The box check comes before the segment's own test, so the minimum pick width of a thin segment
// does not reach beyond its box.
bool qePcbFilter::HitSegment(const qeNetSeg* segment) const {
  if (segment == nullptr || IsHidden(segment) || IsHidden(segment->GetNet())) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    const qePoint& p = points.GetAt(i);
    if (!qeIsPointInRect(p, segment->GetBoundBox())) continue;
    if (segment->HitTestPoint(segment->width, GetViewScale(), p, true)) return true;
  }
  return false;
}

bool qePcbFilter::HitGuide(const qeNetSegGuide* guide) const {
  if (guide == nullptr || IsHidden(guide) || IsHidden(guide->GetNet())) return false;
  const double scale = GetViewScale();
  qeRect box = guide->GetBoundBox();
  // The box grows by the view scale on both axes, so a pick slightly beside the guide still
  // reaches HitTest: at scale 4, a box from x 0 to 100 accepts -4 to 104.
  box.Inflate(scale, scale, 0);
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    double distance = 0;
    if (qeIsPointInRect(points.GetAt(i), box) && guide->HitTest(points.GetAt(i), scale, distance))
      return true;
  }
  return false;
}

bool qePcbFilter::HitArc(const qeNetSegArc* arc, Scratch* scratch) const {
  if (arc == nullptr || IsHidden(arc) || IsHidden(arc->GetNet())) return false;
  Scratch local;
  Scratch& points2 = scratch != nullptr ? *scratch : local;
  const double half = arc->width / 2;
  qeArcCut cut;
  cut.perCircle = 20;
  // Negative means not built yet. The outline depends on the arc and not on the pick point, so it
  // is built once, for the first point inside the box, and kept for the rest.
  int32_t count = -1;
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    const qePoint& p = points.GetAt(i);
    if (!qeIsPointInRect(p, arc->GetBoundBox())) continue;
    if (count < 0) count = qeBuildThickArc(arc->start, arc->GetCenter(), arc->end, half, cut, points2);
    // Too few points for an area; the arc is then treated as the straight stroke from start to
    // end.
    if (count <= 2) {
      if (qeDistanceToSegment(p.x, p.y, arc->start, arc->end, true) <= half) return true;
    } else if (qeIsPointInPointList(p, points2, 0, count)) {
      return true;
    }
  }
  return false;
}

bool qePcbFilter::HitFill(const qeNetFill* fill, Scratch* scratch) const {
  if (fill == nullptr || IsHidden(fill) || IsHidden(fill->GetNet())) return false;
  if (fill->GetOutline() == nullptr) return false;
  Scratch local;
  Scratch& flat = scratch != nullptr ? *scratch : local;
  int32_t count = 0;
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    const qePoint& p = points.GetAt(i);
    // In this mode the shapes and their voids play no part, so a pick inside a void still hits the
    // fill.
    if (fillOutline) {
      fill->GetOutline()->FlattenArcs(20, &flat, count);
      if (qeIsPointInPointList(p, flat, 0, count)) return true;
      continue;
    }
    for (int32_t s = 0; s < fill->GetShapes().GetCount(); ++s) {
      const qeNetShape* shape = fill->GetShapes().GetAt(s);
      if (shape == nullptr || shape->GetOutline() == nullptr) continue;
      // Outlines and voids are drawn with a stroke of this width, which covers half of it on
      // either side of the edge. With width 10, a pick 3 outside the outline hits, and one 3
      // inside a void's edge is not yet in the void.
      const double half = shape->width / 2;
      bool inVoid = false;
      for (int32_t v = 0; v < shape->GetVoids().GetCount() && !inVoid; ++v) {
        const qePolygon* hole = shape->GetVoids().GetAt(v);
        if (hole == nullptr || !qeIsPointInRect(p, hole->GetBounds())) continue;
        hole->FlattenArcs(20, &flat, count);
        inVoid = qeIsPointInPointList(p, flat, -half, count);
      }
      // Rules out this shape alone; a later shape lying inside the void can still be hit.
      if (inVoid) continue;
      if (!qeIsPointInRect(p, shape->GetOutline()->GetBounds())) continue;
      // Flattened after the void loop because both use the same vector; done earlier, the outline
      // would be overwritten by a void.
      shape->GetOutline()->FlattenArcs(20, &flat, count);
      if (qeIsPointInPointList(p, flat, half, count)) return true;
    }
  }
  return false;
}

// Gerber objects are checked for their own hidden flag, with no net involved; the geometry is left
// to the object's own test at the current view scale.
bool qePcbFilter::HitGerberShape(const qeGbrShape* flash) const {
  if (flash == nullptr || IsHidden(flash)) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (flash->HitTestPoint(points.GetAt(i), GetViewScale())) return true;
  return false;
}

bool qePcbFilter::HitGerberPolygon(const qeGbrPolygon* region) const {
  if (region == nullptr || IsHidden(region)) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (region->HitTestPoint(points.GetAt(i), GetViewScale())) return true;
  return false;
}

bool qePcbFilter::HitGerberLine(const qeGbrLine* draw) const {
  if (draw == nullptr || IsHidden(draw)) return false;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (draw->HitTestPoint(points.GetAt(i), GetViewScale())) return true;
  return false;
}

}  // namespace qeLibrary
