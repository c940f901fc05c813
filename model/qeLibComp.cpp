#include "model/qeLibComp.h"

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "model/qeChildWalk.h"
#include "model/qeLibBoard.h"
#include "model/qeLibClassName.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibStack.h"
#include "model/qeNetSeg.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

bool InRange(uint32_t code, uint32_t first, uint32_t last) { return code >= first && code <= last; }

// A designator in capitals, as components are entered and asked for.
qeFoldedName UpperKey(const qeString& text) { return qeFoldedName(text, qeFoldedName::UPPER); }

// The writer stores no empty entry, so one in a document is damage: it
// goes once the list is read, and the user hears of it, instead of every
// walk over the children meeting it.
void DropEmptyChildren(qeContainerVector<qeCadPcb*>& children) {
  const int32_t count = children.GetCount();
  int32_t empty = 0;
  for (int32_t i = 0; i < count; ++i) empty += children.GetAt(i) == nullptr ? 1 : 0;
  if (empty == 0) return;
  qeContainerVector<qeCadPcb*> kept;
  kept.SetCapacity(count - empty);
  for (int32_t i = 0; i < count; ++i)
    if (qeCadPcb* child = children.GetAt(i)) kept.Add(child);
  children = kept;
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_EMPTY_CHILDREN_D", empty);
}

// Children that are written: derived traces are rebuilt after loading.
bool IsStored(const qeCadPcb* child, uint32_t version) {
  return child != nullptr && child->GetTypeCode() != QE_TYPE_NETTRACE &&
         qeIsTypedCode(child->GetTypeCode(), version);
}

void AddCount(qeContainerMap<qeString, int32_t>& counts, const qeString& key) {
  counts.SetAt(key, counts.Lookup(key) + 1);
}

}  // namespace

namespace {

// The container an object is, if any. A board's link asks this for every
// pin and via it links, nearly always of a board itself: that exact class
// is told by its type alone, without the search of a dynamic cast.
const qeLibComp* AsContainer(const qeCadPcb* object) {
  if (object != nullptr && typeid(*object) == typeid(qeLibBoard)) return static_cast<const qeLibBoard*>(object);
  return dynamic_cast<const qeLibComp*>(object);
}

}  // namespace

qeMgrPcbLib* qeGetBoardLibrary(const qeCadPcb* board) {
  const qeLibComp* container = AsContainer(board);
  return container != nullptr ? container->GetLibraryManager() : nullptr;
}

qeMgrPart* qeGetBoardParts(const qeCadPcb* board) {
  const qeLibComp* container = AsContainer(board);
  return container != nullptr ? container->GetPartManager() : nullptr;
}

qeLibComp::~qeLibComp() {
  XDeleteChildren();
  XClearMaps();
}

void qeLibComp::XDeleteChildren() {
  ++m_childEdits;
  // A board's children lie scattered over the heap: each delete first reads
  // the object's table pointer and its owned buffers' addresses, so the
  // objects some places ahead are asked for while one is freed.
  constexpr int32_t kAhead = 8;
  const int32_t n = m_children.GetCount();
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(m_children.GetAt(i + kAhead));
      if (ahead != nullptr) {
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
      }
    }
    delete m_children.GetAt(i);
  }
  m_children.RemoveAll();
}

void qeLibComp::XClearMaps() {
  m_components.Clear();
  m_pins.RemoveAll();
  for (auto it = m_vias.GetIterator(); it.GetNode() != nullptr; it++) delete it.GetNode()->value;
  m_vias.RemoveAll();
}

void qeLibComp::Write(qeArchive& archive) const {
  qePcbLib::Write(archive);
  int32_t count = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i)
    if (IsStored(m_children.GetAt(i), archive.GetVersion())) ++count;
  archive << count;
  for (int32_t i = 0; i < m_children.GetCount(); ++i)
    if (IsStored(m_children.GetAt(i), archive.GetVersion()))
      WriteTypedObject(archive, m_children.GetAt(i));
  archive << m_packageClass << m_kind;
  archive.WriteCoordinates(&m_extraNumber, 1);
  archive << m_nextPinIndex;
}

