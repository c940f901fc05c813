#include "model/qeBoardLink.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
// bytes, which the table keeps in one buffer of its own (each followed by
// a NUL): a step asks once per pin, via or segment, and an ordered map of
// strings made a key and a tree search of string compares for each, and
// comparing with an object's own text read a block somewhere in the heap.
class NetIds {
 public:
  // The number of the name, numbering it when new.
  int32_t Add(std::string_view name) {
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Regrow();
    const uint64_t hash = Hash(name);
    size_t i = hash & Mask();
    for (; m_slots[i] != 0; i = (i + 1) & Mask()) {
      const int32_t id = m_slots[i] - 1;
      if (Matches(id, hash, name)) return id;
    }
    m_entries.push_back(Entry{hash, m_text.size(), name.size()});
    m_text.insert(m_text.end(), name.begin(), name.end());
    m_text.push_back('\0');
    m_slots[i] = static_cast<int32_t>(m_entries.size());
    return static_cast<int32_t>(m_entries.size()) - 1;
  }
  // The number of the name, -1 when it never came.
  int32_t Find(std::string_view name) const {
    if (m_slots.empty()) return -1;
    const uint64_t hash = Hash(name);
    for (size_t i = hash & Mask(); m_slots[i] != 0; i = (i + 1) & Mask()) {
      const int32_t id = m_slots[i] - 1;
      if (Matches(id, hash, name)) return id;
    }
    return -1;
  }
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  // The name of the number; its data is a C text (NUL-terminated).
  std::string_view Name(int32_t id) const {
    const Entry& e = m_entries[static_cast<size_t>(id)];
    return std::string_view(m_text.data() + e.offset, e.length);
  }
  // The numbers in byte order of their names (the maps' order).
  std::vector<int32_t> InNameOrder() const {
    std::vector<int32_t> order(m_entries.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return Name(a) < Name(b); });
    return order;
  }

 private:
  struct Entry {
    uint64_t hash;
    size_t offset;
    size_t length;
  };

  static uint64_t Hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
  size_t Mask() const { return m_slots.size() - 1; }
  bool Matches(int32_t id, uint64_t hash, std::string_view name) const {
    const Entry& e = m_entries[static_cast<size_t>(id)];
    return e.hash == hash && e.length == name.size() &&
           (name.empty() || std::memcmp(m_text.data() + e.offset, name.data(), name.size()) == 0);
  }
  void Regrow() {
    std::vector<int32_t> slots(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    m_slots.swap(slots);
    for (size_t id = 0; id < m_entries.size(); ++id) {
      size_t i = m_entries[id].hash & Mask();
      while (m_slots[i] != 0) i = (i + 1) & Mask();
      m_slots[i] = static_cast<int32_t>(id) + 1;
    }
  }

  std::vector<int32_t> m_slots;  // number + 1; 0: empty
  std::vector<Entry> m_entries;
  std::vector<char> m_text;
};

// Hands `use` each name and object some places after they came, having
// asked for the name's bytes when they came: each name is a block of its
// own somewhere in the heap, and reading it at once waited for it.
template <class T, class Use>
class NamesAskedAhead {
 public:
  explicit NamesAskedAhead(Use use) : m_use(use) {}
  void Add(const char* name, T* object) {
    __builtin_prefetch(name);
    if (m_count == kAhead) {
      m_use(m_ring[m_head].name, m_ring[m_head].object);
      m_ring[m_head] = Entry{name, object};
      m_head = (m_head + 1) % kAhead;
    } else {
      m_ring[(m_head + m_count) % kAhead] = Entry{name, object};
      ++m_count;
    }
  }
  // Hands on the ones still held, in order.
  void Drain() {
    for (; m_count > 0; --m_count, m_head = (m_head + 1) % kAhead) m_use(m_ring[m_head].name, m_ring[m_head].object);
  }

