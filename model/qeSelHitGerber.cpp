// Hit tests of Gerber boards: flashes, draws and regions. The three point
// stages share one best object in the manager, which the pick appends.
#include <cstdint>
#include <utility>

#include "geometry/qeGeomFunc.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qePcbFilter.h"
#include "model/qeSelHit.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

using namespace selhit;

namespace {

using Scratch = qeContainerVector<qePoint>;

// The filter's shape keys of Gerber objects.
constexpr uint32_t kKeyCircle = 1;
constexpr uint32_t kKeyRectangle = 2;
constexpr uint32_t kKeyObround = 3;
constexpr uint32_t kKeyPolygon = 4;
constexpr uint32_t kKeyStroke = 5;

// The shape key of a flash by its aperture kind; 0 for none of the four.
uint32_t FlashKey(const qeGbrShape& flash) {
  if (flash.IsCircle()) return kKeyCircle;
  if (flash.IsRectangle()) return kKeyRectangle;
  if (flash.IsObround()) return kKeyObround;
  if (flash.IsPolygon()) return kKeyPolygon;
  return 0;
}

// A region "with outline" is a filled one; stroked regions are grouped with
// the draws.
bool IsFilledRegion(const qeCadPcb* c) {
  return c->GetTypeCode() == QE_TYPE_GBRPOLYGON && static_cast<const qeGbrPolygon*>(c)->filled != 0;
}

bool IsFlash(const qeCadPcb* c) { return c->GetTypeCode() == QE_TYPE_GBRSHAPE; }
bool IsLine(const qeCadPcb* c) {
  return c->GetTypeCode() == QE_TYPE_GBRLINE ||
         (c->GetTypeCode() == QE_TYPE_GBRPOLYGON && !IsFilledRegion(c));
}

bool SegmentsAccepted(const qePcbFilter& filter) {
  return filter.Accept(QE_TYPE_NETSEG, kAllItems);
}

// Objects already carrying every bit of the pick's mode are listed.
bool CarriesMode(const qeObjCad* object, const qePcbFilter& filter) {
  const auto mode = static_cast<uint32_t>(filter.mode);
  return mode != 0 && (object->GetFlags() & mode) == mode;
}

bool Pickable(const qeCadPcb* c, const qePcbFilter& filter) {
  return !IsHidden(c) && filter.GetLayerFlag(c->GetLayer()) &&
         qeSelHit::AcceptGerberObject(c, filter);
}

// The point stage of one kind: over all points, the object hit on the
// highest layer (of two on one layer the earlier) competes with the
// manager's best, which it replaces only from a higher layer.
template <class Kind, class Hit>
void GerberPointStage(qeMgrObjCad& mgr, const qePcbFilter& filter, Kind kind, Hit hit) {
  const auto& candidates = std::as_const(mgr).GetCandidates();
  const int32_t count = CandidateCount(mgr);
  for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
    const qePoint pt = filter.points.GetAt(p);
    for (int32_t i = 0; i < count; ++i) {
      qeCadPcb* c = candidates.GetAt(i);
      if (c == nullptr || !kind(c) || IsHidden(c)) continue;
      if (mgr.gerberBest != nullptr && c->GetLayer() >= mgr.gerberBestLayer) continue;
      if (!Pickable(c, filter) || !hit(c, pt)) continue;
      mgr.gerberBest = c;
      mgr.gerberBestLayer = c->GetLayer();
    }
  }
}

// The rectangle stage, then select-all without geometry and pattern (these
// objects have no names). `touches` is the rectangle test; `append` lists
// an object that passed.
template <class Kind, class Touches, class Append>
void RectAndTypeStages(qeMgrObjCad& mgr, const qePcbFilter& filter, Kind kind, Touches touches,
                       Append append) {
  const auto& candidates = std::as_const(mgr).GetCandidates();
  const int32_t count = CandidateCount(mgr);
  const bool segments = SegmentsAccepted(filter);
  auto eligible = [&](qeCadPcb* c) {
    return c != nullptr && kind(c) && Pickable(c, filter) && !(segments && CarriesMode(c, filter));
  };
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i)
      if (qeCadPcb* c = candidates.GetAt(i); eligible(c) && touches(c, rect)) append(c);
  }
  if (!PatternEmpty(filter) || HasGeometry(filter)) return;
  for (int32_t i = 0; i < count; ++i)
    if (qeCadPcb* c = candidates.GetAt(i); eligible(c)) append(c);
}

}  // namespace

