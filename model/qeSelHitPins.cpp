// Hit tests of placed components and of their pins (and pins placed on the
// board directly), and the net collection of pins for net picks.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbFilter.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLayer.h"
#include "model/qeSelHit.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

using namespace selhit;

namespace {

using Scratch = qeContainerVector<qePoint>;

// The padstack flag that makes a pin count only on the topmost layer it
// shows on.
constexpr uint32_t kStackUpperOnly = 0x20000;

enum class PinPart { Pad, Hole };

bool PinVisible(const qeInstVia* pin) { return !IsHidden(pin) && !IsHidden(pin->GetDesignNet()); }

bool HasStackFlag(const qeInstVia* pin) {
  const qeLibStack* stack = pin->GetLibStack();
  return stack != nullptr && (stack->GetKindFlags() & kStackUpperOnly) != 0;
}

// The shape flattened into the scratch buffer and placed by `t`; `test`
// gets the point count and half the shape's width.
template <class Test>
bool PlacedShapeHits(const qeGfxShape* shape, const qeTransform& t, Scratch& scratch, Test test) {
  if (shape == nullptr || shape->GetOutline() == nullptr) return false;
  const int32_t n = Flatten(*shape->GetOutline(), scratch);
  for (int32_t k = 0; k < n; ++k) t.TransformPoint(scratch.GetAt(k));
  return test(n, shape->width / 2);
}

// Runs `test` on the shapes of the pin's pad on the layer, or of its drill
// hole, placed on the board; true at the first shape it accepts. A missing
// pad or hole, a library item of another type or a placement that cannot be
// built is a miss.
template <class Test>
bool PinShapesHit(const qeInstVia* pin, int32_t layer, PinPart part, Scratch& scratch, Test test) {
  qeTransform t;
  if (!pin->BuildPlacementTransform(t)) return false;
  if (part == PinPart::Pad) {
    const qeInstPad* pad = pin->GetPad(layer);
    if (pad == nullptr || pad->GetLibItem() == nullptr ||
        pad->GetLibItem()->GetTypeCode() != QE_TYPE_LIBPAD)
      return false;
    const auto& shapes = static_cast<const qeLibPad*>(pad->GetLibItem())->GetShapes();
    if (shapes.GetCount() == 0 || !pad->BuildPlacementTransform(t)) return false;
    for (int32_t s = 0; s < shapes.GetCount(); ++s)
      if (PlacedShapeHits(shapes.GetAt(s), t, scratch, test)) return true;
    return false;
  }
  const qeLibStack* stack = pin->GetLibStack();
  const qeInstHole* hole = stack != nullptr ? stack->GetHole() : nullptr;
  if (hole == nullptr || hole->GetLibItem() == nullptr ||
      hole->GetLibItem()->GetTypeCode() != QE_TYPE_LIBHOLE || !hole->BuildPlacementTransform(t))
    return false;
  return PlacedShapeHits(static_cast<const qeLibHole*>(hole->GetLibItem()), t, scratch, test);
}

// Two points are a stroke, anything else an outline.
auto PointTest(const Scratch& s, const qePoint& pt) {
  return [&s, pt](int32_t n, double half) {
    if (n == 2) return qeDistanceToSegment(pt.x, pt.y, s.GetAt(0), s.GetAt(1), true) <= half;
    return qeIsPointInPointList(pt, s, 0, n);
  };
}

auto RectTest(const Scratch& s, const qeRect& rect) {
  return [&s, rect](int32_t n, double half) {
    if (n == 2) return qeSelHit::StrokeTouchesRect(rect, qeLine(s.GetAt(0), s.GetAt(1)), half);
    return qeIsRectTouchingPointList(rect, s, n);
  };
}

// The stages of a walk over pins and components (see Candidates::Walk): the
// object's own lines; a component's list of pins; its pins.
void FetchPinOrComponent(const qeCadPcb* c) {
  if (c->GetTypeCode() == QE_TYPE_INSTPIN) {
    FetchVia(static_cast<const qeInstVia*>(c));
    return;
  }
  const auto* comp = static_cast<const qeInstComp*>(c);
  FetchHead(comp);
  Fetch(&comp->GetPins());
}
void FetchComponentPinList(const qeCadPcb* c) {
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  const auto& pins = static_cast<const qeInstComp*>(c)->GetPins();
  if (pins.GetCount() > 0) Fetch(&pins.GetAt(0));
}
void FetchComponentPins(const qeCadPcb* c) {
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  const auto& pins = static_cast<const qeInstComp*>(c)->GetPins();
  for (int32_t k = 0; k < pins.GetCount(); ++k)
    if (pins.GetAt(k) != nullptr) FetchVia(pins.GetAt(k));
}

// What a component test reads: type, flags and box, placement and the
// placed state beside the pins.
void FetchComponent(const qeCadPcb* c) {
  const auto* comp = static_cast<const qeInstComp*>(c);
  FetchHead(comp);
  Fetch(&comp->GetGeometryName());
  Fetch(&comp->GetPins());
}

// The pick state of one pin test: the manager, the filter and what a pin
// must pass besides its geometry.
class PinPicker {
 public:
  PinPicker(qeMgrObjCad& mgr, const qePcbFilter& filter, bool nameCondition)
      : m_mgr(mgr),
        m_filter(filter),
        m_board(mgr.GetBoard()),
        m_scratch(ScratchOf(mgr, m_local)),
        m_nameCondition(nameCondition) {
    // The enabled layers, in the filter's order, each with whether any pin
    // may use it (a layer the board does not know or a non-conductor one),
    // looked up once here rather than once per pin: a whole-board pick
    // asks every pin.
    for (auto it = m_filter.layers.GetIterator(); it.GetNode() != nullptr; it++)
      if (it.GetNode()->value) m_enabled.push_back({it.GetKey(), AnyPinUses(it.GetKey())});
  }

