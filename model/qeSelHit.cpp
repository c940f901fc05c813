/*
 * Decides which board objects a filter picks: its points, rectangles, name pattern and enabled
 * layers are tested against the candidates held by the selection manager. Each Pick function runs
 * up to three stages into one target list: points (at most one best object, and only without
 * rectangles), then rectangles, then a pass without geometry that goes by name, or by visibility
 * when there is no pattern. The Collect functions reuse the geometric tests but write net names
 * into the manager's set and pass over nets already in it. Polygon tests share one scratch buffer,
 * so a flattened outline has to be used up before the next one is flattened.
 */
#include "model/qeSelHit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxThickArc.h"
#include "geometry/qeUnits.h"
#include "model/qeCadFilter.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "geometry/qePolygon.h"
#include "model/qeNetTrace.h"
#include "model/qePcbFilter.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace selhit {

// Holes are tested before the outline, because a point in a hole is also inside the outline. Half
// the stroke width enters with a minus sign for a hole and a plus sign for the outline, so the two
// edges shift in opposite senses: a width of 0.2 gives -0.1 and 0.1.
bool FillShapeHitsPoint(const qeGfxShape& shape, const qePoint& pt,
                        qeContainerVector<qePoint>& scratch) {
  const double half = shape.width / 2;
  const auto& voids = shape.GetVoids();
  for (int32_t v = 0; v < voids.GetCount(); ++v) {
    const qePolygon* hole = voids.GetAt(v);
    // A point outside the hole's box cannot be in the hole, which spares the flattening.
    if (hole == nullptr || !qeIsPointInRect(pt, hole->GetBounds())) continue;
    // Flatten refills the shared buffer, so n belongs to this hole only and is passed along with
    // the buffer.
    const int32_t n = Flatten(*hole, scratch);
    if (qeIsPointInPointList(pt, scratch, -half, n)) return false;
  }
  if (shape.GetOutline() == nullptr) return false;
  const int32_t n = Flatten(*shape.GetOutline(), scratch);
  return qeIsPointInPointList(pt, scratch, half, n);
}

bool FillShapeTouchesRect(const qeGfxShape& shape, const qeRect& rect,
                          qeContainerVector<qePoint>& scratch) {
  if (shape.GetOutline() == nullptr) return false;
  // Growing the rectangle by half the stroke width stands in for widening the outline: with a
  // width of 0.2, a rectangle from 0 to 1 is tested as -0.1 to 1.1.
  const qeRect grown = Grown(rect, shape.width / 2);
  int32_t n = Flatten(*shape.GetOutline(), scratch);
  if (!qeIsRectTouchingPointList(grown, scratch, n)) return false;
  // A hole around the whole rectangle, its edges clear of it, means the
  // rectangle lies in the void.
  const auto& voids = shape.GetVoids();
  for (int32_t v = 0; v < voids.GetCount(); ++v) {
    const qePolygon* hole = voids.GetAt(v);
    // Only a hole that could surround the rectangle matters. One whose box is apart from it, or
    // lies inside it, cannot, and is skipped before it is flattened.
    if (hole == nullptr || !qeIsRectOverlapping(hole->GetBounds(), grown) ||
        qeIsRectInRect(hole->GetBounds(), grown))
      continue;
    // This overwrites the outline's points, so the outline test above must be finished by now.
    n = Flatten(*hole, scratch);
    if (qeIsPointListOutsideRect(scratch, n, grown)) return false;
  }
  return true;
}

}  // namespace selhit

using namespace selhit;

