#include "model/qeBoardLink.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeChildWalk.h"
#include "model/qeGuideGenerator.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTraceBuilder.h"

namespace qeLibrary {

namespace {

// The view of a name as the ordered maps keyed it: the bytes up to the
// first NUL.
std::string_view View(const qeString& name) { return std::string_view(static_cast<const char*>(name)); }

// Net names numbered in the order they first came, found again by their
// bytes. The names are views of the objects' own texts, which outlive a
// step; a step asks once per pin, via or segment, and an ordered map of
// strings made a key and a tree search of string compares for each.
class NetIds {
 public:
  // The number of the name, numbering it when new.
  int32_t Add(std::string_view name) {
    if ((m_names.size() + 1) * 2 > m_slots.size()) Regrow();
    const uint64_t hash = Hash(name);
    size_t i = hash & Mask();
    for (; m_slots[i] != 0; i = (i + 1) & Mask()) {
      const int32_t id = m_slots[i] - 1;
      if (m_hashes[id] == hash && m_names[id] == name) return id;
    }
    m_names.push_back(name);
    m_hashes.push_back(hash);
    m_slots[i] = static_cast<int32_t>(m_names.size());
    return static_cast<int32_t>(m_names.size()) - 1;
  }
  // The number of the name, -1 when it never came.
  int32_t Find(std::string_view name) const {
    if (m_slots.empty()) return -1;
    const uint64_t hash = Hash(name);
    for (size_t i = hash & Mask(); m_slots[i] != 0; i = (i + 1) & Mask()) {
      const int32_t id = m_slots[i] - 1;
      if (m_hashes[id] == hash && m_names[id] == name) return id;
    }
    return -1;
  }
  int32_t GetCount() const { return static_cast<int32_t>(m_names.size()); }
  std::string_view Name(int32_t id) const { return m_names[static_cast<size_t>(id)]; }
  // The numbers in byte order of their names (the maps' order).
  std::vector<int32_t> InNameOrder() const {
    std::vector<int32_t> order(m_names.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return Name(a) < Name(b); });
    return order;
  }

 private:
  static uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  size_t Mask() const { return m_slots.size() - 1; }
  void Regrow() {
    std::vector<int32_t> slots(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    m_slots.swap(slots);
    for (size_t id = 0; id < m_names.size(); ++id) {
      size_t i = m_hashes[id] & Mask();
      while (m_slots[i] != 0) i = (i + 1) & Mask();
      m_slots[i] = static_cast<int32_t>(id) + 1;
    }
  }

  std::vector<int32_t> m_slots;  // number + 1; 0: empty
  std::vector<std::string_view> m_names;
  std::vector<uint64_t> m_hashes;
};

// Objects listed per net number, each net's in the order they came: the
// pairs are collected in one array first, then each list is made at its
// size in one allocation.
template <class T>
class NetLists {
 public:
  void Add(int32_t id, T* object) { m_items.push_back({id, object}); }
  // Makes the lists of nets 0 to count - 1.
  void Finish(int32_t count) {
    std::vector<int32_t> sizes(static_cast<size_t>(count), 0);
    for (const auto& [id, object] : m_items) ++sizes[static_cast<size_t>(id)];
    m_lists = std::vector<qeContainerVector<T*>>(static_cast<size_t>(count));
    for (size_t id = 0; id < sizes.size(); ++id)
      if (sizes[id] > 0) m_lists[id].SetCapacity(sizes[id]);
    for (const auto& [id, object] : m_items) m_lists[static_cast<size_t>(id)].Add(object);
    std::vector<std::pair<int32_t, T*>>().swap(m_items);
  }
  // The net's list; null when it has none (as a map without the name).
  const qeContainerVector<T*>* Find(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_lists.size()) return nullptr;
    const qeContainerVector<T*>& list = m_lists[static_cast<size_t>(id)];
    return list.GetCount() > 0 ? &list : nullptr;
  }