  // Not hidden (nor its net) and, for picks, passing the name condition.
  bool Selectable(const qeInstVia* pin) const {
    return PinVisible(pin) && (!m_nameCondition || qeSelHit::MatchName(m_filter, pin));
  }
  // A flagged padstack counts only on the topmost layer it shows on.
  bool LayerAllowed(const qeInstVia* pin, int32_t layer) const {
    return !HasStackFlag(pin) || !qeSelHit::IsShownOnUpperLayer(m_mgr, m_filter, layer, pin);
  }

  // The pin hit on the highest layer at any filter point, by its pads or
  // its drill hole; `accept` has the last word on a hit pin.
  template <class Accept>
  qeInstVia* BestAtPoints(PinPart part, Accept accept) {
    m_best = nullptr;
    m_bestLayer = kNoBestLayer;
    const Candidates candidates(m_mgr);
    const int32_t count = candidates.Count();
    for (int32_t p = 0; p < m_filter.points.GetCount(); ++p) {
      const qePoint pt = m_filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qeCadPcb* c = candidates.OfEither(i, QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP);
        if (c == nullptr) continue;
        if (c->GetTypeCode() == QE_TYPE_INSTPIN) {
          TryPin(static_cast<qeInstVia*>(c), pt, part, accept);
        } else {
          const auto* comp = static_cast<const qeInstComp*>(c);
          if (!comp->IsPlaced() || !qeIsPointInRect(pt, comp->GetBoundBox())) continue;
          for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k)
            if (comp->GetPins().GetAt(k) != nullptr)
              TryPin(comp->GetPins().GetAt(k), pt, part, accept);
        }
      }
    }
    return m_best;
  }

  // Whether a pad or the drill hole of the pin touches the rectangle on an
  // enabled layer it may be hit on.
  bool TouchesRect(const qeInstVia* pin, const qeRect& rect) {
    for (const EnabledLayer& e : m_enabled) {
      const int32_t layer = e.layer;
      if (!(e.anyPin || pin->IsOnLayer(layer)) || !LayerAllowed(pin, layer)) continue;
      if (PinShapesHit(pin, layer, PinPart::Pad, m_scratch, RectTest(m_scratch, rect)) ||
          PinShapesHit(pin, layer, PinPart::Hole, m_scratch, RectTest(m_scratch, rect)))
        return true;
    }
    return false;
  }

  // An enabled layer the pin may be hit on.
  bool HasUsableLayer(const qeInstVia* pin) const {
    // Without the padstack flag every layer the pin uses is allowed, and a
    // layer any pin uses answers without the pin's span.
    const bool flagged = HasStackFlag(pin);
    for (const EnabledLayer& e : m_enabled)
      if (!flagged && e.anyPin) return true;
    for (const EnabledLayer& e : m_enabled)
      if ((e.anyPin || pin->IsOnLayer(e.layer)) && (!flagged || LayerAllowed(pin, e.layer))) return true;
    return false;
  }

  // Calls `visit` with every pin of a candidate that meets the rectangle:
  // all pins of a component lying inside it, else the pins whose box
  // overlaps it and whose pads or hole touch it.
  template <class Visit>
  void PinsInRect(const qeRect& rect, Visit visit) {
    const Candidates candidates(m_mgr);
    candidates.Walk(
        QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP, [&](qeCadPcb* c) { PinsOfInRect(c, rect, visit); },
        FetchPinOrComponent, FetchComponentPinList, FetchComponentPins);
  }

  // The pins of one candidate (a pin, or a component's pins) that meet
  // the rectangle, as PinsInRect takes them.
  template <class Visit>
  void PinsOfInRect(qeCadPcb* c, const qeRect& rect, Visit visit) {
    if (c->GetTypeCode() == QE_TYPE_INSTPIN) {
      auto* pin = static_cast<qeInstVia*>(c);
      if (Selectable(pin) && qeIsRectOverlapping(pin->GetBoundBox(), rect) && TouchesRect(pin, rect))
        visit(pin);
      return;
    }
    const auto* comp = static_cast<const qeInstComp*>(c);
    if (!comp->IsPlaced() || !qeIsRectOverlapping(comp->GetBoundBox(), rect)) return;
    const bool whole = qeIsRectInRect(comp->GetBoundBox(), rect);
    for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) {
      qeInstPin* pin = comp->GetPins().GetAt(k);
      if (pin == nullptr || !Selectable(pin)) continue;
      if (whole ? HasUsableLayer(pin)
                : qeIsRectOverlapping(pin->GetBoundBox(), rect) && TouchesRect(pin, rect))
        visit(pin);
    }
  }

 private:
  template <class Accept>
  void TryPin(qeInstVia* pin, const qePoint& pt, PinPart part, Accept accept) {
    if (!qeIsPointInRect(pt, pin->GetBoundBox())) return;
    for (const EnabledLayer& e : m_enabled) {
      const int32_t layer = e.layer;
      if (!(e.anyPin || pin->IsOnLayer(layer))) continue;
      if (m_best != nullptr && layer >= m_bestLayer) return;
      if (!PinShapesHit(pin, layer, part, m_scratch, PointTest(m_scratch, pt))) continue;
      if (accept(pin, layer)) {
        m_best = pin;
        m_bestLayer = layer;
        return;
      }
    }
  }

  // Pads are looked for on a layer the pin's span reaches, on a layer the
  // board does not know, and on the board's non-conductor layers: whether
  // the layer is one of the last two, for every pin.
  bool AnyPinUses(int32_t layer) const {
    const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
    const qePcbLayer* object = layers != nullptr ? layers->FindLayer(static_cast<uint32_t>(layer)) : nullptr;
    return object == nullptr || (static_cast<uint32_t>(object->GetLayer()) & 0xF0000000u) != 0;
  }

  struct EnabledLayer {
    int32_t layer;
    bool anyPin;
  };

  qeMgrObjCad& m_mgr;
  const qePcbFilter& m_filter;
  const qeLibComp* m_board;
  std::vector<EnabledLayer> m_enabled;
  Scratch m_local;
  Scratch& m_scratch;
  bool m_nameCondition;
  qeInstVia* m_best = nullptr;
  int32_t m_bestLayer = kNoBestLayer;
};