namespace {

// The pad radius in the units of the board that owns the via.
double PadRadius(const qeInstVia* via, const qeInstPad* pad, const qeLibComp* board) {
  double radius = pad->GetWidth() / 2;
  const qeLibStack* stack = via->GetLibStack();
  // Without a padstack or a board there are no two units to compare, and the pad's half width is
  // used as it stands.
  if (stack != nullptr && board != nullptr && stack->GetUnit() != board->GetUnit())
    radius *= qeGetUnitFactor(stack->GetUnit(), board->GetUnit());
  return radius;
}

// True when the circle and the rectangle share at least one point; touching counts. Take a
// rectangle from 0 to 10 and r = 1: a centre at (10.8, 5) is level with a side and hits, while
// (10.8, 10.8) passes the first check but lies 1.13 from the corner (10, 10) and misses.
bool PadCircleTouchesRect(const qePoint& c, double r, const qeRect& rect) {
  const double minX = rect.GetMinX(), maxX = rect.GetMaxX();
  const double minY = rect.GetMinY(), maxY = rect.GetMaxY();
  if (c.x < minX - r || c.x > maxX + r || c.y < minY - r || c.y > maxY + r) return false;
  const double cornerX = c.x < minX ? minX : (c.x > maxX ? maxX : c.x);
  const double cornerY = c.y < minY ? minY : (c.y > maxY ? maxY : c.y);
  // Only a centre outside in both x and y has a corner as its nearest point. For the others the
  // range check above is already exact.
  const bool beyondCorner = (c.x < minX || c.x > maxX) && (c.y < minY || c.y > maxY);
  return !beyondCorner || std::hypot(c.x - cornerX, c.y - cornerY) <= r;
}

bool ViaVisible(const qeInstVia* via) { return !IsHidden(via) && !IsHidden(via->GetDesignNet()); }

// The via whose pad covers one of the filter's points on the highest enabled
// layer it has (of two on one layer, the earlier candidate); only vias that
// `accept` takes count. Null when none does.
template <class ViaAt, class Accept>
qeInstVia* BestViaAtPoints(const qePcbFilter& filter, int32_t count, ViaAt via,
                           const qeLibComp* board, Accept accept) {
  qeInstVia* best = nullptr;
  int32_t bestLayer = kNoBestLayer;
  for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
    const qePoint pt = filter.points.GetAt(p);
    for (int32_t i = 0; i < count; ++i) {
      qeInstVia* v = via(i);
      if (v == nullptr) continue;
      const qePoint o = v->GetOrigin();
      // The walk over the layers relies on the filter handing them out in ascending order, as the
      // break below gives up on the rest of the via's layers.
      for (auto it = filter.layers.GetIterator(); it.GetNode() != nullptr; it++) {
        const int32_t layer = it.GetKey();
        if (!it.GetNode()->value || !v->IsOnLayer(layer)) continue;
        // Lower numbers win. With a best hit on layer 3, a via on layers 1 and 5 is still tested
        // on 1 but dropped at 5. Equal layers are dropped too, which keeps the earlier candidate.
        if (best != nullptr && layer >= bestLayer) break;
        const qeInstPad* pad = v->GetPad(layer);
        if (pad == nullptr) continue;
        const double r = PadRadius(v, pad, board);
        // A cheap check against the square around the pad, so that hypot runs only for points near
        // it.
        if (std::fabs(pt.x - o.x) > r || std::fabs(pt.y - o.y) > r) continue;
        if (std::hypot(pt.x - o.x, pt.y - o.y) > r) continue;
        // Asked last, so the name matching a caller puts here runs only for vias that really lie
        // under the point.
        if (accept(v)) {
          best = v;
          bestLayer = layer;
          break;
        }
      }
    }
  }
  return best;
}

// The radii of the pads a via has on the enabled layers it spans, in the
// filter's order. They depend only on the via's padstack, span entry and
// side and on the board it lies on, so a pick works them out once for each
// such group instead of walking the layers (each a lookup of the board and
// of the padstack's span) for every via.
class ViaPadRadii {
 public:
  ViaPadRadii(const qePcbFilter& filter, const qeLibComp* board) : m_filter(filter), m_board(board) {}

  // Returns the radii for the via's group and works them out on first use. The reference stays
  // valid while the table grows, because std::map does not move its entries on insertion; m_last
  // relies on the same rule.
  const std::vector<double>& Of(const qeInstVia* v) {
    const Key key{v->GetOwner(), v->GetLibItem(), v->GetSpanIndex(), v->GetEffectiveSpanIndex(),
                  v->IsMirrored()};
    // Neighbouring candidates often share a padstack, and this shortcut then saves the map lookup.
    // m_lastKey means nothing until m_last is set.
    if (m_last != nullptr && m_lastKey == key) return *m_last;
    auto found = m_table.find(key);
    if (found == m_table.end()) found = m_table.emplace(key, XWorkOut(v)).first;
    m_lastKey = key;
    m_last = &found->second;
    return *m_last;
  }

 private:
  using Key = std::tuple<const qeObject*, const qePcbLib*, int32_t, int32_t, bool>;

  // An empty result is stored as well: it marks a group without a pad on an enabled layer, which
  // no rectangle can hit.
  std::vector<double> XWorkOut(const qeInstVia* v) const {
    std::vector<double> radii;
    for (auto it = m_filter.layers.GetIterator(); it.GetNode() != nullptr; it++) {
      const int32_t layer = it.GetKey();
      if (!it.GetNode()->value || !v->IsOnLayer(layer)) continue;
      const qeInstPad* pad = v->GetPad(layer);
      if (pad != nullptr) radii.push_back(PadRadius(v, pad, m_board));
    }
    return radii;
  }

  // Held by reference, so the filter must outlive this object, and its layer flags must not change
  // meanwhile, or the stored radii would no longer fit them.
  const qePcbFilter& m_filter;
  const qeLibComp* m_board;
  std::map<Key, std::vector<double>> m_table;
  Key m_lastKey;
  const std::vector<double>* m_last = nullptr;
};

// Whether the via lies inside the rectangle or one of its pads on an
// enabled layer touches it.
bool ViaTouchesRect(const qeInstVia* v, ViaPadRadii& pads, const qeRect& rect) {
  // The box test sits inside the loop on purpose: a via without a pad on an enabled layer has no
  // radii and does not count, even when it lies wholly within the rectangle.
  for (double radius : pads.Of(v))
    if (qeIsRectInRect(v->GetBoundBox(), rect) || PadCircleTouchesRect(v->GetOrigin(), radius, rect))
      return true;
  return false;
}

