// Extents per layer of library components and placed components: what a
// printed layer covers.
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qePcbGraphicLabel.h"

namespace qeLibrary {

namespace {

// An item already covered by the extent gathered so far cannot enlarge it, so the callers pass
// over it without setting their found flag. False from the extent methods below can therefore also
// mean that the incoming rect covered everything; pass an empty rect to ask whether a layer has
// content.
bool IsSkipped(const qeRect& box, const qeRect& rect) { return box.IsInside(rect); }

bool HasArea(const qeRect& box) { return box.GetWidth() != 0 && box.GetHeight() != 0; }

// The box of a polygon taken through the inner transform, then the outer.
qeRect PolygonBox(const qePolygon& outline, const qeTransform& inner, const qeTransform& outer) {
  // GetTransformedPolygon returns a new polygon, which is this function's to delete. Bounds are
  // taken once, after both transforms, because boxing in between would enlarge turned outlines: a
  // unit square turned by 45 degrees and back would come out with side 2 instead of 1.
  qePolygon* placed = inner.GetTransformedPolygon(&outline);
  outer.TransformPolygon(placed);
  const qeRect box = placed->GetBounds();
  delete placed;
  return box;
}

// The pad and hole of a via or pin's padstack on layer L, in the via's
// owner's coordinates. `padLayer` is the layer the pad is looked up for.
bool MergeStackExtent(const qeInstVia& via, const qeTransform& viaT, int32_t padLayer,
                      int32_t layer, qeRect& rect) {
  const qeLibStack* stack = via.GetLibStack();
  if (stack == nullptr) return false;
  bool found = false;
  const qeInstPad* pad = stack->GetPad(padLayer);
  const qeLibPad* libPad = pad != nullptr ? pad->GetLibPad() : nullptr;
  qeTransform padT;
  if (libPad != nullptr && pad->BuildPlacementTransform(padT)) {
    for (int32_t i = 0; i < libPad->GetShapes().GetCount(); ++i) {
      const qeGfxShape* shape = libPad->GetShapes().GetAt(i);
      if (shape == nullptr || shape->GetOutline() == nullptr) continue;
      const qeRect box = PolygonBox(*shape->GetOutline(), padT, viaT);
      // An outline that collapses to no width or no height is replaced by the whole via box, so
      // the pad still counts.
      rect.Merge(HasArea(box) ? box : via.GetBoundBox());
      found = true;
    }
  }
  const qeInstHole* hole = stack->GetHole();
  const qeLibHole* libHole = hole != nullptr ? hole->GetLibHole() : nullptr;
  const int32_t span = via.GetSpanIndex();
  // The hole counts on plain layers only: a bit above the low 12, as negative values have too,
  // ends here with just the pad's result. So does a span index outside the buildup list, which
  // keeps GetAt in range.
  if (libHole == nullptr || libHole->GetOutline() == nullptr || IsSkipped(hole->GetBoundBox(), rect) ||
      span < 0 || span >= stack->GetBuildups().GetCount() ||
      (static_cast<uint32_t>(layer) & ~0xFFFu) != 0)
    return found;
  const stBuildup entry = stack->GetBuildups().GetAt(span);
  const int32_t number = layer & 0xFFF;
  // A span between top and bottom takes in every layer number and may be stored either way round.
  // Other spans need first <= last: {2, 4} takes in layer 3 but not 5.
  const bool full = (entry.first == qeCadPcb::LAYER_TOP && entry.last == qeCadPcb::LAYER_BOTTOM) ||
                    (entry.first == qeCadPcb::LAYER_BOTTOM && entry.last == qeCadPcb::LAYER_TOP);
  qeTransform holeT;
  if ((full || (entry.first <= number && number <= entry.last)) &&
      hole->BuildPlacementTransform(holeT)) {
    rect.Merge(PolygonBox(*libHole->GetOutline(), holeT, viaT));
    found = true;
  }
  return found;
}

}  // namespace

bool qeInstComp::GetLayerExtent(int32_t layer, qeRect& rect) const {
  const qeLibComp* lib = GetLibComp();
  if (lib == nullptr) return false;
  bool found = false;
  qeTransform t;
  if (BuildPlacementTransform(t)) {
    // The library answers in its own coordinates, so it fills a fresh rect that is placed
    // afterwards; handing it rect would make IsSkipped compare boxes from two coordinate systems.
    // Label boxes below are merged as they are, without t.
    qeRect inner;
    if (lib->GetLayerExtent(layer, inner, t, IsMirrored())) {
      rect.Merge(t.GetTransformedRect(inner));
      found = true;
    }
  }
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    const qePcbGfx* label = m_labels.GetAt(i);
    if (label == nullptr || IsSkipped(label->GetBoundBox(), rect) || label->GetLayer() != layer ||
        !HasArea(label->GetBoundBox()))
      continue;
    rect.Merge(label->GetBoundBox());
    found = true;
  }
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) {
    const qeInstPin* pin = m_pins.GetAt(i);
    qeTransform pinT;
    if (pin == nullptr || IsSkipped(pin->GetBoundBox(), rect) || pin->GetLibStack() == nullptr ||
        !pin->BuildPlacementTransform(pinT))
      continue;
    // A mirrored pin looks up its pad on the swapped layer, while its hole is still tested against
    // the layer asked for, hence the two layer arguments.
    const int32_t padLayer = pin->IsMirrored() ? qeSwapOuterLayer(layer) : layer;
    if (MergeStackExtent(*pin, pinT, padLayer, layer, rect)) found = true;
  }
  // Dimensions match by the bits above the low 12 alone, so a request for layer 3 also takes one
  // on layer 5: both give class 0.
  const uint32_t layerClass = static_cast<uint32_t>(layer) & ~0xFFFu;
  for (int32_t i = 0; i < m_dimensions.GetCount(); ++i) {
    const qePcbGfx* dim = m_dimensions.GetAt(i);
    if (dim == nullptr || IsSkipped(dim->GetBoundBox(), rect) ||
        (static_cast<uint32_t>(dim->GetLayer()) & ~0xFFFu) != layerClass ||
        !HasArea(dim->GetBoundBox()))
      continue;
    if (rect.IsEmpty())
      rect = dim->GetBoundBox();
    else
      rect.Extend(dim->GetBoundBox());
    found = true;
  }
  return found;
}

