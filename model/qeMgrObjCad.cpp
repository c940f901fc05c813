#include "model/qeMgrObjCad.h"

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeNetSeg.h"
#include "model/qeSchematic.h"
#include "model/qeSelHitUtil.h"

namespace qeLibrary {

namespace {

constexpr int kModes[qeMgrObjCad::kListCount] = {1, 2, 4, 8, 16, 32, 128};

// Case-insensitive; an absent name equals only an absent name.
bool SameNetName(const qeString& a, const qeString& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.IsEqual(b, true);
}

// The component's matching pins gathered into one box: a pin's box is
// copied while the gathered box has no area, merged afterwards.
bool GatherPins(const qeInstComp& comp, const qeString& name, qeRect& box) {
  bool found = false;
  const auto& pins = comp.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr || !SameNetName(pin->GetNetName(), name)) continue;
    if (box.GetArea() == 0)
      box = pin->GetBoundBox();
    else
      box.Merge(pin->GetBoundBox());
    found = true;
  }
  return found;
}

// The only pin of an instance; null for none or several.
const qeSchPin* OnlyPin(const qeSchInst* inst) {
  if (inst == nullptr || inst->GetPins().GetCount() != 1) return nullptr;
  return inst->GetPins().GetAt(0);
}

// The net an object of a schematic selection stands for, or null.
qeSchNet* SchNetOf(qeObjCad* object) {
  switch (object->GetTypeCode()) {
    case QE_TYPE_SCHINST: {
      const qeSchPin* pin = OnlyPin(dynamic_cast<const qeSchInst*>(object));
      return pin != nullptr ? pin->GetNet() : nullptr;
    }
    case QE_TYPE_SCHPIN: {
      const auto* pin = dynamic_cast<const qeSchPin*>(object);
      return pin != nullptr ? pin->GetNet() : nullptr;
    }
    case QE_TYPE_SCHSAMENET: {
      const auto* group = dynamic_cast<const qeSchSameNet*>(object);
      return group != nullptr && group->GetNets().GetCount() > 0 ? group->GetNets().GetAt(0)
                                                                 : nullptr;
    }
    case QE_TYPE_SCHNET:
      return dynamic_cast<qeSchNet*>(object);
    case QE_TYPE_SCHNETSEG:
      return dynamic_cast<qeSchNet*>(object->GetOwner());
    default:
      return nullptr;
  }
}

// The net name an object of a schematic selection stands for; false when it
// stands for none.
bool SchNetNameOf(const qeObjCad* object, qeString& name) {
  const qeSchPin* pin = nullptr;
  switch (object->GetTypeCode()) {
    case QE_TYPE_SCHSAMENET:
      if (const auto* group = dynamic_cast<const qeSchSameNet*>(object)) {
        name = group->GetName();
        return true;
      }
      return false;
    case QE_TYPE_SCHPIN:
      pin = dynamic_cast<const qeSchPin*>(object);
      break;
    case QE_TYPE_SCHINST:
      pin = OnlyPin(dynamic_cast<const qeSchInst*>(object));
      break;
    case QE_TYPE_SCHLABEL:
      if (const auto* label = dynamic_cast<const qeSchLabel*>(object))
        pin = OnlyPin(label->GetOwnerSchInst());
      break;
    default:
      break;
  }
  if (pin == nullptr) return false;
  name = pin->GetNetName();
  return true;
}

}  // namespace

uint32_t qeMgrObjCad::NewPickMark() {
  // Shared by every manager: two managers' picks over the same objects never
  // take one another's marks for their own.
  static std::atomic<uint32_t> next{0};
  uint32_t mark = next.fetch_add(1, std::memory_order_relaxed) + 1;
  // 0 is the mark of an object no pick has seen; it is skipped on wrap.
  while (mark == 0) mark = next.fetch_add(1, std::memory_order_relaxed) + 1;
  return mark;
}

qeMgrObjCad::qeMgrObjCad() { m_candidates.Allocate(100); }

qeMgrObjCad::~qeMgrObjCad() {
  m_netNames.RemoveAll();
  m_candidates.RemoveAll();
  for (ObjectList& list : m_lists) list.RemoveAll();
}

int qeMgrObjCad::ListIndex(int mode) {
  for (int i = 0; i < kListCount; ++i)
    if (kModes[i] == mode) return i;
  return -1;
}

qeMgrObjCad::ObjectList* qeMgrObjCad::GetList(int mode) {
  const int index = ListIndex(mode);
  return index < 0 ? nullptr : &m_lists[index];
}

const qeMgrObjCad::ObjectList* qeMgrObjCad::GetList(int mode) const {
  const int index = ListIndex(mode);
  return index < 0 ? nullptr : &m_lists[index];
}

void qeMgrObjCad::SetObjectMode(qeObjCad* object, bool on, int mode) {
  if (object == nullptr || (mode != 1 && mode != 2 && mode != 4 && mode != 8)) return;
  ObjectList& list = *GetList(mode);
  const uint32_t bit = static_cast<uint32_t>(mode);
  const bool set = (object->GetFlags() & bit) != 0;
  if (on) {
    if (set)
      list.Remove(object);
    else
      object->SetFlags(object->GetFlags() | bit);
    list.AddTail(object);
  } else if (set) {
    list.Remove(object);
    object->SetFlags(object->GetFlags() & ~bit);
  }
}

void qeMgrObjCad::ClearMode(int mode) {
  ObjectList* list = GetList(mode);
  if (list == nullptr) return;
  selhit::SetListedFlags(*list, static_cast<uint32_t>(mode), false);
  list->RemoveAll();
}

void qeMgrObjCad::RemoveObject(qeObjCad* object) {
  if (object != nullptr) RemoveObjects({object});
}