// The rectangle stage's test of one via.
bool ViaInRect(const qeInstVia* v, const qePcbFilter& filter, ViaPadRadii& pads, const qeRect& rect) {
  return ViaVisible(v) && qeSelHit::MatchName(filter, v) && ViaTouchesRect(v, pads, rect);
}

bool IsSegmentChild(const qeCadPcb* child) {
  const uint32_t code = child->GetTypeCode();
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

bool IsArc(const qeNetSeg* seg) { return seg->GetTypeCode() == QE_TYPE_NETSEGARC; }

// Straight segments, wires and arcs on enabled layers (a wire's end layer
// too); guides are not tested here.
bool SegmentEligible(const qeNetSeg* seg, const qePcbFilter& filter) {
  // Looks only at the segment itself; whether the net is hidden is settled once per trace in
  // TraceCandidate. A wire from layer 1 to layer 4 is refused when just one of the two is enabled.
  if (!IsSegmentChild(seg) || IsHidden(seg)) return false;
  if (!filter.GetLayerFlag(seg->GetLayer())) return false;
  if (seg->GetTypeCode() == QE_TYPE_NETSEGWIRE &&
      !filter.GetLayerFlag(static_cast<const qeNetSegWire*>(seg)->GetEndLayer()))
    return false;
  return true;
}

// Name stages look at traces of hidden nets too.
const qeNetTrace* TraceCandidate(const qeCadPcb* candidate, bool withHidden = false) {
  if (candidate == nullptr || candidate->GetTypeCode() != QE_TYPE_NETTRACE) return nullptr;
  const auto* trace = static_cast<const qeNetTrace*>(candidate);
  return !withHidden && IsHidden(trace->GetNet()) ? nullptr : trace;
}

// The lines of a routed object's type, box and net link (the link lies
// just before the net name; a hint only).
void FetchNetLink(const qePcbNet* object) {
  FetchHead(object);
  // The address is only handed on as a hint, so a change in the member order would cost speed and
  // not change a result.
  Fetch(reinterpret_cast<const char*>(&object->GetNetName()) - sizeof(void*) * 2);
}

// The stages of a walk over traces (see Candidates::Walk): the line of its
// list of segments (without segments nothing else is read); the list, the
// net link and the box; the segments.
void FetchTrace(const qeCadPcb* c) { Fetch(&static_cast<const qeNetTrace*>(c)->GetSegments()); }
void FetchTraceSegmentList(const qeCadPcb* c) {
  const auto* trace = static_cast<const qeNetTrace*>(c);
  const auto& segs = trace->GetSegments();
  // Besides saving work, this keeps GetAt(0) from being called on an empty list.
  if (segs.GetCount() == 0) return;
  Fetch(&segs.GetAt(0));
  FetchNetLink(trace);
}
void FetchTraceSegments(const qeCadPcb* c) {
  const auto& segs = static_cast<const qeNetTrace*>(c)->GetSegments();
  // Reads the segment pointers themselves, which is why this stage comes after the one that
  // fetches the list.
  for (int32_t s = 0; s < segs.GetCount(); ++s)
    if (segs.GetAt(s) != nullptr) FetchNetLink(segs.GetAt(s));
}

void FetchViaCandidate(const qeCadPcb* c) { FetchVia(static_cast<const qeInstVia*>(c)); }

// The segment's box grown to the pick width, so that the box check does not
// cut the 20-pixel minimum of a thin segment down to its drawn width.
qeRect PickBox(const qeNetSeg& seg, double scale) {
  // Ten pixels to each side in board units, or 0.005 when there is no usable scale. At scale 1000
  // the pick distance is 0.01: a segment of width 0.004 has its box grown by 0.008, while one of
  // width 0.03 already reaches 0.015 from its centre line and is not grown.
  const double pick = scale > 0 ? 10.0 / scale : 0.005;
  const double grow = pick > seg.width / 2 ? pick - seg.width / 2 : 0;
  qeRect box = seg.GetBoundBox();
  return qeRect(box.GetMinX() - grow, box.GetMinY() - grow, box.GetMaxX() + grow, box.GetMaxY() + grow);
}

// The object's own names, in the order they are tried.
bool MatchOwnNames(const qeCadFilter& filter, const qeObjCad& object) {
  // The type code chooses the cast, so each case must name a class that objects with that code
  // really have. The pin case is the exception and checks with dynamic_cast.
  switch (object.GetTypeCode()) {
    case QE_TYPE_CADNET:
      return filter.MatchText(static_cast<const qeCadNet&>(object).GetNetName());
    case QE_TYPE_INSTVIA:
      return filter.MatchText(static_cast<const qeInstVia&>(object).GetNetName());
    case QE_TYPE_INSTPIN: {
      // A via object can carry the pin code; it has only its net name.
      const auto* pin = dynamic_cast<const qeInstPin*>(&object);
      if (pin == nullptr) return filter.MatchText(static_cast<const qeInstVia&>(object).GetNetName());
      return filter.MatchText(pin->GetNetName()) || filter.MatchText(pin->GetPinNumber()) ||
             filter.MatchText(pin->GetQualifiedName()) || filter.MatchText(pin->GetAlternateName());
    }
    case QE_TYPE_INSTCOMP: {
      const auto& comp = static_cast<const qeInstComp&>(object);
      return filter.MatchText(comp.GetRefDes()) || filter.MatchText(comp.GetPartName()) ||
             filter.MatchText(comp.GetGeometryName()) || filter.MatchText(comp.GetValue());
    }
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_NETSEGARC:
    case QE_TYPE_NETSEGGUIDE:
      return filter.MatchText(static_cast<const qeNetSeg&>(object).GetNetName());
    case QE_TYPE_NETFILL: {
      const auto& fill = static_cast<const qeNetFill&>(object);
      // A fill without a net does not match by its own names, whatever the pattern is; its
      // attributes can still match in MatchName.
      return fill.GetNet() != nullptr && filter.MatchText(fill.GetNetName());
    }
    // Other types have no names here, and MatchName goes on to the attributes the filter lists for
    // them.
    default:
      return false;
  }
}

}  // namespace