bool qeLibComp::GetLayerExtent(int32_t layer, qeRect& rect, const qeTransform&,
                               bool mirrored) const {
  // The children keep their unmirrored layers, so the requested layer is swapped once here and
  // then holds for all cases below, nested components included.
  if (mirrored) layer = qeSwapOuterLayer(layer);
  bool found = false;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || IsSkipped(child->GetBoundBox(), rect)) continue;
    const uint32_t code = child->GetTypeCode();
    switch (code) {
      case QE_TYPE_PCBLABEL: {
        // Only the board's own texts; component texts come with components.
        const auto* label = dynamic_cast<const qePcbLabel*>(child);
        if (label != nullptr && label->GetLabelKind() == 1 && child->GetLayer() == layer &&
            HasArea(child->GetBoundBox())) {
          rect.Merge(child->GetBoundBox());
          found = true;
        }
        break;
      }
      case QE_TYPE_PCBDIM:
      case QE_TYPE_PCBSHAPE:
      case QE_TYPE_NETFILL:
      case QE_TYPE_NETTEAR:
      case QE_TYPE_NETTRACE:
      case QE_TYPE_PCBGERBER:
      case QE_TYPE_GBRSHAPE:
      case QE_TYPE_GBRPOLYGON:
      case QE_TYPE_GBRLINE:
        if (child->GetLayer() == layer && HasArea(child->GetBoundBox())) {
          rect.Merge(child->GetBoundBox());
          found = true;
        }
        break;
      case QE_TYPE_INSTCOMP: {
        const auto* comp = static_cast<const qeInstComp*>(child);
        // A nested component reports its extent already placed in this component's coordinates, so
        // its box is merged without a further transform.
        qeRect inner;
        if (comp->IsPlaced() && comp->GetLayerExtent(layer, inner)) {
          rect.Merge(inner);
          found = true;
        }
        break;
      }
      case QE_TYPE_INSTVIA: {
        const auto* via = static_cast<const qeInstVia*>(child);
        qeTransform viaT;
        if (via->BuildPlacementTransform(viaT) && MergeStackExtent(*via, viaT, layer, layer, rect))
          found = true;
        break;
      }
      // Holes placed directly in the component have no layer test: one with area counts on
      // whichever layer is asked for.
      case QE_TYPE_INSTHOLE:
        if (HasArea(child->GetBoundBox())) {
          rect.Merge(child->GetBoundBox());
          found = true;
        }
        break;
      default: break;
    }
  }
  return found;
}

}  // namespace qeLibrary