// Every pin of the board: those of components (placed ones only with
// `placedOnly`) and those placed directly.
template <class Visit>
void ForBoardPins(const qeLibComp* board, bool placedOnly, Visit visit) {
  if (board == nullptr) return;
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* c = children.GetAt(i);
    if (c == nullptr) continue;
    if (c->GetTypeCode() == QE_TYPE_INSTPIN) {
      visit(static_cast<qeInstVia*>(c));
    } else if (c->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto* comp = static_cast<const qeInstComp*>(c);
      if (placedOnly && !comp->IsPlaced()) continue;
      for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k)
        if (comp->GetPins().GetAt(k) != nullptr) visit(comp->GetPins().GetAt(k));
    }
  }
}

}  // namespace

bool qeSelHit::IsShownOnUpperLayer(const qeMgrObjCad& mgr, const qePcbFilter& filter, int32_t layer,
                                   const qeCadPcb* instance) {
  const qeLibComp* board = mgr.GetBoard();
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  if (layers == nullptr || instance == nullptr) return false;
  const bool placedStack =
      instance->GetTypeCode() == QE_TYPE_INSTVIA || instance->GetTypeCode() == QE_TYPE_INSTPIN;
  const bool accepted = filter.Accept(instance->GetTypeCode(), kAllItems);
  for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
    const qePcbLayer* object = it.GetNode()->value;
    if (object == nullptr || object->GetLayer() == 0) continue;
    const int32_t id = object->GetLayer();
    if ((static_cast<uint32_t>(id) >> 28) == 1) {
      if (!placedStack || !static_cast<const qeInstVia*>(instance)->IsOnLayer(id)) continue;
      if (object->IsExcluded()) {
        if (id == layer) return false;
        continue;
      }
    }
    if (filter.GetLayerFlag(id) && accepted) return id != layer;
  }
  return false;
}

