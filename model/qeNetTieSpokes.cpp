// The search for the pad a tie's spokes reach, and the spoke summary the
// writers of other formats need.
#include <cmath>

#include "geometry/qeLine.h"
#include "geometry/qeMath.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"

namespace qeLibrary {

namespace {

bool InRect(const qeRect& r, const qePoint& p) {
  return qeIsLessOrEqual(r.GetMinX(), p.x) && qeIsLessOrEqual(p.x, r.GetMaxX()) &&
         qeIsLessOrEqual(r.GetMinY(), p.y) && qeIsLessOrEqual(p.y, r.GetMaxY());
}

void Mark(qeExaminedSet* examined, qeCadPcb* instance) {
  if (!examined->Lookup(instance)) examined->SetAt(instance, true);
}

}  // namespace

// XMatchPadInstance stores its match in m_pInstance, so a later call returns it without a search.
// The first match in child order wins, even when a later pad lies closer.
qeInstVia* qeNetTie::FindConnectedInstance(qeExaminedSet* examined) {
  if (examined == nullptr) return nullptr;
  if (m_pInstance != nullptr) {
    Mark(examined, m_pInstance);
    return m_pInstance;
  }
  // A tie without spokes has no end point to test, so it leaves before the board is walked or a
  // pad marked.
  bool anySpoke = false;
  for (int32_t i = 0; i < m_spokes.GetCount() && !anySpoke; ++i) anySpoke = m_spokes.GetAt(i) != nullptr;
  if (!anySpoke) return nullptr;

  const qeLibComp* board = nullptr;
  for (qeObject* up = GetOwner(); up != nullptr && board == nullptr; up = up->GetOwner())
    if (up->GetTypeCode() == QE_TYPE_LIBBOARD) board = dynamic_cast<const qeLibComp*>(up);
  if (board == nullptr) return nullptr;

  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    bool matched = false;
    if (code == QE_TYPE_INSTCOMP)
      matched = XMatchComponent(static_cast<qeInstComp*>(child), examined);
    else if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA)
      matched = XMatchPadInstance(static_cast<qeInstVia*>(child), examined);
    if (matched) break;
  }
  return m_pInstance;
}

bool qeNetTie::XMatchComponent(qeInstComp* component, qeExaminedSet* examined) {
  if (component == nullptr || examined == nullptr) return false;
  const auto& pins = component->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (XMatchPadInstance(pins.GetAt(i), examined)) return true;
  return false;
}

bool qeNetTie::XMatchPadInstance(qeInstVia* instance, qeExaminedSet* examined) {
  if (instance == nullptr || examined == nullptr || instance->GetLibStack() == nullptr) return false;
  const int32_t layer = GetLayer();
  // The span includes both ends: on an instance from layer 1 to 4, a tie on 4 goes on and a tie on
  // 5 stops.
  if (layer < instance->GetStartLayer() || layer > instance->GetEndLayer() ||
      instance->GetPad(layer) == nullptr)
    return false;
  // Marked before the spokes are tested, so the set also gathers pads that turn out not to match.
  Mark(examined, instance);
  qeRect reach = instance->GetBoundBox();
  // The test uses the bounding box, not the pad's shape; the margin lets a spoke that stops just
  // short of the box still match.
  reach.Inflate(1, 1, 1);
  for (int32_t i = 0; i < m_spokes.GetCount(); ++i) {
    const qeGfxLine* spoke = m_spokes.GetAt(i);
    if (spoke == nullptr) continue;
    // Either end may be the one at the pad. A spoke that crosses the box with both ends outside
    // does not match.
    if (InRect(reach, spoke->end) || InRect(reach, spoke->start)) {
      m_pInstance = instance;
      Mark(examined, instance);
      return true;
    }
  }
  return false;
}

// When no instance is found, the tie keeps its earlier summary untouched.
void qeNetTie::UpdateSpokes(qeExaminedSet* examined) {
  if (examined == nullptr) return;
  const qeInstVia* instance = FindConnectedInstance(examined);
  if (instance == nullptr) return;
  m_directions = 0;
  const qePoint origin = instance->GetOrigin();
  double angle = 0;
  bool anySpoke = false;
  for (int32_t i = 0; i < m_spokes.GetCount(); ++i) {
    const qeGfxLine* spoke = m_spokes.GetAt(i);
    if (spoke == nullptr) continue;
    anySpoke = true;
    const double toStart = origin.GetDistance(spoke->start);
    const double toEnd = origin.GetDistance(spoke->end);
    // The end farther from the pad's origin gives direction and length: with the start at 10 and
    // the end at 40, the length is 40.
    const bool startIsFar = toStart - toEnd > QE_TOLERANCE;
    const qePoint far = startIsFar ? spoke->start : spoke->end;
    const double length = startIsFar ? toStart : toEnd;
    angle = qeLine(origin, far).GetAngle(QE_ANGLE_DEGREE);
    while (qeIsLessOrEqual(360, angle)) angle -= 360;
    while (qeIsLess(angle, 0)) angle += 360;
    auto above = [&](double limit) { return qeIsLess(limit, angle); };
    auto upTo = [&](double limit) { return qeIsLessOrEqual(angle, limit); };
    // The sector limits are turned so that a straight cross and a diagonal one both give four
    // different directions: 0, 90, 180 and 270 become right, up, left and down, and so do 45, 135,
    // 225 and 315.
    if (above(67.5) && upTo(157.5)) {
      m_directions |= DIR_UP;
      m_spokeSize.height = length;
    } else if (above(157.5) && upTo(247.5)) {
      m_directions |= DIR_LEFT;
      m_spokeSize.width = length;
    } else if (above(247.5) && upTo(337.5)) {
      m_directions |= DIR_DOWN;
      m_spokeSize.height = length;
    } else {
      m_directions |= DIR_RIGHT;
      m_spokeSize.width = length;
    }
  }
  if (std::fabs(m_spokeSize.width) < QE_TOLERANCE) m_spokeSize.width = m_spokeSize.height;
  if (std::fabs(m_spokeSize.height) < QE_TOLERANCE) m_spokeSize.height = m_spokeSize.width;
  m_spokeState = anySpoke ? 0 : -1;
  // The last spoke in the list decides the tilt: 135 leaves 45 and gives 45, while 100 leaves 10
  // and gives 0.
  const double a = std::fmod(angle, 90.0);
  m_angle = qeIsLess(22.5, a) && qeIsLessOrEqual(a, 67.5) ? 45 : 0;
  m_center = origin;
}

// Ties of the shapes come first, then the fill's own. A tie is added even when no pad was found
// for it.
void qeNetFill::CollectTies(qeContainerVector<qeNetTie*>* list, qeExaminedSet* examined) const {
  if (list == nullptr || examined == nullptr) return;
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) {
    const qeNetShape* shape = m_shapes.GetAt(i);
    if (shape == nullptr) continue;
    for (int32_t k = 0; k < shape->GetTies().GetCount(); ++k) {
      qeNetTie* tie = shape->GetTies().GetAt(k);
      if (tie == nullptr) continue;
      tie->UpdateSpokes(examined);
      list->Add(tie);
    }
  }
  for (int32_t i = 0; i < m_ties.GetCount(); ++i) {
    qeNetTie* tie = m_ties.GetAt(i);
    if (tie == nullptr) continue;
    tie->UpdateSpokes(examined);
    list->Add(tie);
  }
}

}  // namespace qeLibrary
