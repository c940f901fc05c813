// Hit tests of the board's drawn objects: reference-designator labels,
// dimensions, shapes with their groups, and the markup of the active review
// thread.
#include <cstdint>

#include "geometry/qeGeomFunc.h"
#include "model/qeInstComp.h"
#include "model/qeLibComp.h"
#include "model/qePcbDim.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeSelHit.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

using namespace selhit;

namespace {

using Scratch = qeContainerVector<qePoint>;

// The label kind of reference designators.
constexpr int32_t kRefDesLabel = 2;
// The pseudo-layer that switches review markup on.
constexpr int32_t kReviewLayer = qePcbReview::LAYER_REVIEW;

bool Enabled(const qePcbFilter& filter, const qeCadPcb* object) {
  return filter.GetLayerFlag(object->GetLayer());
}

qePcbLabel* RefDesLabel(qePcbGfx* gfx) {
  if (gfx == nullptr || gfx->GetTypeCode() != QE_TYPE_PCBLABEL) return nullptr;
  auto* label = static_cast<qePcbLabel*>(gfx);
  return label->GetLabelKind() == kRefDesLabel ? label : nullptr;
}

// The board's component-type code is shared with no other class, the shape
// code is (Gerber aperture shapes), hence the checked cast for shapes.
qePcbShape* AsShape(qeObjCad* object) {
  return object != nullptr && object->GetTypeCode() == QE_TYPE_PCBSHAPE
             ? dynamic_cast<qePcbShape*>(object)
             : nullptr;
}

bool DimensionsAccepted(const qePcbFilter& filter) {
  return filter.Accept(QE_TYPE_PCBDIM, kAllItems);
}

// Review and group shapes answer to the shape entry of key 0 when they are
// text boxes, to the whole-type entry otherwise.
bool MarkupShapeAccepted(const qePcbFilter& filter, const qePcbShape* shape) {
  return filter.Accept(QE_TYPE_PCBSHAPE,
                       shape->GetMarkupKind() != qePcbShape::MARKUP_TEXT_BOX ? kAllItems : 0);
}

// One place of a pick: a point or a rectangle, with the matching test of
// each drawn object.
struct Place {
  const qePoint* point = nullptr;
  const qeRect* rect = nullptr;
  double scale = 0;
  Scratch* scratch = nullptr;