qeSelHit::ObjectList* qeSelHit::PickPins(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                         ObjectList& target) {
  PinPicker picker(mgr, filter, true);
  if (PointStage(filter)) {
    auto accept = [&](const qeInstVia* pin, int32_t layer) {
      return picker.Selectable(pin) && picker.LayerAllowed(pin, layer);
    };
    // Drill holes count only where no pad is hit.
    qeInstVia* best = picker.BestAtPoints(PinPart::Pad, accept);
    if (best == nullptr) best = picker.BestAtPoints(PinPart::Hole, accept);
    if (best != nullptr) target.AddTail(best);
  }

  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k)
    picker.PinsInRect(Normalized(filter.rects.GetAt(k)), [&](qeInstVia* pin) { add(pin); });

  switch (GetLastStage(filter, target)) {
    case LastStage::Name:
      ForBoardPins(mgr.GetBoard(), false, [&](qeInstVia* pin) {
        if (MatchName(filter, pin)) target.AddTail(pin);
      });
      break;
    case LastStage::WholeType:
      ForBoardPins(mgr.GetBoard(), true, [&](qeInstVia* pin) {
        if (!PinVisible(pin)) return;
        for (auto it = filter.layers.GetIterator(); it.GetNode() != nullptr; it++)
          if (it.GetNode()->value && picker.LayerAllowed(pin, it.GetKey())) {
            target.AddTail(pin);
            return;
          }
      });
      break;
    case LastStage::None:
      break;
  }
  return &target;
}

void qeSelHit::CollectPinNets(qeMgrObjCad& mgr, const qePcbFilter& filter) {
  auto& names = mgr.GetNetNames();
  PinPicker picker(mgr, filter, false);
  auto unknownNet = [&](const qeInstVia* pin) { return !names.Contains(pin->GetNetName()); };
  if (PointStage(filter)) {
    qeInstVia* best = picker.BestAtPoints(PinPart::Pad, [&](const qeInstVia* pin, int32_t layer) {
      return unknownNet(pin) && picker.Selectable(pin) && picker.LayerAllowed(pin, layer);
    });
    if (best != nullptr) names.SetAt(best->GetNetName(), true);
  }
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k)
    picker.PinsInRect(Normalized(filter.rects.GetAt(k)), [&](qeInstVia* pin) {
      if (unknownNet(pin)) names.SetAt(pin->GetNetName(), true);
    });
}