void qeLibComp::Read(qeArchive& archive) {
  qePcbLib::Read(archive);
  // The maps name the children about to go.
  XClearMaps();
  XDeleteChildren();
  // As each child is read, while it is at hand: its box merged, in list
  // order as XUpdateBoundBox merges them, and a plain component carrying a
  // GDS array noted for the revive (which keeps the box), and the placed
  // components counted for their designator table. Walking the children
  // again afterwards waited on each of them. The components' texts are
  // measured beside the reading, a run at a time once a child is read
  // whole, and the last of them when the list is in; the visitor merges
  // only the components' own stored boxes.
  qeLabelMeasureBatch labels;
  struct Visitor final : qeTypedListVisitor {
    explicit Visitor(qeLabelMeasureBatch& labels) : labels(labels) {}
    void Visit(int32_t index, qeCadPcb* child) override {
      box.Merge(child->GetBoundBox());
      if (qeIsStoredGdsComponent(child)) gdsComponents.push_back(index);
      if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
        ++components;
        designatorBytes += static_cast<size_t>(static_cast<const qeInstComp*>(child)->GetRefDes().GetLength());
      }
      labels.MeasureAhead();
    }
    qeLabelMeasureBatch& labels;
    qeRect box;
    std::vector<int32_t> gdsComponents;
    size_t components = 0;
    size_t designatorBytes = 0;
  } visitor(labels);
  qeReadTypedList(archive, m_children, visitor);
  m_filingRoom = {visitor.components, visitor.designatorBytes};
  labels.Measure();
  if (archive.HasFailed()) return;
  qeReviveGdsComponents(m_children, visitor.gdsComponents);
  DropEmptyChildren(m_children);
  archive >> m_packageClass >> m_kind;
  archive.ReadCoordinates(&m_extraNumber, 1);
  archive >> m_nextPinIndex;
  SetBoundBox(visitor.box);
}

void qeLibComp::ReadObject(qeArchive& archive, qeCadPcb*& slot) {
  ReadRegisteredObject(archive, slot, QE_TYPE_LIBCOMP);
}

void qeLibComp::Reset() {
  qePcbLib::Reset();
  XDeleteChildren();
  m_kind = 0;
  m_pinPadstack = nullptr;
  m_extraNumber = 0;
  XClearMaps();
}

void qeLibComp::Transform(const qeTransform& transform) {
  for (int32_t i = 0; i < m_children.GetCount(); ++i)
    if (m_children.GetAt(i) != nullptr) m_children.GetAt(i)->Transform(transform);
}

void qeLibComp::XUpdateBoundBox() {
  qeRect box;
  const int32_t count = m_children.GetCount();
  // The children lie scattered over the heap: the box some places ahead is
  // asked for while this one is merged.
  constexpr int32_t kAhead = 16;
  for (int32_t i = 0; i < count; ++i) {
    if (i + kAhead < count && m_children.GetAt(i + kAhead) != nullptr)
      __builtin_prefetch(&m_children.GetAt(i + kAhead)->GetBoundBox());
    if (m_children.GetAt(i) != nullptr) box.Merge(m_children.GetAt(i)->GetBoundBox());
  }
  SetBoundBox(box);
}

void qeLibComp::Link(qeCadPcb* board) {
  if (GetTypeCode() == QE_TYPE_LIBBOARD || board == nullptr || m_children.GetCount() == 0) return;
  // Registration is rebuilt from the children, so linking twice does not
  // list a via twice.
  XClearMaps();
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr) continue;
    RegisterChild(child);
    child->Link(board);
    if (child->GetTypeCode() == QE_TYPE_INSTPIN) {
      qeLibStack* stack = static_cast<qeInstPin*>(child)->GetLibStack();
      if (stack != nullptr) m_pinPadstack = stack;
    }
  }
}

bool qeLibComp::AddChild(qeCadPcb* object) {
  if (object == nullptr) return false;
  object->SetOwner(this);
  m_children.Add(object);
  object->XUpdateBoundBox();
  qeRect box = GetBoundBox();
  box.Merge(object->GetBoundBox());
  SetBoundBox(box);
  return RegisterChild(object);
}