qeGbrGroup* selhit::GerberGroupOf(const qeCadPcb* object) {
  if (object == nullptr) return nullptr;
  if (object->GetTypeCode() == QE_TYPE_GBRLINE)
    return static_cast<const qeGbrLine*>(object)->GetGroup();
  if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON)
    return static_cast<const qeGbrPolygon*>(object)->GetGroup();
  return nullptr;
}

bool qeSelHit::AcceptGerberObject(const qeCadPcb* object, const qePcbFilter& filter) {
  if (object == nullptr) return false;
  switch (object->GetTypeCode()) {
    case QE_TYPE_GBRSHAPE: {
      const uint32_t key = FlashKey(*static_cast<const qeGbrShape*>(object));
      return key != 0 && filter.Accept(QE_TYPE_PCBSHAPE, key);
    }
    case QE_TYPE_GBRPOLYGON:
      if (IsFilledRegion(object)) return filter.Accept(QE_TYPE_PCBSHAPE, kKeyPolygon);
      [[fallthrough]];
    case QE_TYPE_GBRLINE:
      return filter.Accept(QE_TYPE_PCBSHAPE, kKeyStroke) || SegmentsAccepted(filter);
    default:
      return false;
  }
}

qeSelHit::ObjectList* qeSelHit::PickGerberFlashes(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                                  ObjectList& target) {
  const double scale = filter.GetViewScale();
  if (selhit::PointStage(filter))
    GerberPointStage(mgr, filter, IsFlash, [&](qeCadPcb* c, const qePoint& pt) {
      return static_cast<const qeGbrShape*>(c)->HitTestPoint(pt, scale);
    });
  ListAppender add(mgr, target);
  RectAndTypeStages(
      mgr, filter, IsFlash,
      [](qeCadPcb* c, const qeRect& rect) {
        return static_cast<const qeGbrShape*>(c)->HitTestRect(rect);
      },
      [&](qeCadPcb* c) { add(c); });
  return &target;
}

qeSelHit::ObjectList* qeSelHit::PickGerberLines(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                                ObjectList& target) {
  const double scale = filter.GetViewScale();
  if (selhit::PointStage(filter))
    GerberPointStage(mgr, filter, IsLine, [&](qeCadPcb* c, const qePoint& pt) {
      return c->GetTypeCode() == QE_TYPE_GBRLINE
                 ? static_cast<const qeGbrLine*>(c)->HitTestPoint(pt, scale)
                 : static_cast<const qeGbrPolygon*>(c)->HitTestPoint(pt, scale);
    });
  ListAppender add(mgr, target);
  const bool segments = SegmentsAccepted(filter);
  RectAndTypeStages(
      mgr, filter, IsLine,
      [](qeCadPcb* c, const qeRect& rect) {
        return c->GetTypeCode() == QE_TYPE_GBRLINE
                   ? static_cast<const qeGbrLine*>(c)->HitTestRect(rect)
                   : static_cast<const qeGbrPolygon*>(c)->HitTestRect(rect);
      },
      [&](qeCadPcb* c) {
        // Picked as copper, a draw brings its whole connected group, once
        // however many of its members the rectangles meet.
        if (!add(c) || !segments) return;
        const qeGbrGroup* group = GerberGroupOf(c);
        if (group == nullptr) return;
        for (auto* n = group->GetHead(); n != nullptr; n = n->next)
          if (n->value != nullptr && n->value != c && !CarriesMode(n->value, filter)) add(n->value);
      });
  return &target;
}

qeSelHit::ObjectList* qeSelHit::PickGerberRegions(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                                  ObjectList& target) {
  Scratch local;
  Scratch& scratch = ScratchOf(mgr, local);
  if (selhit::PointStage(filter))
    GerberPointStage(mgr, filter, IsFilledRegion, [&](qeCadPcb* c, const qePoint& pt) {
      const auto* region = static_cast<const qeGbrPolygon*>(c);
      return qeIsPointInRect(pt, region->GetBoundBox()) && FillShapeHitsPoint(*region, pt, scratch);
    });
  ListAppender add(mgr, target);
  RectAndTypeStages(
      mgr, filter, IsFilledRegion,
      [&](qeCadPcb* c, const qeRect& rect) {
        const auto* region = static_cast<const qeGbrPolygon*>(c);
        return qeIsRectInRect(region->GetBoundBox(), rect) ||
               FillShapeTouchesRect(*region, rect, scratch);
      },
      [&](qeCadPcb* c) { add(c); });
  return &target;
}

}  // namespace qeLibrary