 private:
  static constexpr size_t kAhead = 8;
  struct Entry {
    const char* name;
    T* object;
  };
  Use m_use;
  Entry m_ring[kAhead] = {};
  size_t m_head = 0;
  size_t m_count = 0;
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

// True when the child is of the type (and of the net, when named).
bool Goes(const qeCadPcb* child, uint32_t typeCode, const qeString* netName) {
  return child != nullptr && child->GetTypeCode() == typeCode &&
         (netName == nullptr || static_cast<const qePcbNet*>(child)->GetNetName() == *netName);
}

// Deletes `doomed`, the children of the type (of the net, when named) in
// child order, and closes the gaps, keeping the others in order. `forget`
// hears of them first.
void DeleteFound(qeChildVector& children, const std::vector<qeObjCad*>& doomed, uint32_t typeCode,
                 const qeString* netName, const qeForgetChildrenFn& forget) {
  // Without a removal the vector stays as it is, null slots included.
  if (doomed.empty()) return;
  auto goes = [&](const qeCadPcb* child) { return Goes(child, typeCode, netName); };
  int32_t kept = 0;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child != nullptr && !goes(child)) children.GetAt(kept++) = child;
  }
  while (children.GetCount() > kept) children.RemoveAt(children.GetCount() - 1);
  if (forget) forget(doomed);
  for (qeObjCad* child : doomed) delete child;
}

// Calls `add(net name, pin or via)` for each pin of a component, or for a
// lone pin or via; false for any other child.
template <class Add>
bool AddPinsOrVia(qeCadPcb* child, Add& add) {
  if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
    const auto& pins = static_cast<qeInstComp*>(child)->GetPins();
    for (int32_t p = 0; p < pins.GetCount(); ++p)
      if (pins.GetAt(p) != nullptr) add(pins.GetAt(p)->GetNetName(), pins.GetAt(p));
    return true;
  }
  if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA) {
    auto* via = static_cast<qeInstVia*>(child);
    add(via->GetNetName(), via);
    return true;
  }
  return false;
}

// Hands `add` the pins of placed components and the free pins and vias, each
// with its net name, and `other` every other child, in child order.
template <class Add, class Other>
void ForEachPinAndVia(const qeChildVector& children, Add add, Other other) {
  qeWalkChildren(children, [&](qeCadPcb* child) {
    if (!AddPinsOrVia(child, add)) other(child);
  });
}

// Objects with the texts of their net names, in child order, to be listed
// once the nets they may name are known.
template <class T>
using NamedObjects = std::vector<std::pair<const char*, T*>>;

// Lists the objects per net: new names numbered in `ids`, or with `known`,
// the objects of other nets passed over.
template <class T>
void ListByNet(const NamedObjects<T>& objects, NetIds& ids, bool known, NetLists<T>& lists) {
  auto list = [&](const char* name, T* object) {
    const int32_t id = known ? ids.Find(name) : ids.Add(name);
    if (id >= 0) lists.Add(id, object);
  };
  NamesAskedAhead<T, decltype(list)> named(list);
  for (const auto& [name, object] : objects) named.Add(name, object);
  named.Drain();
  lists.Finish(ids.GetCount());
}

bool IsSegment(uint32_t code) {
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

}  // namespace