void qeLibComp::FileComponents() {
  // Room for the designators counted as the children were read, made at
  // once: grown name by name, the table copied itself over and over.
  m_components.Reserve(m_filingRoom.names, m_filingRoom.bytes);
  const int32_t count = m_children.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    // The child's first line and, once that is in, a component's
    // designator bytes are asked for ahead of hashing them.
    if (i + 16 < count) __builtin_prefetch(m_children.GetAt(i + 16));
    if (i + 8 < count) {
      const qeCadPcb* ahead = m_children.GetAt(i + 8);
      if (ahead != nullptr && ahead->GetTypeCode() == QE_TYPE_INSTCOMP)
        __builtin_prefetch(static_cast<const qeInstComp*>(ahead)->GetRefDes().GetText());
    }
    qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* comp = static_cast<qeInstComp*>(child);
    m_components.Set(UpperKey(comp->GetRefDes()).View(), comp);
  }
}

bool qeLibComp::RegisterFiledChild(qeCadPcb* object) {
  if (object->GetTypeCode() != QE_TYPE_INSTCOMP) return RegisterChild(object);
  ++m_childEdits;
  return true;
}

bool qeLibComp::RegisterChild(qeCadPcb* object) {
  ++m_childEdits;
  const uint32_t code = object->GetTypeCode();
  if (code == QE_TYPE_PCBLABEL) {
    if (auto* label = dynamic_cast<qePcbLabel*>(object)) {
      qeRect box = label->GetBoundBox();
      label->BuildStrokes(&box);
      // Without strokes the box stays as stored: growing it by the pen on
      // every registration would widen it with each read and save.
      if (label->GetStrokeCount() > 0) label->SetBoundBox(box);
    }
    return true;
  }
  if (InRange(code, QE_TYPE_PCBDIM, QE_TYPE_PCBSHAPE) ||
      code == QE_TYPE_NETFILL || InRange(code, QE_TYPE_NETTIE, QE_TYPE_NETTRACE) ||
      InRange(code, QE_TYPE_NETSEG, QE_TYPE_NETSEGARC) ||
      InRange(code, QE_TYPE_GBRSHAPE, QE_TYPE_GBRLINE))
    return true;
  switch (code) {
    case QE_TYPE_INSTCOMP: {
      auto* comp = static_cast<qeInstComp*>(object);
      m_components.Set(UpperKey(comp->GetRefDes()).View(), comp);
      return true;
    }
    case QE_TYPE_INSTPIN: {
      auto* pin = static_cast<qeInstPin*>(object);
      if (pin->GetPinIndex() == -1)
        pin->SetPinIndex(m_nextPinIndex++);
      else if (m_nextPinIndex < pin->GetPinIndex() + 1)
        m_nextPinIndex = pin->GetPinIndex() + 1;
      m_pins.SetAt(pin->GetPinNumber(), pin);
      return true;
    }
    case QE_TYPE_INSTVIA: {
      auto* via = static_cast<qeInstVia*>(object);
      const qeString& name = via->GetGeometryName();
      ViaList* list = m_vias.Lookup(name);
      if (list == nullptr) {
        list = new ViaList();
        m_vias.SetAt(name, list);
      }
      list->Add(via);
      return true;
    }
    default:
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_OBJPCBLIB_CANNOTADD_SS",
                  qeClassName(*object).GetText(), qeClassName(*this).GetText());
      return false;
  }
}