// An empty pattern matches everything, a null object included, so a true result does not prove
// that the object exists. The pick loops therefore check for null first.
bool qeSelHit::MatchName(const qeCadFilter& filter, const qeObjCad* object) {
  if (PatternEmpty(filter)) return true;
  if (object == nullptr) return false;
  if (MatchOwnNames(filter, *object)) return true;
  // Then the attributes the filter names for the type: the attribute value,
  // or the property of that name when the attribute is empty.
  for (auto it = filter.GetTypeNameIterator(object->GetTypeCode()); it.GetNode() != nullptr; it++) {
    const qeString& name = it.GetNode()->value;
    qeString value = object->GetAttribute(name);
    if (value.IsEmpty()) value = object->GetAttributeValue(name);
    if (!value.IsEmpty() && filter.MatchText(value)) return true;
  }
  return false;
}

// Tells whether the line comes within the given distance of the rectangle. When the two do not
// cross, the shortest gap starts at a corner of the rectangle or at an end of the line, so testing
// those is enough. With a rectangle from 0 to 10, a line from (12, 2) to (15, 8) and distance 2,
// no corner is near enough, but the start lies exactly 2 from the right side and hits.
bool qeSelHit::StrokeTouchesRect(const qeRect& rect, const qeLine& line, double distance) {
  if (qeLineIntersectsRect(line, rect)) return true;
  const double xs[2] = {rect.GetMinX(), rect.GetMaxX()};
  const double ys[2] = {rect.GetMinY(), rect.GetMaxY()};
  for (double x : xs)
    for (double y : ys)
      if (line.GetDistanceToPoint(x, y, true) <= distance) return true;
  const qeLine sides[4] = {qeLine(xs[0], ys[0], xs[1], ys[0]), qeLine(xs[1], ys[0], xs[1], ys[1]),
                           qeLine(xs[1], ys[1], xs[0], ys[1]), qeLine(xs[0], ys[1], xs[0], ys[0])};
  for (const qeLine& side : sides)
    if (side.GetDistanceToPoint(line.start.x, line.start.y, true) <= distance ||
        side.GetDistanceToPoint(line.end.x, line.end.y, true) <= distance)
      return true;
  return false;
}

// Returns the address of the target list it was given, after appending to it. The list is not
// cleared first, and what it already holds counts in the check before the name stage.
qeSelHit::ObjectList* qeSelHit::PickVias(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                         ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const qeLibComp* board = mgr.GetBoard();
  auto via = [&](int32_t i) { return static_cast<qeInstVia*>(candidates.Of(i, QE_TYPE_INSTVIA)); };

  // As soon as the filter has a rectangle, its points are ignored.
  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    qeInstVia* best = BestViaAtPoints(filter, count, via, board, [&](qeInstVia* v) {
      return MatchName(filter, v) && ViaVisible(v);
    });
    if (best != nullptr) target.AddTail(best);
  }

  // Made once for all rectangles, so radii worked out for the first serve the later ones too.
  ViaPadRadii pads(filter, board);
  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    candidates.Walk(
        QE_TYPE_INSTVIA, QE_TYPE_INSTVIA,
        [&](qeCadPcb* c) {
          if (ViaInRect(static_cast<qeInstVia*>(c), filter, pads, rect)) add(c);
        },
        FetchViaCandidate);
  }

  // With a pattern, names alone decide when there is no geometry or when the geometry left the
  // target empty. This pass checks neither layers nor visibility, so a search by name also finds
  // hidden vias.
  if (!PatternEmpty(filter)) {
    if (!HasGeometry(filter) || target.GetCount() == 0)
      for (int32_t i = 0; i < count; ++i)
        if (qeInstVia* v = via(i); v != nullptr && MatchName(filter, v)) target.AddTail(v);
  } else if (!HasGeometry(filter)) {
    // Neither pattern nor geometry: takes the visible vias that lie on an enabled layer. The break
    // below keeps a via on several enabled layers from being appended once for each.
    for (int32_t i = 0; i < count; ++i) {
      qeInstVia* v = via(i);
      if (v == nullptr || !ViaVisible(v)) continue;
      for (auto it = filter.layers.GetIterator(); it.GetNode() != nullptr; it++)
        if (it.GetNode()->value && v->IsOnLayer(it.GetKey())) {
          target.AddTail(v);
          break;
        }
    }
  }
  return &target;
}

