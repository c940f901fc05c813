/*
 * Keeps one result of the net-length engine: a path of traces with its pins, vias and net names.
 * The lists are created on first use, and the getters for traces, pins and names return a shared
 * empty list until then. CollectVias works from the stored path, so the traces have to be set
 * before it, and SelectVias needs the set it built. The objects are borrowed from elsewhere,
 * except that the traces are deleted here when m_ownsTraces is set.
 */
#include "ui/qeNetLengthResultItem.h"

#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrConnection.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

template <class List>
const List& OrEmpty(const std::unique_ptr<List>& list) {
  // One empty list per list type, living to the end of the program, so the returned reference
  // stays valid. A reference to a real list ends with ReleaseLists.
  static const List empty;
  return list != nullptr ? *list : empty;
}

// The layer a segment connects on at one end: a guide's end point lies on
// its second layer.
int32_t LayerAtEnd(const qeNetSeg& segment, int end) {
  if (end == 2 && segment.GetTypeCode() == QE_TYPE_NETSEGGUIDE)
    return static_cast<const qeNetSegGuide&>(segment).GetSecondLayer();
  return segment.GetLayer();
}

}  // namespace

qeNetLengthResultItem::~qeNetLengthResultItem() { ReleaseLists(); }

const qeNetLengthResultItem::TraceList& qeNetLengthResultItem::GetTraces() const { return OrEmpty(m_path); }

void qeNetLengthResultItem::AddTrace(qeNetTrace* trace) {
  if (m_path == nullptr) m_path = std::make_unique<TraceList>();
  m_path->Add(trace);
}

void qeNetLengthResultItem::SetTraces(const TraceList& traces) {
  // The assignment below copies pointers, not traces. Vias collected from an earlier path stay in
  // the set, since CollectVias only adds to it.
  if (m_path == nullptr) m_path = std::make_unique<TraceList>();
  *m_path = traces;
}

const qeNetLengthResultItem::PinList& qeNetLengthResultItem::GetPins() const { return OrEmpty(m_pins); }

void qeNetLengthResultItem::AddPin(qeInstPin* pin) {
  if (m_pins == nullptr) m_pins = std::make_unique<PinList>();
  // A linear search instead of a set, because the list has to keep the order in which the pins
  // were passed.
  for (int32_t i = 0; i < m_pins->GetCount(); ++i)
    if (m_pins->GetAt(i) == pin) return;
  m_pins->Add(pin);
}

bool qeNetLengthResultItem::ContainsPin(const qeInstPin* pin) const {
  if (pin == nullptr) return false;
  // Tested separately, since SetStartPin does not put the pin into the list.
  if (pin == m_startPin) return true;
  const PinList& pins = GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (pins.GetAt(i) == pin) return true;
  return false;
}

bool qeNetLengthResultItem::CrossesNets() const {
  // Just the listed pins are compared; a start pin that was not added with AddPin does not count.
  // The item's net name must be set first, and CopyFrom does not bring it along.
  const PinList& pins = GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (pins.GetAt(i) != nullptr && pins.GetAt(i)->GetNetNameRef() != m_netName) return true;
  return false;
}

const qeNetLengthResultItem::NameList& qeNetLengthResultItem::GetNetNames() const { return OrEmpty(m_netNames); }

void qeNetLengthResultItem::SetNetNames(const NameList& names) {
  if (m_netNames == nullptr) m_netNames = std::make_unique<NameList>();
  *m_netNames = names;
}

// The net name, end pin, path and vias are not taken over. The lists are duplicated, so a pin
// added to this item later does not show up in the parent; a list the parent lacks is dropped here
// too.
void qeNetLengthResultItem::CopyFrom(const qeNetLengthResultItem* parent) {
  if (parent == nullptr) return;
  m_name = parent->m_name;
  m_startPin = parent->m_startPin;
  m_pins = parent->m_pins != nullptr ? std::make_unique<PinList>(*parent->m_pins) : nullptr;
  m_netNames = parent->m_netNames != nullptr ? std::make_unique<NameList>(*parent->m_netNames) : nullptr;
}