  bool Meets(const qeRect& box) const {
    return point != nullptr ? qeIsPointInRect(*point, box) : qeIsRectOverlapping(box, *rect);
  }
  bool Hits(const qePcbShape& shape) const {
    if (point != nullptr) return shape.HitTestPoint(*point, scale);
    int32_t n = 0;
    return shape.HitTestRect(*rect, scratch, n);
  }
  bool Hits(const qePcbDim& dim, bool minimumWidth) const {
    return point != nullptr ? dim.HitTestPoint(*point, scale, minimumWidth)
                            : dim.HitTestRect(*rect);
  }
  bool Hits(const qePcbLabel& label) const {
    return point != nullptr ? label.HitTestPoint(*point) : label.HitTestRect(*rect);
  }
};

// The first accepted markup shape and the first markup dimension of one
// review comment at the place.
template <class Add>
void ReviewMarkupAt(const qePcbReview& review, const qePcbFilter& filter, const Place& place,
                    Add add) {
  const auto& shapes = review.GetMarkupShapes();
  for (int32_t s = 0; s < shapes.GetCount(); ++s) {
    qePcbShape* shape = shapes.GetAt(s);
    if (shape != nullptr && MarkupShapeAccepted(filter, shape) && place.Hits(*shape)) {
      add(shape);
      break;
    }
  }
  if (!DimensionsAccepted(filter)) return;
  const auto& dims = review.GetMarkupDims();
  for (int32_t d = 0; d < dims.GetCount(); ++d) {
    qePcbDim* dim = dims.GetAt(d);
    if (dim != nullptr && place.Hits(*dim, true)) {
      add(dim);
      break;
    }
  }
}

// A member of a shape's group hit at the place.
bool GroupMemberHit(const qePcbGfx* member, const qePcbFilter& filter, const Place& place) {
  switch (member->GetTypeCode()) {
    case QE_TYPE_PCBDIM:
      return DimensionsAccepted(filter) && Enabled(filter, member) &&
             place.Hits(*static_cast<const qePcbDim*>(member), true);
    case QE_TYPE_PCBREVIEW: {
      if (!filter.GetLayerFlag(kReviewLayer)) return false;
      const auto* review = static_cast<const qePcbReview*>(member);
      for (int32_t s = 0; s < review->GetMarkupShapes().GetCount(); ++s) {
        const qePcbShape* shape = review->GetMarkupShapes().GetAt(s);
        if (shape != nullptr && Enabled(filter, shape) && MarkupShapeAccepted(filter, shape) &&
            place.Hits(*shape))
          return true;
      }
      if (!DimensionsAccepted(filter)) return false;
      for (int32_t d = 0; d < review->GetMarkupDims().GetCount(); ++d) {
        const qePcbDim* dim = review->GetMarkupDims().GetAt(d);
        if (dim != nullptr && Enabled(filter, dim) && place.Hits(*dim, true)) return true;
      }
      return false;
    }
    case QE_TYPE_PCBSHAPE: {
      const auto* shape = dynamic_cast<const qePcbShape*>(member);
      return shape != nullptr && Enabled(filter, shape) && place.Hits(*shape);
    }
    case QE_TYPE_PCBLABEL:
      // A label of its own kind is picked by the label test, not through
      // the group.
      return !filter.Accept(QE_TYPE_PCBLABEL, kRefDesLabel) && Enabled(filter, member) &&
             place.Hits(*static_cast<const qePcbLabel*>(member));
    default:
      return false;
  }
}

// Whether a member of the shape's group is hit at filter point
// `pointIndex`, or, when the filter has rectangles, by any of them.
bool GroupHit(qeMgrObjCad& mgr, const qePcbShape& shape, const qePcbFilter& filter,
              int32_t pointIndex) {
  if (shape.GetChildCount() == 0) return false;
  Scratch local;
  Place place;
  place.scale = filter.GetViewScale();
  place.scratch = &ScratchOf(mgr, local);
  qePoint pt;
  qeRect rect;
  const int32_t places = filter.rects.GetCount() > 0 ? filter.rects.GetCount() : 1;
  for (int32_t k = 0; k < places; ++k) {
    if (filter.rects.GetCount() > 0) {
      rect = Normalized(filter.rects.GetAt(k));
      place.rect = &rect;
    } else {
      if (pointIndex < 0 || pointIndex >= filter.points.GetCount()) return false;
      pt = filter.points.GetAt(pointIndex);
      place.point = &pt;
    }
    for (auto* n = shape.GetChildren().GetHead(); n != nullptr; n = n->next)
      if (n->value != nullptr && GroupMemberHit(n->value, filter, place)) return true;
  }
  return false;
}

}  // namespace

bool qeSelHit::HitShapeGroup(qeMgrObjCad& mgr, qeCadPcb* shape, const qePcbFilter& filter,
                             int32_t pointIndex, ObjectList& target) {
  qePcbShape* board = AsShape(shape);
  if (board == nullptr || !GroupHit(mgr, *board, filter, pointIndex)) return false;
  ListAppender add(mgr, target);
  add(board);
  return true;
}

namespace {

// The stages of a walk over components for their labels (see
// Candidates::Walk): the component's lines; its list of labels; the labels'
// type code and kind (which lies at the end).
void FetchComponentLabels(const qeCadPcb* c) {
  const auto* comp = static_cast<const qeInstComp*>(c);
  Fetch(comp);
  Fetch(&comp->GetLabels());
}
void FetchLabelList(const qeCadPcb* c) {
  const auto& labels = static_cast<const qeInstComp*>(c)->GetLabels();
  if (labels.GetCount() > 0) Fetch(&labels.GetAt(0));
}
void FetchLabels(const qeCadPcb* c) {
  const auto& labels = static_cast<const qeInstComp*>(c)->GetLabels();
  for (int32_t l = 0; l < labels.GetCount(); ++l) {
    const qePcbGfx* gfx = labels.GetAt(l);
    if (gfx == nullptr) continue;
    // The kind is among a label's last fields; a hint only, so an object
    // of another class costs no more than a wasted line.
    Fetch(gfx);
    Fetch(reinterpret_cast<const char*>(gfx) + sizeof(qePcbLabel) - 3 * sizeof(void*));
  }
}

// The component's first reference designator on an enabled layer that the
// place hits; null for none or without a component.
qePcbLabel* FirstRefDesLabelAt(const qeInstComp* comp, const qePcbFilter& filter, const Place& place) {
  if (comp == nullptr) return nullptr;
  for (int32_t l = 0; l < comp->GetLabels().GetCount(); ++l) {
    qePcbLabel* label = RefDesLabel(comp->GetLabels().GetAt(l));
    if (label != nullptr && Enabled(filter, label) && place.Hits(*label)) return label;
  }
  return nullptr;
}

}  // namespace