// Holds what the tests of one rectangle share. The radii live here so that they carry over from
// one Test call to the next; the filter is only referenced and must outlive the stage.
struct ViaRectStage::State {
  State(const qePcbFilter& f, const qeLibComp* board, const qeRect& r) : filter(f), pads(f, board), rect(r) {}
  const qePcbFilter& filter;
  ViaPadRadii pads;
  qeRect rect;
};

// Uses just the first rectangle of the filter. Without one the state stays null and Test does
// nothing.
ViaRectStage::ViaRectStage(qeMgrObjCad& mgr, const qePcbFilter& filter, ListAppender& claim,
                           std::vector<qeObjCad*>& hits)
    : m_claim(claim), m_hits(hits) {
  if (filter.rects.GetCount() > 0)
    m_state = std::make_unique<State>(filter, mgr.GetBoard(), Normalized(filter.rects.GetAt(0)));
}

// Defaulted here rather than in the header because the unique_ptr can delete State only where that
// type is complete.
ViaRectStage::~ViaRectStage() = default;

// The claim is asked last, so a via that misses the rectangle does not use one up. A hit whose
// claim is refused is not recorded.
void ViaRectStage::Test(qeCadPcb* via) {
  if (m_state != nullptr && ViaInRect(static_cast<qeInstVia*>(via), m_state->filter, m_state->pads, m_state->rect) &&
      m_claim.Claim(via))
    m_hits.push_back(via);
}

// Picks single segments, not traces; guides are left out of each stage. In the point stage the
// lowest layer number wins, and on equal layers the earlier trace.
qeSelHit::ObjectList* qeSelHit::PickSegments(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                             ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const double scale = filter.GetViewScale();
  auto traceAt = [&](int32_t i, bool withHidden = false) {
    return TraceCandidate(candidates.Of(i, QE_TYPE_NETTRACE), withHidden);
  };

  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    qeNetSeg* best = nullptr;
    int32_t bestLayer = kNoBestLayer;
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        const qeNetTrace* trace = traceAt(i);
        if (trace == nullptr) continue;
        const auto& segs = trace->GetSegments();
        // The order of the segments matters: the break below ends the trace at its first hit, even
        // if a later segment of it lies under the point on a lower layer.
        for (int32_t s = 0; s < segs.GetCount(); ++s) {
          qeNetSeg* seg = segs.GetAt(s);
          if (seg == nullptr || !SegmentEligible(seg, filter) || !MatchName(filter, seg)) continue;
          if (IsArc(seg)) {
            // Arcs are tested at their drawn width.
            if (!qeIsPointInRect(pt, seg->GetBoundBox()) || !ArcHitsPoint(mgr, *seg, pt)) continue;
          } else if (!qeIsPointInRect(pt, PickBox(*seg, scale)) ||
                     !seg->HitTestPoint(seg->width, scale, pt, true)) {
            continue;
          }
          // Only the first hit child of a trace counts.
          if (best == nullptr || seg->GetLayer() < bestLayer) {
            best = seg;
            bestLayer = seg->GetLayer();
          }
          break;
        }
      }
    }
    if (best != nullptr) target.AddTail(best);
  }

  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    candidates.Walk(
        QE_TYPE_NETTRACE, QE_TYPE_NETTRACE,
        [&](qeCadPcb* c) {
          // A trace drawn as a path has no segments: its net and box are
          // not read for nothing.
          const auto& segs = static_cast<const qeNetTrace*>(c)->GetSegments();
          if (segs.GetCount() == 0) return;
          const qeNetTrace* trace = TraceCandidate(c);
          if (trace == nullptr) return;
          // When the rectangle holds the whole trace, its segments need no geometric test of their
          // own, only the layer, visibility and name checks.
          const bool whole = qeIsRectInRect(trace->GetBoundBox(), rect);
          for (int32_t s = 0; s < segs.GetCount(); ++s) {
            qeNetSeg* seg = segs.GetAt(s);
            if (seg == nullptr || !SegmentEligible(seg, filter) || !MatchName(filter, seg)) continue;
            if (!whole) {
              if (!qeIsRectOverlapping(seg->GetBoundBox(), rect)) continue;
              if (IsArc(seg)) {
                if (ArcTouchesRect(mgr, *seg, rect)) add(seg);
                continue;
              }
              const double half = seg->width / 2;
              // Half the width is added to the rectangle so that the bare centre line can be
              // tested. With width 2 and a rectangle from 0 to 10, the line is tested against -1
              // to 11, and one running at x = 10.5 hits because its stroke reaches in.
              const qeRect grown(rect.GetMinX() - half, rect.GetMinY() - half,
                                 rect.GetMaxX() + half, rect.GetMaxY() + half);
              const bool corner =
                  seg->GetDistanceToPoint(rect.GetMaxX(), rect.GetMinY(), true) < half;
              if (!corner && !qeLineIntersectsRect(*seg, grown)) continue;
            }
            add(seg);
          }
        },
        FetchTrace, FetchTraceSegmentList, FetchTraceSegments);
  }

  // The flag does double duty below: with a pattern, traces of hidden nets are walked and the name
  // alone decides; without one, hidden nets are left out and each segment must be eligible.
  const bool named = !PatternEmpty(filter);
  if ((named && (!HasGeometry(filter) || target.GetCount() == 0)) ||
      (!named && !HasGeometry(filter))) {
    for (int32_t i = 0; i < count; ++i) {
      const qeNetTrace* trace = traceAt(i, named);
      if (trace == nullptr) continue;
      const auto& segs = trace->GetSegments();
      for (int32_t s = 0; s < segs.GetCount(); ++s) {
        qeNetSeg* seg = segs.GetAt(s);
        // Needed for the search by name, which would otherwise match guides by their net name;
        // SegmentEligible refuses them anyway.
        if (seg == nullptr || seg->GetTypeCode() == QE_TYPE_NETSEGGUIDE) continue;
        if (named ? MatchName(filter, seg) : SegmentEligible(seg, filter)) target.AddTail(seg);
      }
    }
  }
  return &target;
}