namespace {

// The component's place outline, flattened and placed on the board, into
// the scratch buffer: the number of points, or -1 without a component
// library, an outline or a placement that builds.
int32_t PlacedOutline(const qeInstComp* comp, Scratch& scratch) {
  qeTransform t;
  const qePolygon* outline = comp->GetPlaceOutline();
  if (outline == nullptr || comp->GetLibComp() == nullptr || !comp->BuildPlacementTransform(t))
    return -1;
  const int32_t n = Flatten(*outline, scratch);
  for (int32_t k = 0; k < n; ++k) t.TransformPoint(scratch.GetAt(k));
  return n;
}

// A placed component on an enabled side, else null.
qeInstComp* PlacedComponent(qeCadPcb* c, const qePcbFilter& filter) {
  if (c == nullptr || c->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  auto* comp = static_cast<qeInstComp*>(c);
  return comp->IsPlaced() && filter.GetLayerFlag(comp->GetLayer()) ? comp : nullptr;
}

// Of two components under the point the smaller one is meant: a later hit
// replaces the best when it is narrower or, failing that, less tall.
bool Replaces(const qeInstComp* hit, const qeInstComp* best) {
  const qeRect a = hit->GetBoundBox();
  const qeRect b = best->GetBoundBox();
  return a.GetWidth() < b.GetWidth() || a.GetHeight() < b.GetHeight();
}

// The candidate when it is a placed component on an enabled side that the
// rectangle holds or whose placed outline it touches, and that passes the
// name condition; else null.
qeInstComp* ComponentInRect(qeCadPcb* c, const qePcbFilter& filter, const qeRect& rect, Scratch& scratch) {
  qeInstComp* comp = PlacedComponent(c, filter);
  if (comp == nullptr || !qeIsRectOverlapping(comp->GetBoundBox(), rect)) return nullptr;
  qeTransform t;
  if (comp->GetLibComp() == nullptr || !comp->BuildPlacementTransform(t)) return nullptr;
  bool touches = qeIsRectInRect(comp->GetBoundBox(), rect);
  if (!touches) {
    const int32_t n = PlacedOutline(comp, scratch);
    touches = n >= 0 && qeIsRectTouchingPointList(rect, scratch, n);
  }
  return touches && qeSelHit::MatchName(filter, comp) ? comp : nullptr;
}

// The stages of the shared walk over pins and components: the lines each
// of the three tests reads of the object; the lists of pins and labels;
// the pins and labels.
void FetchForAllComponentTests(const qeCadPcb* c) {
  FetchPinOrComponent(c);
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  const auto* comp = static_cast<const qeInstComp*>(c);
  Fetch(&comp->GetGeometryName());
  Fetch(&comp->GetLabels());
}
void FetchComponentLists(const qeCadPcb* c) {
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  FetchComponentPinList(c);
  const auto& labels = static_cast<const qeInstComp*>(c)->GetLabels();
  if (labels.GetCount() > 0) Fetch(&labels.GetAt(0));
}
void FetchComponentChildren(const qeCadPcb* c) {
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  FetchComponentPins(c);
  FetchRefDesLabels(c);
}

}  // namespace

struct ComponentRectStage::State {
  State(qeMgrObjCad& mgr, const qePcbFilter& f, ListAppender& c)
      : filter(f), claim(c), picker(mgr, f, true), scratch(ScratchOf(mgr, local)) {}
  const qePcbFilter& filter;
  ListAppender& claim;
  PinPicker picker;
  Scratch local;
  Scratch& scratch;
  std::vector<qeObjCad*>* pins = nullptr;
  std::vector<qeObjCad*>* labels = nullptr;
  std::vector<qeObjCad*>* components = nullptr;
};

ComponentRectStage::ComponentRectStage(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                       ListAppender& claim, std::vector<qeObjCad*>* pins,
                                       std::vector<qeObjCad*>* labels,
                                       std::vector<qeObjCad*>* components)
    : m_state(std::make_unique<State>(mgr, filter, claim)) {
  m_state->pins = pins;
  m_state->labels = labels;
  m_state->components = components;
}

ComponentRectStage::~ComponentRectStage() = default;

void ComponentRectStage::Test(qeCadPcb* c, const qeRect& rect) {
  State& s = *m_state;
  auto keep = [&](std::vector<qeObjCad*>& hits, qeObjCad* hit) {
    if (s.claim.Claim(hit)) hits.push_back(hit);
  };
  if (s.pins != nullptr) s.picker.PinsOfInRect(c, rect, [&](qeInstVia* pin) { keep(*s.pins, pin); });
  if (c->GetTypeCode() != QE_TYPE_INSTCOMP) return;
  if (s.labels != nullptr)
    if (qePcbLabel* label = RefDesLabelInRect(*static_cast<qeInstComp*>(c), s.filter, rect))
      keep(*s.labels, label);
  if (s.components != nullptr)
    if (qeInstComp* comp = ComponentInRect(c, s.filter, rect, s.scratch)) keep(*s.components, comp);
}

void GatherTests::FetchAhead(const qeCadPcb* c, int stage) const {
  if (c == nullptr) return;
  const uint32_t code = c->GetTypeCode();
  if (code == QE_TYPE_INSTVIA) {
    if (vias != nullptr && stage == 0) FetchVia(static_cast<const qeInstVia*>(c));
    return;
  }
  if (components == nullptr || (code != QE_TYPE_INSTPIN && code != QE_TYPE_INSTCOMP)) return;
  if (stage == 0)
    FetchForAllComponentTests(c);
  else if (stage == 1)
    FetchComponentLists(c);
  else
    FetchComponentChildren(c);
}

void qeSelHit::CollectComponentRectHits(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                        ListAppender& claim, std::vector<qeObjCad*>* pins,
                                        std::vector<qeObjCad*>* labels,
                                        std::vector<qeObjCad*>* components) {
  ComponentRectStage stage(mgr, filter, claim, pins, labels, components);
  const Candidates candidates(mgr);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    candidates.Walk(
        QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP, [&](qeCadPcb* c) { stage.Test(c, rect); },
        FetchForAllComponentTests, FetchComponentLists, FetchComponentChildren);
  }
}