qePcbLabel* selhit::RefDesLabelInRect(const qeInstComp& comp, const qePcbFilter& filter,
                                      const qeRect& rect) {
  Place place;
  place.rect = &rect;
  return comp.IsPlaced() ? FirstRefDesLabelAt(&comp, filter, place) : nullptr;
}

void selhit::FetchRefDesLabels(const qeCadPcb* comp) { FetchLabels(comp); }

qeSelHit::ObjectList* qeSelHit::PickLabels(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                           ObjectList& target) {
  const Candidates candidates(mgr);
  auto placed = [](qeCadPcb* c) -> const qeInstComp* {
    if (c == nullptr || c->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
    const auto* comp = static_cast<const qeInstComp*>(c);
    return comp->IsPlaced() ? comp : nullptr;
  };
  ListAppender add(mgr, target);
  // Each component gives its first enabled reference designator at the
  // place; one place can give several labels.
  auto stage = [&](const Place& place) {
    candidates.Walk(
        QE_TYPE_INSTCOMP, QE_TYPE_INSTCOMP,
        [&](qeCadPcb* c) {
          if (qePcbLabel* label = FirstRefDesLabelAt(placed(c), filter, place)) add(label);
        },
        FetchComponentLabels, FetchLabelList, FetchLabels);
  };
  if (PointStage(filter))
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      Place place;
      place.point = &pt;
      stage(place);
    }
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    Place place;
    place.rect = &rect;
    stage(place);
  }

  const LastStage last = GetLastStage(filter, target);
  if (last == LastStage::None || mgr.GetBoard() == nullptr) return &target;
  const qeString& pattern = filter.GetText();
  const auto& children = mgr.GetBoard()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeInstComp* comp = placed(children.GetAt(i));
    if (comp == nullptr) continue;
    // The name stage compares the whole reference designator.
    if (last == LastStage::Name && !comp->GetRefDes().IsEqual(pattern, filter.exactName)) continue;
    for (int32_t l = 0; l < comp->GetLabels().GetCount(); ++l) {
      qePcbLabel* label = RefDesLabel(comp->GetLabels().GetAt(l));
      if (label != nullptr && (last == LastStage::Name || Enabled(filter, label)))
        target.AddTail(label);
    }
  }
  return &target;
}

qeSelHit::ObjectList* qeSelHit::PickDimensions(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                               ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  auto dimension = [&](qeCadPcb* c) -> qePcbDim* {
    return c != nullptr && c->GetTypeCode() == QE_TYPE_PCBDIM && Enabled(filter, c)
               ? static_cast<qePcbDim*>(c)
               : nullptr;
  };
  const double scale = filter.GetViewScale();
  ListAppender add(mgr, target);
  if (PointStage(filter))
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qePcbDim* dim = dimension(candidates.Of(i, QE_TYPE_PCBDIM));
        // At one pixel per unit the drawn widths are the pick widths.
        if (dim != nullptr && dim->HitTestPoint(pt, scale, scale != 1.0)) {
          add(dim);
          break;
        }
      }
    }
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    for (int32_t i = 0; i < count; ++i)
      if (qePcbDim* dim = dimension(candidates.Of(i, QE_TYPE_PCBDIM)); dim != nullptr && dim->HitTestRect(rect))
        add(dim);
  }

  // Dimensions are found by their text whatever the geometry found.
  const bool named = !PatternEmpty(filter);
  if ((!named && HasGeometry(filter)) || mgr.GetBoard() == nullptr) return &target;
  const qeString& pattern = filter.GetText();
  const auto& children = mgr.GetBoard()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qePcbDim* dim = dimension(children.GetAt(i));
    if (dim == nullptr) continue;
    // A dimension the point or a rectangle found already stays listed once.
    if (!named ||
        (dim->GetText() != nullptr &&
         static_cast<const qeString&>(*dim->GetText()).IsEqual(pattern, filter.exactName)))
      add(dim);
  }
  return &target;
}