// Guides are chosen by distance and not by layer: the enabled layers of the filter play no part in
// any stage here.
qeSelHit::ObjectList* qeSelHit::PickGuides(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                           ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const double scale = filter.GetViewScale();
  auto guide = [&](int32_t i) { return static_cast<qeNetSegGuide*>(candidates.Of(i, QE_TYPE_NETSEGGUIDE)); };
  auto visible = [](const qeNetSegGuide* g) { return !IsHidden(g) && !IsHidden(g->GetNet()); };

  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    qeNetSegGuide* best = nullptr;
    double bestDistance = 0;
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qeNetSegGuide* g = guide(i);
        if (g == nullptr || !visible(g) || !MatchName(filter, g)) continue;
        qeRect box = g->GetBoundBox();
        // The box is grown by the same amount that HitTest receives, so this quick check should
        // not cut off near misses that HitTest would accept.
        box = qeRect(box.GetMinX() - scale, box.GetMinY() - scale, box.GetMaxX() + scale,
                     box.GetMaxY() + scale);
        double distance = 0;
        if (!qeIsPointInRect(pt, box) || !g->HitTest(pt, scale, distance)) continue;
        // Strictly nearer only: of two at one distance the earlier stays.
        if (best == nullptr || distance < bestDistance) {
          best = g;
          bestDistance = distance;
        }
      }
    }
    if (best != nullptr) target.AddTail(best);
  }

  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i) {
      qeNetSegGuide* g = guide(i);
      if (g == nullptr || !visible(g)) continue;
      if (qeIsRectInRect(g->GetBoundBox(), rect) ||
          (MatchName(filter, g) && StrokeTouchesRect(rect, *g, 0)))
        add(g);
    }
  }

  // As with the vias, a pattern finds hidden guides too, while an unnamed pick without geometry
  // takes only the visible ones.
  const bool named = !PatternEmpty(filter);
  if ((named && (!HasGeometry(filter) || target.GetCount() == 0)) ||
      (!named && !HasGeometry(filter)))
    for (int32_t i = 0; i < count; ++i)
      if (qeNetSegGuide* g = guide(i); g != nullptr && (named ? MatchName(filter, g) : visible(g)))
        target.AddTail(g);
  return &target;
}