 private:
  std::vector<std::pair<int32_t, T*>> m_items;
  std::vector<qeContainerVector<T*>> m_lists;
};

bool IsNetFamily(uint32_t code) { return qeTypeFamily(code) == QE_TYPE_PCBNET; }

// Deletes the children of the type (of the net, when named) and closes the
// gaps, keeping the others in order. `forget` hears of them first.
void DeleteChildren(qeChildVector& children, uint32_t typeCode, const qeString* netName,
                    const qeForgetChildrenFn& forget) {
  auto goes = [&](const qeCadPcb* child) {
    return child != nullptr && child->GetTypeCode() == typeCode &&
           (netName == nullptr || static_cast<const qePcbNet*>(child)->GetNetName() == *netName);
  };
  std::vector<qeObjCad*> doomed;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (goes(children.GetAt(i))) doomed.push_back(children.GetAt(i));
  // Without a removal the vector stays as it is, null slots included.
  if (doomed.empty()) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && !goes(child)) children.GetAt(kept++) = child;
  }
  while (children.GetCount() > kept) children.RemoveAt(children.GetCount() - 1);
  if (forget) forget(doomed);
  for (qeObjCad* child : doomed) delete child;
}

// Hands `add` the pins of placed components and the free pins and vias, each
// with its net name, in child order.
template <class Add>
void ForEachPinAndVia(const qeChildVector& children, Add add) {
  qeWalkChildren(children, [&](qeCadPcb* child) {
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p)
        if (pins.GetAt(p) != nullptr) add(pins.GetAt(p)->GetNetName(), pins.GetAt(p));
    } else if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(child);
      add(via->GetNetName(), via);
    }
  });
}

// The children of the types (net-family objects) listed per net: new
// names numbered in `ids`, or with `known`, children of other nets passed
// over.
template <class T>
void ChildrenByNet(const qeChildVector& children, std::initializer_list<uint32_t> codes, NetIds& ids,
                   bool known, NetLists<T>& lists) {
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    for (uint32_t code : codes) {
      if (child->GetTypeCode() != code) continue;
      T* object = static_cast<T*>(child);
      const std::string_view name = View(object->GetNetName());
      const int32_t id = known ? ids.Find(name) : ids.Add(name);
      if (id >= 0) lists.Add(id, object);
    }
  }
  lists.Finish(ids.GetCount());
}

// The pins and vias listed per net the same way.
void PinsAndViasByNet(const qeChildVector& children, NetIds& ids, bool known, NetLists<qeInstVia>& lists) {
  ForEachPinAndVia(children, [&](const qeString& name, qeInstVia* pad) {
    const int32_t id = known ? ids.Find(View(name)) : ids.Add(View(name));
    if (id >= 0) lists.Add(id, pad);
  });
  lists.Finish(ids.GetCount());
}

}  // namespace

int32_t qeGenerateNetTraces(qeChildVector& children, const qeString* netName, bool rounding,
                            const qeAddChildFn& add, const qeForgetChildrenFn& forget) {
  DeleteChildren(children, QE_TYPE_NETTRACE, netName, forget);
  // The nets are those of the segments; only their pins and vias are
  // listed (a board read back without segments lists none).
  NetIds nets;
  NetLists<qeNetSeg> segments;
  ChildrenByNet<qeNetSeg>(children, {QE_TYPE_NETSEG, QE_TYPE_NETSEGWIRE, QE_TYPE_NETSEGARC}, nets, false,
                          segments);
  NetLists<qeInstVia> pads;
  if (nets.GetCount() > 0) PinsAndViasByNet(children, nets, true, pads);
  const qeTraceBuilder builder(rounding);
  std::vector<qeNetTrace*> traces;
  for (const int32_t id : nets.InNameOrder()) {
    const std::string_view name = nets.Name(id);
    if (netName != nullptr && name != View(*netName)) continue;
    // A view of a name up to its NUL: its data is that name's C text.
    builder.BuildNet(qeString(name.data()), *segments.Find(id), pads.Find(id), traces);
  }
  for (qeNetTrace* trace : traces) add(trace);
  return static_cast<int32_t>(traces.size());
}