void qeLibComp::UnregisterChild(qeCadPcb* object) {
  if (object == nullptr) return;
  ++m_childEdits;
  // Look under the current name first; fall back to a walk of the map when
  // the object was renamed after it was entered.
  const auto drop = [object](auto& map, const qeString& key) {
    if (map.Lookup(key) == object) {
      map.RemoveKey(key);
      return;
    }
    for (auto it = map.GetIterator(); it.GetNode() != nullptr; it++) {
      if (it.GetNode()->value == object) {
        map.RemoveNode(it.GetNode());
        return;
      }
    }
  };
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTCOMP: {
      const qeFoldedName key = UpperKey(static_cast<qeInstComp*>(object)->GetRefDes());
      if (m_components.Find(key.View()) == object) {
        m_components.Remove(key.View());
        break;
      }
      // Renamed since: the entry of the first designator in byte order
      // that names it goes.
      std::string first;
      bool found = false;
      m_components.ForEach([&](std::string_view name, qeInstComp* comp) {
        if (comp == object && (!found || name < std::string_view(first))) {
          first.assign(name);
          found = true;
        }
      });
      if (found) m_components.Remove(first);
      break;
    }
    case QE_TYPE_INSTPIN:
      drop(m_pins, static_cast<qeInstPin*>(object)->GetPinNumber());
      break;
    case QE_TYPE_INSTVIA: {
      auto* via = static_cast<qeInstVia*>(object);
      ViaList* list = m_vias.Lookup(via->GetGeometryName());
      const auto holds = [via](const ViaList* vias) {
        for (int32_t i = 0; vias != nullptr && i < vias->GetCount(); ++i)
          if (vias->GetAt(i) == via) return true;
        return false;
      };
      if (!holds(list)) {
        list = nullptr;
        for (auto it = m_vias.GetIterator(); it.GetNode() != nullptr && list == nullptr; it++)
          if (holds(it.GetNode()->value)) list = it.GetNode()->value;
      }
      if (list != nullptr) list->Remove(via);
      break;
    }
    default:
      break;
  }
}

bool qeLibComp::RemoveChild(qeCadPcb* object) {
  if (object == nullptr) return false;
  ++m_childEdits;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    if (m_children.GetAt(i) == object) {
      m_children.RemoveAt(i);
      break;
    }
  }
  UnregisterChild(object);
  delete object;
  XUpdateBoundBox();
  return true;
}

void qeLibComp::NormalizeAngles() {
  // Each child's angle is its own (a component's with its pins' and
  // labels'), and the walk over a large board's children mostly waits on
  // memory: ranges of them go side by side.
  qeSplitAcrossThreads(m_children.GetCount(), [this](int32_t from, int32_t to) {
    qeWalkChildRange(m_children, from, to, [](qeCadPcb* child, int32_t) {
      if (qeTypeFamily(child->GetTypeCode()) == QE_TYPE_PCBINST) {
        static_cast<qePcbInst*>(child)->NormalizeAngle();
      } else if (child->GetTypeCode() == QE_TYPE_PCBLABEL) {
        if (auto* label = dynamic_cast<qePcbLabel*>(child))
          label->angle = qeNormalizeAngleValue(label->angle);
      }
    });
  });
}

qeLibComp* qeLibComp::Clone() const {
  auto* copy = new qeLibComp();
  copy->CopyFrom(*this);
  return copy;
}

void qeLibComp::CopyFrom(const qeLibComp& other) {
  if (this == &other) return;
  Reset();
  qePcbLib::CopyFrom(other);
  for (int32_t i = 0; i < other.m_children.GetCount(); ++i) {
    const qeCadPcb* child = other.m_children.GetAt(i);
    if (child == nullptr) continue;
    qeCadPcb* copy = child->Clone();
    copy->SetOwner(this);
    m_children.Add(copy);
  }
  m_packageClass = other.m_packageClass;
  m_kind = other.m_kind;
  m_pinPadstack = other.m_pinPadstack;
  m_extraNumber = other.m_extraNumber;
}