int32_t qeGenerateNetTraces(qeChildVector& children, const qeString* netName, bool rounding,
                            const qeAddChildFn& add, const qeForgetChildrenFn& forget) {
  // One walk over the children finds the old traces, the segments and the
  // components, pins and vias. The nets are those of the segments; only
  // their pins and vias are listed, so the pins, which lie a step further
  // and are most of a board's objects, are read only once a segment names a
  // net: a board read back without segments reads none. The old traces go
  // after the walk: deleting them leaves the segments, pins and vias as they
  // are, in the same order, so the lists are those a walk after the
  // deletion would make, and a read board, which has none, is walked once
  // instead of twice.
  std::vector<qeObjCad*> doomed;
  NamedObjects<qeNetSeg> segmentNames;
  std::vector<qeCadPcb*> padHolders;
  const int32_t count = children.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    // Only the child's type is read here: its first line is asked for ahead.
    if (i + 16 < count) __builtin_prefetch(children.GetAt(i + 16));
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTCOMP || code == QE_TYPE_INSTPIN || code == QE_TYPE_INSTVIA)
      padHolders.push_back(child);
    else if (IsSegment(code))
      segmentNames.emplace_back(static_cast<qeNetSeg*>(child)->GetNetName(), static_cast<qeNetSeg*>(child));
    else if (Goes(child, QE_TYPE_NETTRACE, netName))
      doomed.push_back(child);
  }
  DeleteFound(children, doomed, QE_TYPE_NETTRACE, netName, forget);
  NetIds nets;
  NetLists<qeNetSeg> segments;
  ListByNet(segmentNames, nets, false, segments);
  NamedObjects<qeNetSeg>().swap(segmentNames);
  NetLists<qeInstVia> pads;
  if (nets.GetCount() > 0) {
    NamedObjects<qeInstVia> padNames;
    auto name = [&](const qeString& net, qeInstVia* pad) { padNames.emplace_back(net, pad); };
    const auto holders = static_cast<int64_t>(padHolders.size());
    for (int64_t i = 0; i < holders; ++i) {
      qeAskAhead::Step(padHolders, i, holders);
      AddPinsOrVia(padHolders[static_cast<size_t>(i)], name);
    }
    ListByNet(padNames, nets, true, pads);
  }
  std::vector<qeCadPcb*>().swap(padHolders);
  const qeTraceBuilder builder(rounding);
  // The nets to build, in byte order of their names, and where each one's
  // segments begin in the count of them all: the threads below split the
  // nets by their segments, the measure of a net's work.
  std::vector<int32_t> jobs;
  std::vector<int32_t> segmentStarts;
  int32_t segmentTotal = 0;
  for (const int32_t id : nets.InNameOrder()) {
    if (netName != nullptr && nets.Name(id) != View(*netName)) continue;
    jobs.push_back(id);
    segmentStarts.push_back(segmentTotal);
    segmentTotal += std::min(segments.Find(id)->GetCount(), INT32_MAX - segmentTotal);
  }
  // A net's chains are found from its own segments, pins and vias alone:
  // the nets are planned side by side, a range of them per thread.
  // Each segment lies in one chain. The room is taken here, on the calling
  // thread: memory taken on a thread of the split stays with that thread's
  // heap once freed, out of reach of the objects the later steps make.
  std::vector<qeTraceBuilder::Chains> chains(jobs.size());
  for (size_t k = 0; k < jobs.size(); ++k) {
    chains[k].segments.reserve(static_cast<size_t>(segments.Find(jobs[k])->GetCount()));
    chains[k].ends.reserve(4);
  }
  qeSplitAcrossThreads(segmentTotal, [&](int32_t from, int32_t to) {
    // The nets whose segments begin in [from, to).
    auto netAt = [&](int32_t segment) {
      return static_cast<size_t>(std::lower_bound(segmentStarts.begin(), segmentStarts.end(), segment) -
                                 segmentStarts.begin());
    };
    const size_t last = to == segmentTotal ? jobs.size() : netAt(to);
    for (size_t k = netAt(from); k < last; ++k)
      builder.PlanNet(*segments.Find(jobs[k]), pads.Find(jobs[k]), chains[k]);
  });
  // The traces are made net after net on this thread, as one net at a time
  // made them.
  std::vector<qeNetTrace*> traces;
  for (size_t k = 0; k < jobs.size(); ++k) {
    // The table keeps each name followed by a NUL.
    builder.EmitNet(qeString(nets.Name(jobs[k]).data()), chains[k], traces);
    std::vector<qeNetSeg*>().swap(chains[k].segments);
    std::vector<size_t>().swap(chains[k].ends);
  }
  for (qeNetTrace* trace : traces) add(trace);
  return static_cast<int32_t>(traces.size());
}