qeSelHit::ObjectList* qeSelHit::PickShapes(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                           ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  const double scale = filter.GetViewScale();
  auto shapeAt = [&](int32_t i) -> qePcbShape* {
    qePcbShape* shape = AsShape(candidates.Of(i, QE_TYPE_PCBSHAPE));
    return shape != nullptr && !IsHidden(shape) ? shape : nullptr;
  };
  ListAppender add(mgr, target);
  if (PointStage(filter))
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qePcbShape* shape = shapeAt(i);
        if (shape == nullptr) continue;
        // A hit member of its group selects the group's shape.
        if (GroupHit(mgr, *shape, filter, p) ||
            (Enabled(filter, shape) && shape->HitTestPoint(pt, scale))) {
          add(shape);
          break;
        }
      }
    }
  if (filter.rects.GetCount() > 0) {
    Scratch local;
    Scratch& scratch = ScratchOf(mgr, local);
    for (int32_t i = 0; i < count; ++i) {
      qePcbShape* shape = shapeAt(i);
      if (shape == nullptr) continue;
      if (GroupHit(mgr, *shape, filter, -1)) add(shape);
      if (!Enabled(filter, shape)) continue;
      for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
        int32_t n = 0;
        if (shape->HitTestRect(Normalized(filter.rects.GetAt(k)), &scratch, n)) add(shape);
      }
    }
  }
  // Shapes have no names: a pattern ends the test here.
  if (GetLastStage(filter, target) == LastStage::WholeType)
    for (int32_t i = 0; i < count; ++i)
      if (qePcbShape* shape = shapeAt(i); shape != nullptr && Enabled(filter, shape))
        target.AddTail(shape);
  return &target;
}

namespace {

// The comment a review belongs to: a reply's owner, else itself.
const qePcbReview* ThreadOf(const qePcbReview* review) {
  if (review == nullptr || review->flagState != qeGfxReview::FLAG_REPLY) return review;
  const qeObject* owner = review->GetOwner();
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW
             ? static_cast<const qePcbReview*>(owner)
             : review;
}

}  // namespace

qeSelHit::ObjectList* qeSelHit::PickReviewMarkup(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                                 ObjectList& target) {
  if (filter.review == nullptr) return &target;
  const qePcbReview* thread = ThreadOf(filter.review);
  auto inThread = [&](qeCadPcb* c) -> qePcbReview* {
    if (c == nullptr || c->GetTypeCode() != QE_TYPE_PCBREVIEW) return nullptr;
    auto* review = static_cast<qePcbReview*>(c);
    return ThreadOf(review) == thread ? review : nullptr;
  };
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  Scratch local;
  ListAppender add(mgr, target);
  auto append = [&](qeObjCad* o) { add(o); };
  auto stage = [&](const Place& place) {
    for (int32_t i = 0; i < count; ++i) {
      const qePcbReview* review = inThread(candidates.Of(i, QE_TYPE_PCBREVIEW));
      if (review == nullptr || !place.Meets(review->GetBoundBox())) continue;
      ReviewMarkupAt(*review, filter, place, append);
      for (int32_t r = 0; r < review->GetReplies().GetCount(); ++r)
        if (review->GetReplies().GetAt(r) != nullptr)
          ReviewMarkupAt(*review->GetReplies().GetAt(r), filter, place, append);
    }
  };
  Place place;
  place.scale = filter.GetViewScale();
  place.scratch = &ScratchOf(mgr, local);
  if (PointStage(filter))
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      place.point = &pt;
      stage(place);
    }
  place.point = nullptr;
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    place.rect = &rect;
    stage(place);
  }

  const LastStage last = GetLastStage(filter, target);
  if (last == LastStage::None || mgr.GetBoard() == nullptr) return &target;
  const auto& children = mgr.GetBoard()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qePcbReview* review = inThread(children.GetAt(i));
    if (review == nullptr) continue;
    if (last == LastStage::WholeType) {
      target.AddTail(review);
      continue;
    }
    if (MatchName(filter, review)) target.AddTail(review);
    for (int32_t r = 0; r < review->GetReplies().GetCount(); ++r)
      if (qePcbReview* reply = review->GetReplies().GetAt(r);
          reply != nullptr && MatchName(filter, reply))
        target.AddTail(reply);
  }
  return &target;
}

}  // namespace qeLibrary
