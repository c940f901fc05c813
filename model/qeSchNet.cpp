/*
 * Models wires as segments within nets and nets within same-net groups. A net owns its segments,
 * dots and labels through one item list, and typed views point into that list, so both must change
 * together. Pins are only linked: the net keeps them by object id and each pin points back to its
 * net. Rectangles build upwards, from segment to net to group.
 */
#include "model/qeSchNet.h"

#include <algorithm>
#include <cmath>

#include "foundation/qeArchive.h"
#include "model/qeSchChildren.h"
#include "model/qeSchInst.h"

namespace qeLibrary {

// ---------------------------------------------------------------- segments

void qeSchNetSeg::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  qeGfxLine::Write(archive);
  archive.WriteString(name);
}

void qeSchNetSeg::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  qeGfxLine::Read(archive);
  if (archive.GetVersion() > QE_VERSION_SCH_SEGNAME_AFTER) archive.ReadString(name);
  XUpdateBoundBox();
}

void qeSchNetSeg::Reset() {
  qeObjCad::Reset();
  qeGfxLine::Reset();
  SetTypeCode(QE_TYPE_SCHNETSEG);
  name.Empty();
}

// The minimum and maximum make the drawing direction irrelevant. A segment from (10, 0) to (2, 0)
// with width 2 has h = 1 and covers x 1 to 11 and y -1 to 1.
void qeSchNetSeg::XUpdateBoundBox() {
  const double h = width / 2;
  SetBoundBox(qeRect(std::min(start.x, end.x) - h, std::min(start.y, end.y) - h,
                     std::max(start.x, end.x) + h, std::max(start.y, end.y) + h));
}

void qeSchNetSeg::Scale(double factor) {
  for (qePoint* p : {&start, &end}) {
    p->x *= factor;
    p->y *= factor;
    p->r *= factor;
    p->z = 0;
  }
  XUpdateBoundBox();
}

qeSchNetSeg* qeSchNetSeg::Clone() const {
  auto* copy = new qeSchNetSeg();
  copy->XCopySch(*this, false);
  copy->start = start;
  copy->end = end;
  copy->width = width;
  copy->name = name;
  return copy;
}

// Works by position among the owning net's dots and gives an empty list when the owner is not a
// net. A dot near both end points is added once, and the dots still belong to the net.
void qeSchNetSeg::GetEndDots(qeContainerVector<qeSchDot*>& dots) const {
  dots.RemoveAll();
  const auto* net = dynamic_cast<const qeSchNet*>(GetOwner());
  if (net == nullptr) return;
  for (int32_t i = 0; i < net->GetDots().GetCount(); ++i) {
    qeSchDot* dot = net->GetDots().GetAt(i);
    if (dot->position.IsNear(QE_SCH_TOLERANCE, start) ||
        dot->position.IsNear(QE_SCH_TOLERANCE, end))
      dots.Add(dot);
  }
}

// ---------------------------------------------------------------- nets

qeSchNet::~qeSchNet() { qeDeleteAll(m_items); }

// Pin links are not part of the record; after reading into a new net they have to be made again
// with AddMember.
void qeSchNet::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive.WriteString(name);
  qeWriteSchItems(archive, m_items);
}

void qeSchNet::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive.ReadString(name);
  // The views point at the old items, so they are emptied before the item list is read and
  // refilled from it below.
  m_labels.RemoveAll();
  m_segments.RemoveAll();
  m_dots.RemoveAll();
  qeReadSchItems(archive, m_items);
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    item->SetOwner(this);
    XAddToView(item);
  }
}

void qeSchNet::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHNET);
  name.Empty();
  qeDeleteAll(m_items);
  m_labels.RemoveAll();
  m_segments.RemoveAll();
  m_dots.RemoveAll();
  m_pins.RemoveAll();
}

// The type code decides the cast, so it must match the object's real class. Items with other codes
// stay in the item list alone.
void qeSchNet::XAddToView(qeCadSch* item) {
  switch (item->GetTypeCode()) {
    case QE_TYPE_SCHLABEL: m_labels.Add(static_cast<qeSchLabel*>(item)); break;
    case QE_TYPE_SCHNETSEG: m_segments.Add(static_cast<qeSchNetSeg*>(item)); break;
    case QE_TYPE_SCHDOT: m_dots.Add(static_cast<qeSchDot*>(item)); break;
    default: break;
  }
}

void qeSchNet::Transform(const qeTransform& transform) {
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    const uint32_t code = item->GetTypeCode();
    if (code == QE_TYPE_SCHLABEL || code == QE_TYPE_SCHDOT || code == QE_TYPE_SCHNETSEG)
      item->Transform(transform);
  }
  // The group's rectangle is merged from its nets, so this net's own has to be current first.
  XUpdateBoundBox();
  auto* group = dynamic_cast<qeSchSameNet*>(GetOwner());
  if (group != nullptr) group->XUpdateBoundBox();
}