int32_t qeGenerateGuides(qeChildVector& children, const qeString* netName,
                         const qeContainerMap<qeString, bool>* skip, int32_t layerCount,
                         qeGuideGeneratorMap& generators, const qeMgrNet* nets,
                         const qeAddChildFn& add, const qeForgetChildrenFn& forget) {
  // One walk over the children finds the old guides and the pins, vias,
  // traces and fills. The nets are those of the pins and vias: only their
  // traces and fills are listed. The old guides go after the walk: deleting
  // them moves no other child, so the lists are those a walk after the
  // deletion would make, and a read board, which has none, is walked once.
  std::vector<qeObjCad*> doomed;
  NamedObjects<qeInstVia> padNames;
  NamedObjects<qeNetTrace> traceNames;
  NamedObjects<qeNetFill> fillNames;
  ForEachPinAndVia(
      children, [&](const qeString& name, qeInstVia* pad) { padNames.emplace_back(name, pad); },
      [&](qeCadPcb* child) {
        if (child->GetTypeCode() == QE_TYPE_NETTRACE)
          traceNames.emplace_back(static_cast<qeNetTrace*>(child)->GetNetName(), static_cast<qeNetTrace*>(child));
        else if (child->GetTypeCode() == QE_TYPE_NETFILL)
          fillNames.emplace_back(static_cast<qeNetFill*>(child)->GetNetName(), static_cast<qeNetFill*>(child));
        else if (Goes(child, QE_TYPE_NETSEGGUIDE, netName))
          doomed.push_back(child);
      });
  DeleteFound(children, doomed, QE_TYPE_NETSEGGUIDE, netName, forget);
  NetIds ids;
  NetLists<qeInstVia> pads;
  ListByNet(padNames, ids, false, pads);
  NamedObjects<qeInstVia>().swap(padNames);
  NetLists<qeNetTrace> traces;
  NetLists<qeNetFill> fills;
  if (ids.GetCount() > 0) {
    ListByNet(traceNames, ids, true, traces);
    ListByNet(fillNames, ids, true, fills);
  }
  // The nets to generate, in byte order of their names, each with its
  // generator (made here, on this thread, when missing).
  struct Job {
    int32_t id;
    qeString name;
    qeGuideGenerator* generator;
  };
  std::vector<Job> jobs;
  // Where each job's pads begin in the count of them all: the threads below
  // split the nets by their pads, the measure of a net's work.
  std::vector<int32_t> padStarts;
  int32_t padTotal = 0;
  for (const int32_t id : ids.InNameOrder()) {
    const std::string_view name = ids.Name(id);
    if (netName != nullptr && name != View(*netName)) continue;
    qeString netText(name.data());
    if (name.empty() || (skip != nullptr && skip->Contains(netText))) continue;
    qeGuideGenerator* generator = generators.Lookup(netText);
    if (generator == nullptr) {
      generator = new qeGuideGenerator();
      generators.SetAt(netText, generator);
    }
    padStarts.push_back(padTotal);
    const qeContainerVector<qeInstVia*>* netPads = pads.Find(id);
    if (netPads != nullptr) padTotal += std::min(netPads->GetCount(), INT32_MAX - padTotal);
    // Memory taken on a thread of the split stays with that thread's heap
    // once freed: the plan's room is taken here.
    const qeContainerVector<qeNetTrace*>* netTraces = traces.Find(id);
    generator->ReservePlan(static_cast<size_t>(netPads != nullptr ? netPads->GetCount() : 0) +
                           2 * static_cast<size_t>(netTraces != nullptr ? netTraces->GetCount() : 0));
    jobs.push_back(Job{id, std::move(netText), generator});
  }
  // Each net's plan reads only its own pads, traces and fills and writes
  // only its own generator: the nets are planned side by side, a range of
  // them per thread with scratch buffers of its own.
  qeSplitAcrossThreads(padTotal, [&](int32_t from, int32_t to) {
    // The nets whose pads begin in [from, to); the last range takes the
    // nets of no pads after them too.
    auto netAt = [&](int32_t pad) {
      return static_cast<size_t>(std::lower_bound(padStarts.begin(), padStarts.end(), pad) - padStarts.begin());
    };
    const size_t first = netAt(from);
    const size_t last = to == padTotal ? jobs.size() : netAt(to);
    qeContainerVector<qePoint> scratch1;
    qeContainerVector<qePoint> scratch2;
    scratch1.Allocate(3000);
    scratch2.Allocate(3000);
    for (size_t k = first; k < last; ++k) {
      const Job& job = jobs[k];
      job.generator->SetScratch(&scratch1, &scratch2);
      job.generator->Plan(layerCount, job.name, fills.Find(job.id), traces.Find(job.id), pads.Find(job.id));
      // The scratch buffers end with this run.
      job.generator->SetScratch(nullptr, nullptr);
    }
  });
  // The guides are made net after net on this thread, as one net at a time
  // made them.
  qeContainerVector<qeNetSegGuide*> made;
  // Where each net's guides begin in `made`, and its name.
  std::vector<std::pair<int32_t, int32_t>> madeByNet;
  for (const Job& job : jobs) {
    madeByNet.emplace_back(made.GetCount(), job.id);
    job.generator->Emit(made);
  }
  // The guides of a net, named after it, come one after another: its design
  // net is looked up once for them.
  for (size_t k = 0; k < madeByNet.size(); ++k) {
    const int32_t end = k + 1 < madeByNet.size() ? madeByNet[k + 1].first : made.GetCount();
    if (madeByNet[k].first == end) continue;
    qeCadNet* net = nets != nullptr ? nets->FindNet(made.GetAt(madeByNet[k].first)->GetNetName()) : nullptr;
    for (int32_t i = madeByNet[k].first; i < end; ++i) {
      made.GetAt(i)->SetNet(net);
      add(made.GetAt(i));
    }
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