qeInstVia* qeNetLengthResultItem::FindSegmentEndVia(qeLibBoard* board, const qeNetSeg* segment, int end) {
  if (board == nullptr || segment == nullptr) return nullptr;
  // The connection steps leave the segments at trace and guide ends a link
  // to that same record; only the joints inside a trace need the lookup.
  const qeNetConn* conn = end == 1 ? segment->GetStartConnection() : segment->GetEndConnection();
  if (conn == nullptr) {
    // The lookup needs the point and the layer of the same end: for a guide, end 1 uses GetLayer
    // and end 2 uses GetSecondLayer.
    const qePoint& at = end == 1 ? segment->start : segment->end;
    conn = board->GetConnectionManager().FindConnection(at.x, at.y, static_cast<uint32_t>(LayerAtEnd(*segment, end)));
  }
  if (conn == nullptr) return nullptr;
  const auto& objects = conn->GetObjects();
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    qeCadPcb* object = objects.GetAt(i);
    // The type code is checked before the cast, since a connection can hold other kinds of
    // objects.
    if (object == nullptr || object->GetTypeCode() != QE_TYPE_INSTVIA) continue;
    auto* via = static_cast<qeInstVia*>(object);
    if (via->GetNetName().IsEqual(segment->GetNetName(), true)) return via;
  }
  return nullptr;
}

void qeNetLengthResultItem::CollectVias(qeLibBoard* board) {
  const TraceList& path = GetTraces();
  for (int32_t t = 0; t < path.GetCount(); ++t) {
    const qeNetTrace* trace = path.GetAt(t);
    if (trace == nullptr) continue;
    const auto& segments = trace->GetSegments();
    // Adjoining segments meet at the same via: with segments A-B and B-C and a via at B, it is
    // found as the end of the first and the start of the second. The set keeps it once, so
    // GetViaCount gives 1.
    for (int32_t s = 0; s < segments.GetCount(); ++s)
      for (int end : {1, 2})
        if (qeInstVia* via = FindSegmentEndVia(board, segments.GetAt(s), end)) {
          // Created at the first hit, so GetVias stays null for a path without vias.
          if (m_vias == nullptr) m_vias = std::make_unique<ViaSet>();
          m_vias->insert(via);
        }
  }
}

void qeNetLengthResultItem::SelectSegments(qeLibBoard* board) const {
  if (board == nullptr) return;
  const TraceList& path = GetTraces();
  for (int32_t t = 0; t < path.GetCount(); ++t) {
    if (path.GetAt(t) == nullptr) continue;
    const auto& segments = path.GetAt(t)->GetSegments();
    for (int32_t s = 0; s < segments.GetCount(); ++s)
      if (segments.GetAt(s) != nullptr) board->GetSelectionManager().SetObjectMode(segments.GetAt(s), true, 1);
  }
}

void qeNetLengthResultItem::SelectPins(qeLibBoard* board) const {
  if (board == nullptr) return;
  const PinList& pins = GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (pins.GetAt(i) != nullptr) board->GetSelectionManager().SetObjectMode(pins.GetAt(i), true, 1);
}

void qeNetLengthResultItem::SelectVias(qeLibBoard* board) const {
  if (board == nullptr || m_vias == nullptr) return;
  for (qeInstVia* via : *m_vias) board->GetSelectionManager().SetObjectMode(via, true, 1);
}

void qeNetLengthResultItem::ReleaseLists() {
  // The owned traces are deleted while the list still holds their pointers. Clearing the flag and
  // the list makes a second call, such as the one from the destructor, do nothing more.
  if (m_ownsTraces && m_path != nullptr)
    for (int32_t i = 0; i < m_path->GetCount(); ++i) delete m_path->GetAt(i);
  m_ownsTraces = false;
  m_path.reset();
  m_pins.reset();
  m_vias.reset();
  m_netNames.reset();
}

}  // namespace qeLibrary