void qeSchNet::XUpdateBoundBox() {
  qeRect box;
  bool first = true;
  for (int32_t i = 0; i < m_items.GetCount(); ++i) {
    qeCadSch* item = m_items.GetAt(i);
    if (item == nullptr) continue;
    // A hidden label is passed over before its update, so its own rectangle is not refreshed
    // either.
    if (item->GetTypeCode() == QE_TYPE_SCHLABEL && !static_cast<qeSchLabel*>(item)->IsVisible())
      continue;
    item->XUpdateBoundBox();
    if (first)
      box = item->GetBoundBox();
    else
      box.Merge(item->GetBoundBox());
    first = false;
  }
  SetBoundBox(box);
}

void qeSchNet::Scale(double factor) { qeSchScaleAll(m_items, factor); }

qeSchNet* qeSchNet::Clone() const {
  auto* copy = new qeSchNet();
  copy->XCopySch(*this, false);
  return copy;
}

void qeSchNet::AddMember(qeCadSch* object) {
  if (object == nullptr) return;
  if (object->GetTypeCode() == QE_TYPE_SCHPIN) {
    auto* pin = static_cast<qeSchPin*>(object);
    pin->SetNet(this);
    m_pins.SetAt(pin->GetObjectId(), pin);
    return;
  }
  // The item record has no form for anything outside the family.
  if (!qeIsSchRecordCode(object->GetTypeCode())) return;
  // From here the net owns the object and deletes it on Reset or destruction; an object refused
  // above stays with the caller.
  object->SetOwner(this);
  m_items.Add(object);
  XAddToView(object);
}

// Labels and dots do not widen the result once there is a segment. The stored segment rectangles
// are used as they are, so they must be up to date.
qeRect qeSchNet::GetRect() const {
  if (m_segments.GetCount() == 0) return GetBoundBox();
  qeRect box = m_segments.GetAt(0)->GetBoundBox();
  for (int32_t i = 1; i < m_segments.GetCount(); ++i)
    if (m_segments.GetAt(i) != nullptr) box.Merge(m_segments.GetAt(i)->GetBoundBox());
  return box;
}

// Compares coordinates and ignores the pin links. Only end points count, so a wire passing over
// the pin does not touch it. Each axis is tested separately: an offset of 0.9 tolerances in both x
// and y passes, although the distance is about 1.27 tolerances.
bool qeSchNet::TouchesPin(const qeSchPin* pin) const {
  if (pin == nullptr) return false;
  auto near = [&](const qePoint& p) {
    return std::fabs(p.x - pin->position.x) < QE_SCH_TOLERANCE &&
           std::fabs(p.y - pin->position.y) < QE_SCH_TOLERANCE;
  };
  for (int32_t i = 0; i < m_segments.GetCount(); ++i) {
    const qeSchNetSeg* seg = m_segments.GetAt(i);
    if (seg != nullptr && (near(seg->start) || near(seg->end))) return true;
  }
  return false;
}

// ---------------------------------------------------------------- groups

qeSchSameNet::~qeSchSameNet() { qeDeleteAll(m_nets); }

void qeSchSameNet::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive.WriteString(name);
  qeWriteSchVector(archive, m_nets);
}

void qeSchSameNet::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive.ReadString(name);
  qeReadSchVector(archive, m_nets, this);
}

void qeSchSameNet::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHSAMENET);
  name.Empty();
  qeDeleteAll(m_nets);
}

void qeSchSameNet::XUpdateBoundBox() {
  qeRect box;
  qeSchMergeBounds(m_nets, box);
  SetBoundBox(box);
}

void qeSchSameNet::Scale(double factor) { qeSchScaleAll(m_nets, factor); }

qeSchSameNet* qeSchSameNet::Clone() const {
  auto* copy = new qeSchSameNet();
  copy->XCopySch(*this, false);
  return copy;
}

// Collects object ids in a map so that a pin linked to several nets counts once: nets with pins 5,
// 7 and 7, 9 give 3.
int32_t qeSchSameNet::CountPins() const {
  qeContainerMap<uint32_t, bool> seen;
  for (int32_t i = 0; i < m_nets.GetCount(); ++i) {
    const qeSchNet* net = m_nets.GetAt(i);
    if (net == nullptr) continue;
    for (auto it = net->GetPins().GetIterator(); it.GetNode() != nullptr; it++)
      seen.SetAt(it.GetNode()->key, true);
  }
  return seen.GetCount();
}

qeRect qeSchSameNet::GetRect() const {
  qeRect box;
  for (int32_t i = 0; i < m_nets.GetCount(); ++i)
    if (m_nets.GetAt(i) != nullptr) box.Merge(m_nets.GetAt(i)->GetRect());
  return box;
}

void qeSchSameNet::AddNet(qeSchNet* net) { qeSchAdopt(m_nets, net, this); }

}  // namespace qeLibrary