qeInstComp* qeLibComp::FindComponent(const qeString& refdes, bool loose) const {
  qeInstComp* found = m_components.Find(UpperKey(refdes).View());
  if (found != nullptr || !loose) return found;

  // A gate or section letter after the designator: U12A is U12.
  int end = refdes.GetLength();
  while (end > 1 && refdes.GetAt(end - 1) >= 'A' && refdes.GetAt(end - 1) <= 'Z') --end;
  if (end < refdes.GetLength()) {
    found = m_components.Find(UpperKey(refdes.GetSubstLeft(end)).View());
    if (found != nullptr) return found;
  }

  // A numbered copy: R5-2 is R5.
  const char* text = refdes;
  int dash = -1;
  for (int i = refdes.GetLength() - 1; i >= 1; --i) {
    if (text[i] == '-') {
      dash = i;
      break;
    }
  }
  if (dash < 0 || dash + 1 >= refdes.GetLength()) return nullptr;
  for (int i = dash + 1; i < refdes.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return nullptr;
  return m_components.Find(UpperKey(refdes.GetSubstLeft(dash)).View());
}

bool qeLibComp::GetBoardOutlineRect(qeRect& rect) const {
  rect = qeRect();
  bool found = false;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr) continue;
    if ((static_cast<uint32_t>(child->GetLayer()) & ~0xFFFu) == 0x10001000u) {
      rect.Merge(child->GetBoundBox());
      found = true;
      continue;
    }
    if (child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    const qeLibComp* sub = comp->GetLibComp();
    if (sub == nullptr || ((sub->GetKind() >> 24) & 0xFF) != KIND_SUB_BOARD_BYTE) continue;
    qeRect inner;
    qeTransform t;
    if (!sub->GetBoardOutlineRect(inner) || !comp->BuildPlacementTransform(t)) continue;
    rect.Merge(t.GetTransformedRect(inner));
    found = true;
  }
  return found;
}

bool qeLibComp::AllPinStacksFlip() const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    const qeLibStack* stack = static_cast<const qeInstPin*>(child)->GetLibStack();
    if (stack != nullptr && stack->GetFlipMode() == qeLibStack::FLIP_NONE) return false;
  }
  return true;
}

int32_t qeLibComp::CountReviews() const {
  int32_t count = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i)
    if (m_children.GetAt(i) != nullptr && m_children.GetAt(i)->GetTypeCode() == QE_TYPE_PCBREVIEW)
      ++count;
  return count;
}

int32_t qeLibComp::CountNetPins(const qeString& net) const {
  int32_t count = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
    for (int32_t j = 0; j < pins.GetCount(); ++j)
      if (pins.GetAt(j) != nullptr && qeCompareText(pins.GetAt(j)->GetNetName(), net) == 0) ++count;
  }
  return count;
}

int32_t qeLibComp::CountNetVias(const qeString& net) const {
  int32_t count = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTVIA &&
        qeCompareText(static_cast<const qeInstVia*>(child)->GetNetName(), net) == 0)
      ++count;
  }
  return count;
}

void qeLibComp::CountPinsPerNet(qeContainerMap<qeString, int32_t>& counts) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
    for (int32_t j = 0; j < pins.GetCount(); ++j)
      if (pins.GetAt(j) != nullptr) AddCount(counts, pins.GetAt(j)->GetNetName());
  }
}

void qeLibComp::CountViasPerNet(qeContainerMap<qeString, int32_t>& counts) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_INSTVIA)
      AddCount(counts, static_cast<const qeInstVia*>(child)->GetNetName());
  }
}

void qeLibComp::CollectPinKeysOfNet(const qeString& net,
                                    qeContainerMap<qeString, qeString>& keys) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    for (int32_t j = 0; j < comp->GetPins().GetCount(); ++j) {
      const qeInstPin* pin = comp->GetPins().GetAt(j);
      if (pin == nullptr || qeCompareText(pin->GetNetName(), net) != 0) continue;
      qeString key;
      key.Format("%s.%s", static_cast<const char*>(comp->GetRefDes()),
                 static_cast<const char*>(pin->GetPinNumber()));
      keys.SetAt(key, key);
    }
  }
}

namespace {

bool IsSegment(uint32_t code) { return InRange(code, QE_TYPE_NETSEG, QE_TYPE_NETSEGARC); }

const qeString* NetNameOf(const qeCadPcb* child) {
  const uint32_t code = child->GetTypeCode();
  if (qeTypeFamily(code) != QE_TYPE_PCBNET) return nullptr;
  const auto* net = dynamic_cast<const qePcbNet*>(child);
  return net != nullptr ? &net->GetNetName() : nullptr;
}

}  // namespace

int32_t qeLibComp::XCountNetChildren(const qeString& net, bool (*accept)(uint32_t)) const {
  int32_t count = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || !accept(child->GetTypeCode())) continue;
    const qeString* name = NetNameOf(child);
    if (name != nullptr && qeCompareText(*name, net) == 0) ++count;
  }
  return count;
}