void qeMgrObjCad::RemoveObjects(const std::vector<qeObjCad*>& objects) {
  bool listed = false;
  for (const ObjectList& list : m_lists) listed = listed || list.GetCount() > 0;
  // A rebuild deletes every trace of the board; most of the time nothing
  // is listed and the set of them is not worth building.
  if (objects.empty() || !listed) return;
  const std::unordered_set<const qeObjCad*> gone(objects.begin(), objects.end());
  for (ObjectList& list : m_lists) {
    bool hit = false;
    for (auto* node = list.GetHead(); node != nullptr && !hit; node = node->next)
      hit = gone.count(node->value) != 0;
    if (!hit) continue;
    // Every entry goes, also a second one a pick may have added.
    ObjectList kept;
    for (auto* node = list.GetHead(); node != nullptr; node = node->next)
      if (gone.count(node->value) == 0) kept.AddTail(node->value);
    list = kept;
  }
}

void qeMgrObjCad::RebuildFromFlags(const qeContainerVector<qeObjCad*>* objects) {
  if (objects == nullptr) return;
  for (ObjectList& list : m_lists) list.RemoveAll();
  // Every bit gets its list entry, so a later ClearMode of any of them
  // reaches the object and leaves no stale bit behind.
  for (int32_t i = 0; i < objects->GetCount(); ++i) {
    qeObjCad* object = objects->GetAt(i);
    if (object == nullptr) continue;
    for (int m = 0; m < kListCount; ++m)
      if (object->GetFlags() & static_cast<uint32_t>(kModes[m])) m_lists[m].AddTail(object);
  }
}

void qeMgrObjCad::SelectMarked(bool select) {
  ObjectList& marks = *GetList(128);
  ObjectList& selection = *GetList(1);
  for (auto* node = marks.GetHead(); node != nullptr; node = node->next) {
    qeObjCad* object = node->value;
    if (object == nullptr) continue;
    const bool selected = (object->GetFlags() & 1u) != 0;
    if (selected) selection.Remove(object);
    if (select) {
      object->SetFlags(object->GetFlags() | 1u);
      selection.AddTail(object);
    } else {
      object->SetFlags(object->GetFlags() & ~1u);
    }
  }
}

bool qeMgrObjCad::GetNetExtent(qeRect& rect, const qeCadNet* net) const {
  if (m_pBoard == nullptr || net == nullptr) return false;
  const qeString name = net->GetNetName();
  qeRect gathered;
  bool found = false;
  auto take = [&](const qeRect& box) {
    if (!found)
      gathered = box;
    else
      gathered.Merge(box);
    found = true;
  };
  const auto& children = m_pBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    switch (child->GetTypeCode()) {
      case QE_TYPE_INSTCOMP: {
        const auto* comp = static_cast<const qeInstComp*>(child);
        qeRect box;
        if (comp->IsPlaced() && GatherPins(*comp, name, box)) take(box);
        break;
      }
      case QE_TYPE_INSTPIN:
      case QE_TYPE_INSTVIA:
        if (SameNetName(static_cast<const qeInstVia*>(child)->GetNetName(), name))
          take(child->GetBoundBox());
        break;
      case QE_TYPE_NETFILL:
      case QE_TYPE_NETSEG:
      case QE_TYPE_NETSEGGUIDE:
      case QE_TYPE_NETSEGWIRE:
      case QE_TYPE_NETSEGARC: {
        const auto* netObject = dynamic_cast<const qePcbNet*>(child);
        if (netObject != nullptr && SameNetName(netObject->GetNetName(), name))
          take(child->GetBoundBox());
        break;
      }
      default:
        break;
    }
  }
  if (found) rect = gathered;
  return found;
}

qeSchNet* qeMgrObjCad::GetSelectedSchNet(qeString& name, const ObjectList* objects) const {
  if (objects == nullptr) objects = GetList(1);
  for (const auto* node = objects->GetHead(); node != nullptr; node = node->next) {
    if (node->value == nullptr) continue;
    qeSchNet* net = SchNetOf(node->value);
    if (net == nullptr) continue;
    name = net->GetName();
    return net;
  }
  return nullptr;
}

void qeMgrObjCad::HighlightSchSameNets(const qeSchematic* schematic, const ObjectList* objects,
                                       int how) {
  if (schematic == nullptr || objects == nullptr || how < 0 || how > 2) return;
  std::set<std::string> names;
  for (const auto* node = objects->GetHead(); node != nullptr; node = node->next) {
    qeString name;
    // A pin on no net has no name; it must not stand for every unnamed
    // group of the design.
    if (node->value != nullptr && SchNetNameOf(node->value, name) && !name.IsEmpty())
      names.insert(static_cast<const char*>(name));
  }
  if (names.empty()) return;

  std::vector<qeSchSameNet*> groups;
  std::set<const qeSchSameNet*> seen;
  const auto& sheets = schematic->GetSheets();
  for (int32_t s = 0; s < sheets.GetCount(); ++s) {
    const qeSchSheet* sheet = sheets.GetAt(s);
    if (sheet == nullptr) continue;
    const auto& items = sheet->GetItems();
    for (int32_t i = 0; i < items.GetCount(); ++i) {
      qeCadSch* item = items.GetAt(i);
      if (item == nullptr || item->GetTypeCode() != QE_TYPE_SCHSAMENET) continue;
      auto* group = dynamic_cast<qeSchSameNet*>(item);
      if (group == nullptr || names.count(static_cast<const char*>(group->name)) == 0) continue;
      if (seen.insert(group).second) groups.push_back(group);
    }
  }
  for (qeSchSameNet* group : groups) {
    const bool on = how == 2 ? (group->GetFlags() & 2u) == 0 : how == 1;
    SetObjectMode(group, on, 2);
  }
}

}  // namespace qeLibrary
