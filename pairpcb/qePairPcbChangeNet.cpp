// The net change: copied routing takes the nets of the target pins it ends
// at, the traces that only pass through an area take their mapped net, and
// whatever is left is renamed through the net map.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// Gives routing on the target board its target net in three stages, run in order by ChangeNet.
// First the pins of paired components push their nets into the routing that ends at them, then
// traces that cross an inner area from port to port take a mapped net, and last the remaining
// board objects are renamed by lookup. The stages share m_mapChangedObjs, which marks objects
// already dealt with, and the net maps: the pin stage records old-to-new names there that the two
// later stages read, so the order cannot be swapped.
std::string Text(const qeString& s) {
  const char* p = static_cast<const char*>(s);
  return p != nullptr ? std::string(p) : std::string();
}

bool IsSegmentKind(const qeCadPcb* object) {
  if (object == nullptr) return false;
  const uint32_t code = object->GetTypeCode();
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

bool IsVia(const qeCadPcb* object) { return object != nullptr && object->GetTypeCode() == QE_TYPE_INSTVIA; }

bool Near3(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < qePairPcb::TOUCH && std::fabs(a.y - b.y) < qePairPcb::TOUCH &&
         std::fabs(a.z - b.z) < qePairPcb::TOUCH;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool EqualNoCase(const qeString& a, const qeString& b) { return Text(qeUpper(a)) == Text(qeUpper(b)); }

}  // namespace

void qePairPcb::ChangeNet() {
  // The sets give quick membership tests, so a component listed in several vectors is handled
  // once, in the earliest group: connector list, then DIC list, then the rest. Earlier groups win
  // shared routing because ChangeNetAtPin skips objects already marked. The mode flags must be set
  // before each loop, since the pin code reads them.
  const std::set<const qeInstComp*> conns(m_vecTarConn.begin(), m_vecTarConn.end());
  const std::set<const qeInstComp*> dics(m_vecTarDic.begin(), m_vecTarDic.end());
  m_bConnMode = true;
  m_bDicMode = false;
  for (qeInstComp* comp : m_vecTarConn) {
    XCheckStop();
    ChangeComponentNets(comp);
  }
  m_bConnMode = false;
  m_bDicMode = true;
  for (qeInstComp* comp : m_vecTarDic) {
    if (conns.count(comp) != 0) continue;
    XCheckStop();
    ChangeComponentNets(comp);
  }
  m_bDicMode = false;
  for (qeInstComp* comp : m_vecTarComp) {
    if (conns.count(comp) != 0 || dics.count(comp) != 0) continue;
    XCheckStop();
    ChangeComponentNets(comp);
  }
  RenameThroughTraces();
  RenameUnchangedObjects();
}

void qePairPcb::ChangeComponentNets(qeInstComp* comp) {
  if (comp == nullptr || PartnerOfTarget(comp) == nullptr) return;
  qePinList pins;
  CollectPinsByX(comp, &pins, false);
  // When the collection by x returns fewer pins than the component has, it is dropped for the full
  // pin list in number order, so that no pin is left out.
  if (static_cast<int32_t>(pins.size()) < comp->GetPins().GetCount()) {
    pins.clear();
    for (int32_t i = 0; i < comp->GetPins().GetCount(); ++i) pins.push_back(comp->GetPins().GetAt(i));
    SortPinsByNumber(pins, false);
  }
  const qePinList* run = nullptr;
  // In DIC mode a pin found in the component's stored run takes the net of the pin mirrored in
  // that run. With four entries, index 0 takes the net of index 3 and index 1 that of index 2. A
  // pin outside the run keeps its own net.
  if (m_bDicMode) {
    const auto it = m_mapCompPins.find(comp);
    if (it != m_mapCompPins.end()) run = &it->second;
  }
  for (qeInstPin* pin : pins) {
    if (pin == nullptr) continue;
    qeString net = pin->GetNetName();
    if (run != nullptr) {
      for (size_t j = 0; j < run->size(); ++j) {
        if ((*run)[j] != pin) continue;
        const qeInstPin* mirrored = (*run)[run->size() - 1 - j];
        if (mirrored != nullptr) net = mirrored->GetNetName();
        break;
      }
    }
    ChangeNetAtPin(net, pin->GetLayer(), pin->GetOrigin());
  }
}

void qePairPcb::ChangeNetAtPin(qeString net, int layer, qePoint point) {
  if (m_pTarBoard == nullptr || m_pTarBoard->GetNetManager() == nullptr) return;
  std::vector<qeCadPcb*> here;
  CollectObjectsAtPoint(point, here);
  const std::string n = Text(net);
  // Without a gamma list this is false for both names, so the gamma comparison below rejects
  // nothing.
  auto inGamma = [&](const std::string& name) {
    if (!m_pTarGammaNets) return false;
    for (const qeString& g : *m_pTarGammaNets)
      if (Text(g) == name) return true;
    return false;
  };
  const std::string ground = Text(m_strGroundNet);
  for (qeCadPcb* object : here) {
    if (!IsSegmentKind(object)) continue;
    auto* seg = static_cast<qeNetSeg*>(object);
    // This has to be a copy: seg is itself in the list renamed below, and the old name is still
    // needed afterwards as the key of the recorded mapping.
    const qeString oldName = seg->GetNetName();
    const std::string old = Text(oldName);
    if (!Near3(point, seg->start) && !Near3(point, seg->end)) continue;
    if (seg->GetLayer() != layer || old.empty() || n.empty()) continue;
    // Ground routing keeps its net and nothing becomes ground.
    if (old == ground || n == ground) continue;
    // A gamma net changes only into a gamma net.
    if (inGamma(n) != inGamma(old)) continue;
    // Names starting with a letter and names starting with another character do not replace each
    // other: "CLK" may become "DATA" but not "3V3".
    if (old != n && IsLetter(old[0]) != IsLetter(n[0])) continue;
    // The old name is looked up among the reference pair nets and the new one among the target
    // pair nets. In connector or DIC mode both must be pair nets or neither; for other components
    // a pair net on either side stops the change.
    const bool oldPair = m_mapRefPairNets.count(oldName) != 0;
    const bool newPair = m_mapTarPairNets.count(net) != 0;
    if (!m_bConnMode && !m_bDicMode && (oldPair || newPair)) continue;
    if (oldPair != newPair) continue;
    std::vector<qeCadPcb*> list{seg};
    CollectConnectedRouting(seg, &list);
    bool changed = false;
    for (qeCadPcb* x : list) {
      // The emplace both tests and marks: an object changed from an earlier pin fails it and keeps
      // the net it got then.
      if (!m_mapChangedObjs.emplace(x, true).second) continue;
      if (IsSegmentKind(x)) {
        auto* s = static_cast<qeNetSeg*>(x);
        s->SetNetName(net);
        s->SetNet(XFindOrCreateNet(net));
      } else if (IsVia(x)) {
        auto* v = static_cast<qeInstVia*>(x);
        v->SetNetName(net);
        v->SetDesignNet(XFindOrCreateNet(net));
      }
      changed = true;
    }
    if (!changed) continue;
    // An old name that is also a target net name goes into a separate map, which
    // RenameThroughTraces consults when the main map leads back to the same name. In both maps
    // emplace keeps the first entry for a name.
    if (m_mapTarNetNames.count(oldName) != 0)
      m_mapTarNetRenames.emplace(oldName, net);
    else
      m_mapNetMap.emplace(oldName, net);
  }
}

void qePairPcb::RenameThroughTraces() {
  if (m_pTarBoard == nullptr || m_pTarBoard->GetNetManager() == nullptr) return;
  const int32_t n = static_cast<int32_t>(m_vecAreas.size());
  // Only areas with a neighbour on both sides are walked. Four areas give 1, 2 in a forward sweep
  // and 2, 1 otherwise; fewer than three leave none.
  if (n < 3) return;
  std::vector<int32_t> order;
  if (m_bSweepForward)
    for (int32_t a = 1; a <= n - 2; ++a) order.push_back(a);
  else
    for (int32_t a = n - 2; a >= 1; --a) order.push_back(a);
  for (int32_t a : order) {
    const qeRect& area = m_vecAreas[static_cast<size_t>(a)];
    const double xL = LeftPortX(area);
    const double xR = RightPortX(area);
    const auto port = m_mapPorts.find(m_bSweepForward ? xL : xR);
    if (port == m_mapPorts.end()) continue;
    // A copy: the walk below does not change the port, but keep the loop
    // independent of it.
    const std::vector<qeNetSeg*> segs = port->second;
    for (qeNetSeg* q : segs) {
      if (q == nullptr) continue;
      qeNetTrace* trace = q->GetTrace();
      if (trace == nullptr || trace->qePolygon::GetCount() == 0) continue;
      const qePoint f = trace->qePolygon::GetAt(0);
      const qePoint e = trace->qePolygon::GetAt(trace->qePolygon::GetCount() - 1);
      // The trace's point order is not fixed, so its two ends are tested against the left and
      // right port both ways round.
      const bool through = (std::fabs(f.x - xL) < TOUCH && std::fabs(e.x - xR) < TOUCH) ||
                           (std::fabs(e.x - xL) < TOUCH && std::fabs(f.x - xR) < TOUCH);
      if (!through) continue;
      if (m_mapChangedObjs.count(q) != 0) continue;
      const qeString old = q->GetNetName();
      qeString mapped = m_mapNetMap[old];
      if (mapped.IsEmpty()) continue;
      // A mapping onto the same name, ignoring case, would change nothing, so the rename recorded
      // for target names is tried instead. If that is empty or again the same name, the trace is
      // left as it is.
      if (!old.IsEmpty() && EqualNoCase(old, mapped)) {
        const qeString renamed = m_mapTarNetRenames[old];
        if (renamed.IsEmpty() || EqualNoCase(renamed, old)) continue;
        mapped = renamed;
      }
      // Unlike the other stages, this one does not create a net: a mapped name the manager cannot
      // find leaves the trace untouched.
      qeCadNet* net = m_pTarBoard->GetNetManager()->FindNet(mapped);
      if (net == nullptr) continue;
      // The walk starts at the trace's end on the swept port, where q ends,
      // so it collects the vias along the trace in either direction.
      const double swept = m_bSweepForward ? xL : xR;
      qePoint start = std::fabs(f.x - swept) < TOUCH ? f : e;
      start.z = 0;
      start.r = 0;
      std::vector<qeCadPcb*> list;
      WalkThroughTrace(&list, q, start);
      for (qeCadPcb* x : list) {
        if (!IsVia(x) || m_mapChangedObjs.count(x) != 0) continue;
        auto* via = static_cast<qeInstVia*>(x);
        via->SetNetName(mapped);
        via->SetDesignNet(net);
        m_mapChangedObjs[x] = true;
      }
      // The segments are set without testing their marks, since only q was checked above; marking
      // them keeps RenameUnchangedObjects from handling them again.
      const auto& members = trace->GetSegments();
      for (int32_t i = 0; i < members.GetCount(); ++i) {
        qeNetSeg* s = members.GetAt(i);
        if (s == nullptr) continue;
        s->SetNetName(mapped);
        s->SetNet(net);
        m_mapChangedObjs[s] = true;
      }
    }
  }
}

void qePairPcb::RenameUnchangedObjects() {
  const auto& children = m_pTarBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* x = children.GetAt(i);
    // Marking comes before the type test, so each child is considered once. A segment reached
    // earlier through its trace is skipped here, and one met before its trace is skipped in the
    // member loop below.
    if (x == nullptr || !m_mapChangedObjs.emplace(x, true).second) continue;
    const uint32_t code = x->GetTypeCode();
    qeString old;
    if (code == QE_TYPE_INSTVIA)
      old = static_cast<qeInstVia*>(x)->GetNetName();
    else if (code == QE_TYPE_NETFILL || code == QE_TYPE_NETTRACE || IsSegmentKind(x))
      old = static_cast<qePcbNet*>(x)->GetNetName();
    else
      continue;
    // A name the target already uses is left alone, even if the net map has an entry for it.
    if (m_mapTarNetNames.count(old) != 0) continue;
    const qeString target = m_mapNetMap[old];
    if (target.IsEmpty()) continue;
    qeCadNet* net = XFindOrCreateNet(target);
    if (code == QE_TYPE_INSTVIA) {
      static_cast<qeInstVia*>(x)->SetNetName(target);
      static_cast<qeInstVia*>(x)->SetDesignNet(net);
      continue;
    }
    auto* object = static_cast<qePcbNet*>(x);
    object->SetNetName(target);
    object->SetNet(net);
    if (code != QE_TYPE_NETTRACE) continue;
    const auto& members = static_cast<qeNetTrace*>(x)->GetSegments();
    for (int32_t j = 0; j < members.GetCount(); ++j) {
      qeNetSeg* s = members.GetAt(j);
      if (s == nullptr || !m_mapChangedObjs.emplace(s, true).second) continue;
      s->SetNetName(target);
      s->SetNet(net);
    }
  }
}

}  // namespace qeLibrary