qeSelHit::ObjectList* qeSelHit::PickComponents(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                               ObjectList& target) {
  const Candidates candidates(mgr);
  const int32_t count = candidates.Count();
  Scratch local;
  Scratch& scratch = ScratchOf(mgr, local);
  const bool named = !PatternEmpty(filter);

  if (PointStage(filter)) {
    qeInstComp* best = nullptr;
    int32_t bestLayer = kNoBestLayer;
    for (int32_t p = 0; p < filter.points.GetCount(); ++p) {
      const qePoint pt = filter.points.GetAt(p);
      for (int32_t i = 0; i < count; ++i) {
        qeInstComp* comp = PlacedComponent(candidates.Of(i, QE_TYPE_INSTCOMP), filter);
        if (comp == nullptr || (best != nullptr && comp->GetLayer() >= bestLayer)) continue;
        if (!qeIsPointInRect(pt, comp->GetBoundBox())) continue;
        const int32_t n = PlacedOutline(comp, scratch);
        if (n < 0 || !qeIsPointInPointList(pt, scratch, 0, n)) continue;
        if (named) {
          if (!MatchName(filter, comp)) continue;
          best = comp;
          bestLayer = comp->GetLayer();
        } else if (best == nullptr) {
          best = comp;
          bestLayer = comp->GetLayer();
        } else if (Replaces(comp, best)) {
          best = comp;  // the best layer stays
        }
      }
    }
    if (best != nullptr) target.AddTail(best);
  }

  ListAppender add(mgr, target);
  for (int32_t k = 0; k < filter.rects.GetCount(); ++k) {
    const qeRect rect = Normalized(filter.rects.GetAt(k));
    candidates.Walk(
        QE_TYPE_INSTCOMP, QE_TYPE_INSTCOMP,
        [&](qeCadPcb* c) {
          if (qeInstComp* comp = ComponentInRect(c, filter, rect, scratch)) add(comp);
        },
        FetchComponent);
  }

  const LastStage last = GetLastStage(filter, target);
  if (last == LastStage::None || mgr.GetBoard() == nullptr) return &target;
  const auto& children = mgr.GetBoard()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* c = children.GetAt(i);
    if (c == nullptr || c->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    if (last == LastStage::Name ? MatchName(filter, c) : PlacedComponent(c, filter) != nullptr)
      target.AddTail(c);
  }
  return &target;
}

}  // namespace qeLibrary