int32_t qeLibComp::CountNetFills(const qeString& net) const {
  return XCountNetChildren(net, [](uint32_t code) { return code == QE_TYPE_NETFILL; });
}

int32_t qeLibComp::CountNetGuides(const qeString& net) const {
  return XCountNetChildren(net, [](uint32_t code) { return code == QE_TYPE_NETSEGGUIDE; });
}

int32_t qeLibComp::CountNetSegments(const qeString& net) const {
  return XCountNetChildren(net, [](uint32_t code) {
    return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
  });
}

double qeLibComp::GetNetLength(const qeString& net) const {
  double length = 0;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || !IsSegment(child->GetTypeCode())) continue;
    const auto* seg = dynamic_cast<const qeNetSeg*>(child);
    if (seg != nullptr && qeCompareText(seg->GetNetName(), net) == 0) length += seg->GetLength();
  }
  return length;
}

void qeLibComp::CountGuidesPerNet(qeContainerMap<qeString, int32_t>& counts) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETSEGGUIDE) continue;
    if (const qeString* name = NetNameOf(child)) AddCount(counts, *name);
  }
}

void qeLibComp::CollectSegmentsByNet(
    qeContainerMap<qeString, qeContainerLinear<qeNetSeg*>*>& lists) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || !IsSegment(child->GetTypeCode())) continue;
    auto* seg = dynamic_cast<qeNetSeg*>(child);
    if (seg == nullptr) continue;
    qeContainerLinear<qeNetSeg*>* list = lists.Lookup(seg->GetNetName());
    if (list == nullptr) {
      list = new qeContainerLinear<qeNetSeg*>();
      lists.SetAt(seg->GetNetName(), list);
    }
    list->AddTail(seg);
  }
}

bool qeLibComp::EnsurePlaceOutline() {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_PCBSHAPE &&
        child->GetLayer() == LAYER_PLACE_OUTLINE_TOP)
      return false;
  }
  qeRect box;
  bool anyPin = false;
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTPIN) continue;
    anyPin = true;
    // A pin without a box counts only while nothing else has given one.
    if (!child->GetBoundBox().IsEmpty() || box.IsEmpty()) box.Merge(child->GetBoundBox());
  }
  if (!anyPin) box = GetBoundBox();
  auto* shape = new qePcbShape(this);
  shape->SetLayer(LAYER_PLACE_OUTLINE_TOP);
  // Drawn as its outline: a shape fills by default, and a filled
  // rectangle over the part would hide the pads it was made around.
  shape->filled = 0;
  auto* outline = new qePolygon();
  outline->AddPointXY(box.GetMinX(), box.GetMinY(), true);
  outline->AddPointXY(box.GetMinX(), box.GetMaxY(), true);
  outline->AddPointXY(box.GetMaxX(), box.GetMaxY(), true);
  outline->AddPointXY(box.GetMaxX(), box.GetMinY(), true);
  outline->AddPointXY(box.GetMinX(), box.GetMinY(), true);
  shape->SetOutline(outline);
  shape->XUpdateBoundBox();
  AddChild(shape);
  return true;
}

void qeLibComp::CollectPinsByNet(
    qeContainerMap<qeString, qeContainerLinear<qeInstPin*>*>& lists) const {
  for (int32_t i = 0; i < m_children.GetCount(); ++i) {
    const qeCadPcb* child = m_children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    const auto* comp = static_cast<const qeInstComp*>(child);
    if (!comp->IsPlaced()) continue;
    for (int32_t j = 0; j < comp->GetPins().GetCount(); ++j) {
      qeInstPin* pin = comp->GetPins().GetAt(j);
      if (pin == nullptr) continue;
      qeContainerLinear<qeInstPin*>* list = lists.Lookup(pin->GetNetName());
      if (list == nullptr) {
        list = new qeContainerLinear<qeInstPin*>();
        lists.SetAt(pin->GetNetName(), list);
      }
      list->AddTail(pin);
    }
  }
}

}  // namespace qeLibrary
