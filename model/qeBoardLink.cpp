#include "model/qeBoardLink.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// Per net name, in byte order of the names.
template <class T>
using NetIndex = std::map<std::string, qeContainerVector<T*>>;

std::string Key(const qeString& name) { return std::string(static_cast<const char*>(name)); }

bool IsNetFamily(uint32_t code) { return qeTypeFamily(code) == QE_TYPE_PCBNET; }

// True when the child is of the type (and of the net, when named).
bool Goes(const qeCadPcb* child, uint32_t typeCode, const qeString* netName) {
  return child != nullptr && child->GetTypeCode() == typeCode &&
         (netName == nullptr || static_cast<const qePcbNet*>(child)->GetNetName() == *netName);
}

// Deletes `doomed`, the children of the type (of the net, when named) in
// child order, and closes the gaps, keeping the others in order. `forget`
// hears of them first.
void DeleteChildren(qeChildVector& children, const std::vector<qeObjCad*>& doomed, uint32_t typeCode,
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

// The same for children found by a walk of their own.
void DeleteChildren(qeChildVector& children, uint32_t typeCode, const qeString* netName,
                    const qeForgetChildrenFn& forget) {
  std::vector<qeObjCad*> doomed;
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (Goes(children.GetAt(i), typeCode, netName)) doomed.push_back(children.GetAt(i));
  DeleteChildren(children, doomed, typeCode, netName, forget);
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

// The pins and vias per net name, each net's in child order.
NetIndex<qeInstVia> PinsAndViasByNet(const qeChildVector& children) {
  NetIndex<qeInstVia> index;
  ForEachPinAndVia(children, [&](const qeString& name, qeInstVia* pad) { index[Key(name)].Add(pad); });
  return index;
}

// The same lists found by name only, keyed by views of the objects' own
// names: the trace step looks up one net per net of segments, and building
// the ordered index was a string key and a tree search per pin. Only the
// nets in `wanted` are listed: the others' lists would never be asked for
// (a board read back without segments lists none).
using PadLookup = std::unordered_map<std::string_view, qeContainerVector<qeInstVia*>>;

template <class Wanted>
PadLookup PinsAndViasByNetName(const qeChildVector& children, const Wanted& wanted) {
  PadLookup index;
  if (wanted.empty()) return index;
  std::unordered_set<std::string_view> names;
  names.reserve(wanted.size());
  for (const auto& entry : wanted) names.insert(std::string_view(entry.first));
  ForEachPinAndVia(children, [&](const qeString& name, qeInstVia* pad) {
    const std::string_view key(static_cast<const char*>(name));
    if (names.count(key) != 0) index[key].Add(pad);
  });
  return index;
}

template <class T>
NetIndex<T> ChildrenByNet(const qeChildVector& children, std::initializer_list<uint32_t> codes) {
  NetIndex<T> index;
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    for (uint32_t code : codes) {
      if (child->GetTypeCode() != code) continue;
      T* object = static_cast<T*>(child);
      index[Key(object->GetNetName())].Add(object);
    }
  }
  return index;
}

}  // namespace

int32_t qeGenerateNetTraces(qeChildVector& children, const qeString* netName, bool rounding,
                            const qeAddChildFn& add, const qeForgetChildrenFn& forget) {
  // One walk finds the old traces and lists the segments per net; the
  // segments stay where they are when the traces go, so the lists are
  // those a walk after the deletion would make. A board read back has no
  // traces and often no segments: the walk is all the step does then,
  // where two walks waited on every child. It reads the type first: only
  // the child's first line is asked for ahead.
  std::vector<qeObjCad*> doomed;
  NetIndex<qeNetSeg> segments;
  const int32_t count = children.GetCount();
  for (int32_t i = 0; i < count; ++i) {
    if (i + 16 < count) __builtin_prefetch(children.GetAt(i + 16));
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_NETTRACE) {
      if (Goes(child, QE_TYPE_NETTRACE, netName)) doomed.push_back(child);
    } else if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC) {
      auto* segment = static_cast<qeNetSeg*>(child);
      segments[Key(segment->GetNetName())].Add(segment);
    }
  }
  DeleteChildren(children, doomed, QE_TYPE_NETTRACE, netName, forget);
  const PadLookup pads = PinsAndViasByNetName(children, segments);
  const qeTraceBuilder builder(rounding);
  std::vector<qeNetTrace*> traces;
  for (const auto& [name, list] : segments) {
    if (netName != nullptr && name != Key(*netName)) continue;
    const auto found = pads.find(name);
    builder.BuildNet(qeString(name.c_str()), list, found != pads.end() ? &found->second : nullptr,
                     traces);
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
  const NetIndex<qeInstVia> pads = PinsAndViasByNet(children);
  const NetIndex<qeNetTrace> traces = ChildrenByNet<qeNetTrace>(children, {QE_TYPE_NETTRACE});
  const NetIndex<qeNetFill> fills = ChildrenByNet<qeNetFill>(children, {QE_TYPE_NETFILL});
  qeContainerVector<qeNetSegGuide*> made;
  for (const auto& [name, list] : pads) {
    const qeString netText(name.c_str());
    if (netName != nullptr && name != Key(*netName)) continue;
    if (name.empty() || (skip != nullptr && skip->Contains(netText))) continue;
    qeGuideGenerator* generator = generators.Lookup(netText);
    if (generator == nullptr) {
      generator = new qeGuideGenerator();
      generators.SetAt(netText, generator);
    }
    generator->SetScratch(&scratch1, &scratch2);
    const auto t = traces.find(name);
    const auto f = fills.find(name);
    generator->Generate(layerCount, netText, f != fills.end() ? &f->second : nullptr,
                        t != traces.end() ? &t->second : nullptr, &list, &made);
    // The scratch buffers end with this run.
    generator->SetScratch(nullptr, nullptr);
  }
  for (int32_t i = 0; i < made.GetCount(); ++i) {
    qeNetSegGuide* guide = made.GetAt(i);
    guide->SetNet(nets != nullptr ? nets->FindNet(guide->GetNetName()) : nullptr);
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