qeSelHit::ObjectList* qeSelHit::PickFills(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                          ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  qeContainerVector<qePoint> local;
  // The manager's buffer saves an allocation per call; the local one stands in when it has none.
  // Both lambdas and rectangle loops below write to it.
  qeContainerVector<qePoint>& scratch = mgr.GetScratch() != nullptr ? *mgr.GetScratch() : local;
  auto fill = [&](int32_t i) { return static_cast<qeNetFill*>(candidates.Of(i, QE_TYPE_NETFILL)); };
  auto eligible = [&](const qeNetFill* f) {
    return filter.GetLayerFlag(f->GetLayer()) && !IsHidden(f) && !IsHidden(f->GetNet());
  };
  // In outline mode only the fill's outer outline counts, with no tolerance, so a point in one of
  // the voids still hits. Otherwise one shape that covers the point outside its own holes is
  // enough.
  auto hits = [&](const qeNetFill* f, const qePoint& pt) {
    if (filter.fillOutline) {
      if (f->GetOutline() == nullptr) return false;
      const int32_t n = Flatten(*f->GetOutline(), scratch);
      return qeIsPointInPointList(pt, scratch, 0, n);
    }
    const auto& shapes = f->GetShapes();
    for (int32_t s = 0; s < shapes.GetCount(); ++s)
      if (shapes.GetAt(s) != nullptr && FillShapeHitsPoint(*shapes.GetAt(s), pt, scratch))
        return true;
    return false;
  };

  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    qeNetFill* best = nullptr;
    int32_t bestLayer = kNoBestLayer;
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qeNetFill* f = fill(i);
        if (f == nullptr || !eligible(f) || !MatchName(filter, f)) continue;
        // Checked before the geometry: a fill that cannot beat the best layer need not be
        // flattened.
        if (best != nullptr && f->GetLayer() >= bestLayer) continue;
        if (!qeIsPointInRect(pt, f->GetBoundBox()) || !hits(f, pt)) continue;
        best = f;
        bestLayer = f->GetLayer();
      }
    }
    if (best != nullptr) target.AddTail(best);
  }

  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i) {
      qeNetFill* f = fill(i);
      if (f == nullptr || !eligible(f) || !MatchName(filter, f)) continue;
      // A fill that lies wholly inside the rectangle needs no polygon test, in either mode.
      bool touches = qeIsRectInRect(f->GetBoundBox(), rect);
      if (!touches && filter.fillOutline && f->GetOutline() != nullptr) {
        const int32_t n = Flatten(*f->GetOutline(), scratch);
        touches = qeIsRectTouchingPointList(rect, scratch, n);
      }
      const auto& shapes = f->GetShapes();
      // Stops at the first shape that touches, and does not run at all in outline mode, where the
      // outline has already decided.
      for (int32_t s = 0; !touches && !filter.fillOutline && s < shapes.GetCount(); ++s)
        touches = shapes.GetAt(s) != nullptr && FillShapeTouchesRect(*shapes.GetAt(s), rect, scratch);
      if (touches) add(f);
    }
  }

  const bool named = !PatternEmpty(filter);
  if ((named && (!HasGeometry(filter) || target.GetCount() == 0)) ||
      (!named && !HasGeometry(filter)))
    for (int32_t i = 0; i < count; ++i)
      if (qeNetFill* f = fill(i); f != nullptr && (named ? MatchName(filter, f) : eligible(f)))
        target.AddTail(f);
  return &target;
}

// Adds the net of the nearest guide at the points, or of the guides touching the rectangles. The
// filter's name pattern is not looked at, and without points or rectangles nothing is added.
void qeSelHit::CollectGuideNets(qeMgrObjCad& mgr, const qePcbFilter& filter) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const double scale = filter.GetViewScale();
  auto& names = mgr.GetNetNames();
  auto guide = [&](int32_t i) -> const qeNetSegGuide* {
    const auto* g = static_cast<const qeNetSegGuide*>(candidates.Of(i, QE_TYPE_NETSEGGUIDE));
    // The set is read afresh on each call, so once a guide has added its net, further guides of
    // that net are skipped within the same pass. At a point this lets the nearest guide of a net
    // not yet collected win.
    if (g == nullptr || IsHidden(g) || IsHidden(g->GetNet()) || names.Contains(g->GetNetName())) return nullptr;
    return g;
  };

  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    const qeNetSegGuide* best = nullptr;
    double bestDistance = 0;
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        const qeNetSegGuide* g = guide(i);
        if (g == nullptr) continue;
        const qeRect b = g->GetBoundBox();
        const qeRect box(b.GetMinX() - scale, b.GetMinY() - scale, b.GetMaxX() + scale,
                         b.GetMaxY() + scale);
        double distance = 0;
        if (!qeIsPointInRect(pt, box) || !g->HitTest(pt, scale, distance)) continue;
        if (best == nullptr || distance < bestDistance) {
          best = g;
          bestDistance = distance;
        }
      }
    }
    if (best != nullptr) names.SetAt(best->GetNetName(), true);
  }

  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i) {
      const qeNetSegGuide* g = guide(i);
      if (g != nullptr && (qeIsRectInRect(g->GetBoundBox(), rect) || qeLineIntersectsRect(*g, rect)))
        names.SetAt(g->GetNetName(), true);
    }
  }
}