int32_t qeGenerateGuides(qeChildVector& children, const qeString* netName,
                         const qeContainerMap<qeString, bool>* skip, int32_t layerCount,
                         qeGuideGeneratorMap& generators, const qeMgrNet* nets,
                         const qeAddChildFn& add, const qeForgetChildrenFn& forget) {
  qeContainerVector<qePoint> scratch1;
  qeContainerVector<qePoint> scratch2;
  scratch1.Allocate(3000);
  scratch2.Allocate(3000);
  DeleteChildren(children, QE_TYPE_NETSEGGUIDE, netName, forget);
  // The nets are those of the pins and vias: only their traces and fills
  // are asked for.
  NetIds ids;
  NetLists<qeInstVia> pads;
  PinsAndViasByNet(children, ids, false, pads);
  NetLists<qeNetTrace> traces;
  NetLists<qeNetFill> fills;
  if (ids.GetCount() > 0) {
    ChildrenByNet<qeNetTrace>(children, {QE_TYPE_NETTRACE}, ids, true, traces);
    ChildrenByNet<qeNetFill>(children, {QE_TYPE_NETFILL}, ids, true, fills);
  }
  qeContainerVector<qeNetSegGuide*> made;
  for (const int32_t id : ids.InNameOrder()) {
    const std::string_view name = ids.Name(id);
    const qeString netText(name.data());
    if (netName != nullptr && name != View(*netName)) continue;
    if (name.empty() || (skip != nullptr && skip->Contains(netText))) continue;
    qeGuideGenerator* generator = generators.Lookup(netText);
    if (generator == nullptr) {
      generator = new qeGuideGenerator();
      generators.SetAt(netText, generator);
    }
    generator->SetScratch(&scratch1, &scratch2);
    generator->Generate(layerCount, netText, fills.Find(id), traces.Find(id), pads.Find(id), &made);
    // The scratch buffers end with this run.
    generator->SetScratch(nullptr, nullptr);
  }
  // A net's guides come one after another: its design net is looked up
  // once for them.
  const qeString* lastName = nullptr;
  qeCadNet* lastNet = nullptr;
  for (int32_t i = 0; i < made.GetCount(); ++i) {
    qeNetSegGuide* guide = made.GetAt(i);
    if (nets != nullptr && (lastName == nullptr || !(guide->GetNetName() == *lastName))) {
      lastName = &guide->GetNetName();
      lastNet = nets->FindNet(*lastName);
    }
    guide->SetNet(lastNet);
    add(guide);
  }
  return made.GetCount();
}

void qeDeleteGuideGenerators(qeGuideGeneratorMap& generators) {
  for (auto it = generators.GetIterator(); it.GetNode() != nullptr;) delete it.GetNext();
  generators.RemoveAll();
}

void qeForgetGuideTraces(qeGuideGeneratorMap& generators, const std::vector<qeObjCad*>& gone) {
  std::set<const qeNetTrace*> traces;
  for (qeObjCad* object : gone)
    if (object != nullptr && object->GetTypeCode() == QE_TYPE_NETTRACE)
      traces.insert(static_cast<const qeNetTrace*>(object));
  // A generator's nodes name only traces of its own net, so only the
  // generators of these nets are asked, each once.
  std::set<qeGuideGenerator*> asked;
  for (const qeNetTrace* trace : traces) {
    qeGuideGenerator* generator = generators.Lookup(trace->GetNetName());
    if (generator != nullptr && asked.insert(generator).second) generator->ForgetTraces(traces);
  }
}

void qeLinkCadNets(const qeChildVector& children, const qeMgrNet* nets) {
  if (nets == nullptr) return;
  qeWalkChildren(children, [nets](qeCadPcb* child) {
    const uint32_t code = child->GetTypeCode();
    if (IsNetFamily(code)) {
      auto* object = dynamic_cast<qePcbNet*>(child);
      if (object != nullptr) object->SetNet(nets->FindNet(object->GetNetName()));
    } else if (code == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p) {
        qeInstPin* pin = pins.GetAt(p);
        if (pin != nullptr) pin->SetDesignNet(nets->FindNet(pin->GetNetName()));
      }
    } else if (code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(child);
      via->SetDesignNet(nets->FindNet(via->GetNetName()));
    }
  });
}

void qeAddUsingAttributes(const qeChildVector& children,
                          const std::function<void(uint32_t, const qeString&)>& use) {
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    // Net objects carry their own codes within the family; no object has the
    // family's base code itself.
    if (code != QE_TYPE_INSTCOMP && code != QE_TYPE_INSTPIN && !IsNetFamily(code)) continue;
    for (auto it = child->GetAttributeIterator(); it.GetNode() != nullptr; it++) {
      const qeString& key = it.GetKey();
      if (!key.IsEmpty()) use(code, key);
    }
  }
}

}  // namespace qeLibrary
