/*
 * Decides which schematic objects a pick or a search takes. Match sends an object by its type code
 * to the test of its class, and those tests come down to two questions: XHits for the pick
 * rectangles and point squares, MatchObjectName or MatchName for the pattern. Where a class has
 * both, either one is enough. Instances, pins, groups and nets also match through their labels,
 * nets or items. The half-size has to be set for the current view before pick points are tested,
 * and bound boxes must be up to date.
 */
#include "model/qeSchFilter.h"

#include <initializer_list>

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "model/qeSchematic.h"

namespace qeLibrary {

void qeSchFilter::Write(qeArchive& archive) const {
  qeObjectFilter::Write(archive);
  archive.WriteFlagMap(m_sheets);
  archive << m_halfSize << m_aperture;
}

void qeSchFilter::Read(qeArchive& archive) {
  qeObjectFilter::Read(archive);
  archive.ReadFlagMap(m_sheets);
  // Goes through ReadCoordinates, not >>, because the stored width depends on the archive version.
  archive.ReadCoordinates(&m_halfSize, 1);
  archive >> m_aperture;
}

void qeSchFilter::Clear() {
  qeCadFilter::Clear();
  exactName = false;
  // Set after the base clear, so the default given by the constructor holds whatever the base
  // leaves here.
  matchFlags = MATCH_NO_CASE;
  m_sheets.RemoveAll();
  m_halfSize = 0;
  m_aperture = 5;
}

// An aperture of 5 at a scale of 100 gives a half-size of 0.05. The result is stored, so a later
// SetAperture has no effect on it until this is called again.
void qeSchFilter::SetViewScale(double scale) { m_halfSize = scale == 0 ? 0 : m_aperture / scale; }

// ---------------------------------------------------------------- geometry

qeRect qeSchFilter::XPickSquare(const qePoint& p) const {
  return qeRect(p.x - m_halfSize, p.y - m_halfSize, p.x + m_halfSize, p.y + m_halfSize);
}

// Runs the test on each pick rectangle, then on the square of each pick point, and stops at the
// first hit.
template <class Test>
bool qeSchFilter::XHits(Test test) const {
  for (int32_t i = 0; i < rects.GetCount(); ++i)
    if (test(rects.GetAt(i))) return true;
  for (int32_t i = 0; i < points.GetCount(); ++i)
    if (test(XPickSquare(points.GetAt(i)))) return true;
  // Without geometry an empty filter takes everything. With only a pattern the answer is false,
  // which leaves the decision to the name tests.
  return !HasGeometry() && GetText().IsEmpty();
}

bool qeSchFilter::HitsRect(const qeRect& rect) const {
  return XHits([&](const qeRect& pick) { return qeIsRectOverlapping(pick, rect); });
}

bool qeSchFilter::HitsLine(const qeLine& line) const {
  return XHits([&](const qeRect& pick) { return qeLineIntersectsRect(line, pick); });
}

// ---------------------------------------------------------------- names

bool qeSchFilter::MatchObjectName(const qeCadSch* object) const {
  if (object == nullptr) return false;
  // An empty pattern passes here, so the class tests check for a non-empty one first; otherwise a
  // pick by geometry would take objects it never touched.
  if (GetText().IsEmpty()) return true;
  auto any = [&](std::initializer_list<qeString> texts) {
    for (const qeString& t : texts)
      if (MatchName(t)) return true;
    return false;
  };
  switch (object->GetTypeCode()) {
    case QE_TYPE_SCHSAMENET:
      if (MatchName(static_cast<const qeSchSameNet*>(object)->name)) return true;
      break;
    case QE_TYPE_SCHINST: {
      const auto* inst = static_cast<const qeSchInst*>(object);
      if (any({inst->refDes, inst->partName, inst->extraText2, inst->symbolName, inst->GetValue(),
               inst->extraText1}))
        return true;
      break;
    }
    case QE_TYPE_SCHPIN: {
      const auto* pin = static_cast<const qeSchPin*>(object);
      if (any({pin->netName, pin->pinName, pin->firstText})) return true;
      break;
    }
    case QE_TYPE_SCHLABEL:
      if (MatchName(static_cast<const qeSchLabel*>(object)->GetLabelText())) return true;
      break;
    default: break;
  }
  // GetNext returns the name and moves on, so the loop header has no step of its own.
  for (auto it = GetTypeNameIterator(object->GetTypeCode()); it.GetNode() != nullptr;) {
    const qeString name = it.GetNext();
    qeString value = object->GetAttribute(name);
    if (value.IsEmpty()) value = object->GetAttributeValue(name);
    // Empty values are passed over, so a missing attribute cannot satisfy a pattern that accepts
    // empty text.
    if (!value.IsEmpty() && MatchName(value)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- classes

bool qeSchFilter::Match(const qeCadSch* object) const {
  if (object == nullptr) return false;
  // The casts below rely on the type code alone, so it has to agree with the object's real class.
  switch (object->GetTypeCode()) {
    case QE_TYPE_SCHSHAPE: return MatchShape(static_cast<const qeSchShape*>(object));
    case QE_TYPE_SCHLABEL: return MatchLabel(static_cast<const qeSchLabel*>(object));
    case QE_TYPE_SCHDOT: return MatchDot(static_cast<const qeSchDot*>(object));
    case QE_TYPE_SCHINST: return MatchInstance(static_cast<const qeSchInst*>(object));
    case QE_TYPE_SCHPIN: return MatchPin(static_cast<const qeSchPin*>(object));
    case QE_TYPE_SCHSAMENET: return MatchSameNet(static_cast<const qeSchSameNet*>(object));
    case QE_TYPE_SCHNET: return MatchNet(static_cast<const qeSchNet*>(object));
    case QE_TYPE_SCHNETSEG: return MatchNetSeg(static_cast<const qeSchNetSeg*>(object));
    default: return false;
  }
}

// Only the edges count, so a click well inside an outline misses. A shape with fewer than two
// vertices has no edge and never matches.
bool qeSchFilter::MatchShape(const qeSchShape* shape) const {
  if (shape == nullptr || shape->GetOutline() == nullptr) return false;
  const qePolygon& outline = *shape->GetOutline();
  // Open edges only: the closing edge back to the first vertex is no
  // pick target, and arcs count as their chords.
  for (int32_t i = 0; i + 1 < outline.GetCount(); ++i)
    if (HitsLine(qeLine(outline.GetAt(i), outline.GetAt(i + 1)))) return true;
  return false;
}

bool qeSchFilter::MatchLabel(const qeSchLabel* label) const {
  if (label == nullptr) return false;
  // Hidden labels drop out of picks only; a search by name alone still finds them.
  if (HasGeometry() && !label->IsVisible()) return false;
  if (!GetText().IsEmpty() && MatchObjectName(label)) return true;
  return HitsRect(label->GetBoundBox());
}

bool qeSchFilter::MatchDot(const qeSchDot* dot) const {
  return dot != nullptr && HitsRect(dot->GetBoundBox());
}

bool qeSchFilter::MatchInstance(const qeSchInst* inst) const {
  // Instances of symbolKind 1 are refused before any geometry or name is tried.
  if (inst == nullptr || inst->symbolKind == 1) return false;
  // Tests the body, not the bound box, which would also take clicks in the empty space between the
  // body and its labels.
  if (HitsRect(inst->GetBodyRect())) return true;
  for (int32_t i = 0; i < inst->GetLabels().GetCount(); ++i)
    if (MatchLabel(inst->GetLabels().GetAt(i))) return true;
  return !GetText().IsEmpty() && MatchObjectName(inst);
}

bool qeSchFilter::MatchPin(const qeSchPin* pin) const {
  if (pin == nullptr) return false;
  const qePoint& at = pin->position;
  // The position becomes a rectangle of no size, so it is hit when it lies in a pick area.
  if (HitsRect(qeRect(at.x, at.y, at.x, at.y)) || HitsLine(pin->stroke)) return true;
  const qeSchInst* owner = pin->GetOwnerSchInst();
  // The pin's labels are tried only when the owning instance does not match itself.
  if (owner == nullptr || !MatchInstance(owner)) {
    for (int32_t i = 0; i < pin->GetLabels().GetCount(); ++i)
      if (MatchLabel(pin->GetLabels().GetAt(i))) return true;
  }
  return !GetText().IsEmpty() && MatchObjectName(pin);
}

bool qeSchFilter::MatchSameNet(const qeSchSameNet* group) const {
  if (group == nullptr) return false;
  for (int32_t i = 0; i < group->GetNets().GetCount(); ++i)
    if (MatchNet(group->GetNets().GetAt(i))) return true;
  return !GetText().IsEmpty() && MatchObjectName(group);
}

bool qeSchFilter::MatchNet(const qeSchNet* net) const {
  if (net == nullptr) return false;
  // Each item goes back through Match, so whatever class it has, its own test applies.
  for (int32_t i = 0; i < net->GetItems().GetCount(); ++i)
    if (Match(net->GetItems().GetAt(i))) return true;
  return !GetText().IsEmpty() && MatchName(net->name);
}

bool qeSchFilter::MatchNetSeg(const qeSchNetSeg* seg) const {
  return seg != nullptr && HitsLine(qeLine(seg->start, seg->end));
}

}  // namespace qeLibrary