void qeSelHit::CollectSegmentNets(qeMgrObjCad& mgr, const qePcbFilter& filter) {
  // The segment picks with the names written into the set instead; a
  // scratch list keeps the hits of one call.
  auto& names = mgr.GetNetNames();
  auto& candidates = mgr.GetCandidates();
  // Taking the smaller of the two keeps the index within the array when candidateCount exceeds it.
  const int32_t count = std::min(mgr.candidateCount, candidates.GetCount());
  // Traces of nets already collected are left out by blanking their slots
  // for the duration of the call.
  std::vector<std::pair<int32_t, qeCadPcb*>> blanked;
  for (int32_t i = 0; i < count; ++i) {
    qeCadPcb* c = candidates.GetAt(i);
    if (c != nullptr && c->GetTypeCode() == QE_TYPE_NETTRACE &&
        names.Contains(static_cast<const qeNetTrace*>(c)->GetNetName())) {
      blanked.emplace_back(i, c);
      // PickSegments passes over a null slot, so a point on a trace of a collected net can find
      // another trace beneath it.
      candidates.GetAt(i) = nullptr;
    }
  }
  ObjectList hits;
  // Without this check a filter that has no geometry would reach the last stage of PickSegments
  // and bring in nets from the whole board. With a pattern and geometry that hits nothing, that
  // stage still runs by name.
  if (HasGeometry(filter)) PickSegments(mgr, filter, hits);
  // Puts the slots back before anything else reads the candidates; a return placed between the
  // blanking and this line would lose them for the manager.
  for (const auto& [i, c] : blanked) candidates.GetAt(i) = c;
  // The cast holds because PickSegments appends nothing but segments to this list, which started
  // out empty.
  for (auto* n = hits.GetHead(); n != nullptr; n = n->next)
    names.SetAt(static_cast<const qeNetSeg*>(n->value)->GetNetName(), true);
}

void qeSelHit::CollectViaNets(qeMgrObjCad& mgr, const qePcbFilter& filter) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const qeLibComp* board = mgr.GetBoard();
  auto& names = mgr.GetNetNames();
  // Visibility and the check against the set are done here, which is why the point search below
  // can accept each via it is given. The name pattern is not consulted.
  auto via = [&](int32_t i) -> qeInstVia* {
    auto* v = static_cast<qeInstVia*>(candidates.Of(i, QE_TYPE_INSTVIA));
    return v != nullptr && ViaVisible(v) && !names.Contains(v->GetNetName()) ? v : nullptr;
  };

  if (filter.points.GetCount() > 0 && filter.rects.GetCount() == 0) {
    qeInstVia* best = BestViaAtPoints(filter, count, via, board, [](qeInstVia*) { return true; });
    if (best != nullptr) names.SetAt(best->GetNetName(), true);
  }

  ViaPadRadii pads(filter, board);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i) {
      qeInstVia* v = via(i);
      if (v != nullptr && ViaTouchesRect(v, pads, rect)) names.SetAt(v->GetNetName(), true);
    }
  }
}

namespace {

// The closed outline of an arc segment's stroke, flattened at 20 chords per
// full circle, in the manager's scratch buffer (or its own without one).
struct ArcStroke {
  // The members are set up in the order they are declared, so local must stay ahead of outline,
  // which may refer to it. For the same reason a copy would point into the original's buffer.
  ArcStroke(qeMgrObjCad& mgr, const qeNetSegArc& arc)
      : outline(ScratchOf(mgr, local)), half(arc.width / 2) {
    qeArcCut cut;
    // Each chord spans 18 degrees, which strays from the true curve by at most about 1.2 percent
    // of the radius.
    cut.perCircle = 20;
    count = qeBuildThickArc(arc.start, arc.GetCenter(), arc.end, half, cut, outline);
  }
  // Only two points: no outline could be built.
  bool Degenerate() const { return count <= 2; }

  qeContainerVector<qePoint> local;
  qeContainerVector<qePoint>& outline;
  double half;
  int32_t count = 0;
};

}  // namespace

bool qeSelHit::ArcHitsPoint(qeMgrObjCad& mgr, const qeNetSeg& arc, const qePoint& point) {
  if (arc.GetTypeCode() != QE_TYPE_NETSEGARC) return false;
  const auto& a = static_cast<const qeNetSegArc&>(arc);
  const ArcStroke stroke(mgr, a);
  // Without an outline the arc is treated as a straight stroke from start to end, hit within half
  // its width.
  if (stroke.Degenerate())
    return qeDistanceToSegment(point.x, point.y, a.start, a.end, true) <= stroke.half;
  // The tolerance is 0 because the outline already includes the stroke width.
  return qeIsPointInPointList(point, stroke.outline, 0, stroke.count);
}

bool qeSelHit::ArcTouchesRect(qeMgrObjCad& mgr, const qeNetSeg& arc, const qeRect& rect) {
  if (arc.GetTypeCode() != QE_TYPE_NETSEGARC) return false;
  const auto& a = static_cast<const qeNetSegArc&>(arc);
  const ArcStroke stroke(mgr, a);
  // The chord stands for the arc only when no outline could be built: a
  // rectangle in the hollow of a bent arc crosses the chord but not the arc.
  if (stroke.Degenerate())
    return qeLineIntersectsRect(qeLine(a.start, a.end), Grown(rect, stroke.half));
  // The rectangle is not grown here, unlike in the chord case, since the outline already carries
  // the width.
  return qeIsRectTouchingPointList(rect, stroke.outline, stroke.count);
}

}  // namespace qeLibrary
