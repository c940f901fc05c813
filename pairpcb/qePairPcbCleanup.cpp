// The clean-up after the net change: routing that ends on a pin of another
// net, the bridges across the area borders with the port routing they leave
// dangling, objects of nets the target does not have, the guide exceptions
// of the final update and the completion report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeLine.h"
#include "geometry/qeMath.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPointIndex.h"

namespace qeLibrary {

namespace {

bool IsSegmentKind(const qeCadPcb* object) {
  if (object == nullptr) return false;
  const uint32_t code = object->GetTypeCode();
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

// Byte-wise equality where a missing name is the empty name.
bool SameName(const qeString& a, const qeString& b) {
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  return std::strcmp(pa != nullptr ? pa : "", pb != nullptr ? pb : "") == 0;
}

const char* Text(const qeString& s) {
  const char* p = static_cast<const char*>(s);
  return p != nullptr ? p : "";
}

void AppendOnce(std::vector<qeCadPcb*>& list, std::unordered_set<const qeCadPcb*>& members, qeCadPcb* object) {
  if (members.insert(object).second) list.push_back(object);
}

// The end of a segment on the port line: its start when the start lies on
// it, else its end.
qePoint PortEnd(const qeNetSeg* seg, double port) {
  return std::fabs(seg->start.x - port) < qePairPcb::TOUCH ? seg->start : seg->end;
}

// The y of the segment's end standing at x (start first); false when none.
bool EndYAt(const qeNetSeg* seg, double x, double& y) {
  if (std::fabs(seg->start.x - x) < qePairPcb::TOUCH) {
    y = seg->start.y;
    return true;
  }
  if (std::fabs(seg->end.x - x) < qePairPcb::TOUCH) {
    y = seg->end.y;
    return true;
  }
  return false;
}

// Whether the child is an inspected object, with the net name it is judged
// by and its kind for the log.
bool InspectedNet(const qeCadPcb* child, qeString& net, const char*& kind) {
  switch (child->GetTypeCode()) {
    case QE_TYPE_INSTVIA:
      kind = "via";
      net = static_cast<const qeInstVia*>(child)->GetNetName();
      return true;
    case QE_TYPE_NETFILL:
      kind = "fill";
      net = static_cast<const qeNetFill*>(child)->GetNetName();
      return true;
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_NETSEGARC:
      kind = "seg";
      net = static_cast<const qeNetSeg*>(child)->GetNetName();
      return true;
    default:
      return false;
  }
}

}  // namespace

// ------------------------------------------------ mismatched-net routing

void qePairPcb::RemoveMismatchNetObjects() {
  if (m_pTarBoard == nullptr) return;
  std::vector<qeCadPcb*> list;
  std::unordered_set<const qeCadPcb*> members;
  std::vector<qeCadPcb*> here;
  for (const qeInstComp* comp : m_vecTarComp) {
    if (comp == nullptr) continue;
    const auto& pins = comp->GetPins();
    for (int32_t i = 0; i < pins.GetCount(); ++i) {
      const qeInstPin* pin = pins.GetAt(i);
      if (pin == nullptr) continue;
      const qePoint at = pin->GetOrigin();
      const qeString net = pin->GetNetName();
      // What ends at the pin, in child order, from the index instead of a
      // pass over every child.
      here.clear();
      CollectObjectsAtPoint(at, here);
      for (qeCadPcb* object : here) {
        if (!IsSegmentKind(object)) continue;
        auto* seg = static_cast<qeNetSeg*>(object);
        if (!pin->IsOnLayer(seg->GetLayer())) continue;
        if (SameName(seg->GetNetName(), net)) continue;
        const qePoint from = qePairPointIndex::Touches(seg->start, at) ? seg->start : seg->end;
        if (!qePairPointIndex::Touches(from, at)) continue;
        AppendOnce(list, members, seg);
        WalkRouting(&list, seg, from, false, false);
        for (const qeCadPcb* o : list) members.insert(o);
      }
    }
    XCheckStop();
  }
  DeleteCollectedRouting(list);
}

// ------------------------------------------------------ ports and bridges

void qePairPcb::PairPortSegments() {
  // The ports may still name segments an earlier step took off the board;
  // only what is on the board is matched, bridged or removed.
  if (m_pTarBoard != nullptr) {
    std::unordered_set<const qeCadPcb*> live;
    const auto& children = m_pTarBoard->GetChildren();
    live.reserve(static_cast<size_t>(children.GetCount()));
    for (int32_t i = 0; i < children.GetCount(); ++i) live.insert(children.GetAt(i));
    for (auto& [x, segs] : m_mapPorts)
      segs.erase(std::remove_if(segs.begin(), segs.end(), [&](const qeNetSeg* s) { return live.count(s) == 0; }),
                 segs.end());
  }
  const int n = static_cast<int>(m_vecAreas.size());
  std::unordered_set<const qeNetSeg*> usedFirst;
  std::unordered_set<const qeNetSeg*> usedSecond;
  struct Joint {
    qeNetSeg* first;
    int32_t layer;
    qeLine line;
    qeRect box;
  };
  std::vector<Joint> joints;
  auto border = [&](double firstX, double secondX) {
    const auto firstPort = m_mapPorts.find(firstX);
    const auto secondPort = m_mapPorts.find(secondX);
    if (firstPort == m_mapPorts.end() || secondPort == m_mapPorts.end()) return;
    // The facing port's segments by net and layer, in port order: each
    // first-port segment takes the first unused one of its list.
    std::map<std::pair<qeString, int32_t>, std::vector<qeNetSeg*>,
             bool (*)(const std::pair<qeString, int32_t>&, const std::pair<qeString, int32_t>&)>
        facing([](const std::pair<qeString, int32_t>& a, const std::pair<qeString, int32_t>& b) {
          const int c = std::strcmp(Text(a.first), Text(b.first));
          return c != 0 ? c < 0 : a.second < b.second;
        });
    for (qeNetSeg* s : secondPort->second)
      if (s != nullptr) facing[{s->GetNetName(), s->GetLayer()}].push_back(s);
    std::map<std::pair<qeString, int32_t>, size_t, decltype(facing.key_comp())> next(facing.key_comp());
    for (qeNetSeg* r : firstPort->second) {
      if (r == nullptr || usedFirst.count(r) != 0) continue;
      const std::pair<qeString, int32_t> key{r->GetNetName(), r->GetLayer()};
      const auto list = facing.find(key);
      if (list == facing.end()) continue;
      size_t& k = next[key];
      while (k < list->second.size() && usedSecond.count(list->second[k]) != 0) ++k;
      if (k >= list->second.size()) continue;
      qeNetSeg* s = list->second[k];
      usedFirst.insert(r);
      usedSecond.insert(s);
      const qePoint a = PortEnd(r, firstX);
      const qePoint b = PortEnd(s, secondX);
      qeLine line(a.x, a.y, b.x, b.y);
      const qeRect box(std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y));
      joints.push_back({r, r->GetLayer(), line, box});
      m_mapPortPairs[r] = s;
    }
  };
  if (m_bSweepForward) {
    for (int i = 0; i + 1 < n; ++i) border(RightPortX(m_vecAreas[i]), LeftPortX(m_vecAreas[i + 1]));
  } else {
    for (int i = n - 1; i >= 1; --i) border(LeftPortX(m_vecAreas[i]), RightPortX(m_vecAreas[i - 1]));
  }

  // Crossing test by layer and y range: lines sorted by their lowest y meet
  // only those that start below the other's top (with the rectangle test's
  // tolerance), instead of every pair.
  std::map<int32_t, std::vector<const Joint*>> byLayer;
  for (const Joint& j : joints) byLayer[j.layer].push_back(&j);
  constexpr double MARGIN = 1e-5;
  for (auto& [layer, list] : byLayer) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Joint* a, const Joint* b) { return a->box.GetMinY() < b->box.GetMinY(); });
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t k = i + 1; k < list.size(); ++k) {
        if (list[k]->box.GetMinY() > list[i]->box.GetMaxY() + MARGIN) break;
        if (!qeIsRectOverlapping(list[i]->box, list[k]->box)) continue;
        if (!qeSegmentsIntersect(list[i]->line, list[k]->line)) continue;
        m_mapCrossedBridges[list[i]->first] = true;
        m_mapCrossedBridges[list[k]->first] = true;
      }
    }
  }
}

bool qePairPcb::NetHasArc(const qeNetSeg* seg) const {
  if (seg == nullptr) return false;
  const auto it = m_mapNetSegs.find(seg->GetNetName());
  if (it == m_mapNetSegs.end()) return false;
  for (const qeNetSeg* s : it->second)
    if (s != nullptr && s->GetTypeCode() == QE_TYPE_NETSEGARC) return true;
  return false;
}

bool qePairPcb::CreateBridge(qeNetSeg* left, qeNetSeg* right, double bx, double cx) {
  if (left == nullptr || right == nullptr) return false;
  auto usable = [](const qeNetSeg* s) {
    return std::fabs(s->end.x - s->start.x) < TOUCH || std::fabs(s->end.y - s->start.y) < TOUCH;
  };
  if (!usable(left) || !usable(right)) return true;
  double g = 0;
  double h = 0;
  if (!EndYAt(left, bx, g) || !EndYAt(right, cx, h)) return false;
  if (std::fabs(g - h) >= TOUCH) {
    if (NetHasArc(left)) return true;
    if (std::fabs(std::fabs(cx - bx) - std::fabs(h - g)) >= TOUCH) return false;
  }
  if (m_pTarBoard == nullptr) return false;
  const uint32_t code = left->GetTypeCode();
  if (code != QE_TYPE_NETSEG && code != QE_TYPE_NETSEGARC) return false;
  // A bridge is always straight: a copy of an arc would keep its centre and
  // bend through points that are not the ports'.
  qeNetSeg* bridge = nullptr;
  if (code == QE_TYPE_NETSEG) {
    bridge = left->Clone();
  } else {
    bridge = new qeNetSeg();
    bridge->SetNetName(left->GetNetName());
    bridge->SetLayer(left->GetLayer());
    bridge->width = left->width;
    bridge->start = left->start;
    bridge->end = left->end;
  }
  if (bridge == nullptr) return false;
  bridge->start.x = bx;
  bridge->start.y = g;
  bridge->end.x = cx;
  bridge->end.y = h;
  bridge->XUpdateBoundBox();
  XAddRouting(bridge);
  return true;
}

void qePairPcb::CreateBridges() {
  std::map<double, std::unordered_set<const qeNetSeg*>> doneAt;
  // The pairs are read from a copy: the bridges are added to the board, not
  // to the pairs.
  const auto pairs = m_mapPortPairs;
  for (const auto& [key, value] : pairs) {
    auto* s = const_cast<qeNetSeg*>(key);
    qeNetSeg* r = value;
    if (s == nullptr || r == nullptr) continue;
    const auto crossed = m_mapCrossedBridges.find(s);
    if (crossed != m_mapCrossedBridges.end() && crossed->second) continue;
    if (qeIsLessOrEqual(r->start.x, s->start.x)) std::swap(s, r);
    const double bx = qeIsGreater(s->start.x, s->end.x) ? s->start.x : s->end.x;
    const double cx = qeIsGreater(r->start.x, r->end.x) ? r->end.x : r->start.x;
    if (doneAt[bx].count(s) != 0 || doneAt[cx].count(r) != 0) continue;
    if (CreateBridge(s, r, bx, cx)) {
      doneAt[bx].insert(s);
      doneAt[cx].insert(r);
    }
  }
  XCheckStop();
  RemoveDanglingPortRouting();
}

// ------------------------------------------------- dangling port routing

void qePairPcb::RemoveDanglingPortRouting() {
  std::unordered_set<const qeNetSeg*> paired;
  for (const auto& [key, value] : m_mapPortPairs) {
    if (value == nullptr) continue;
    paired.insert(key);
    paired.insert(value);
  }
  // The nets each port carries, made once per port.
  std::map<double, std::set<qeString, qeByText>> portNets;
  auto netsOf = [&](double x) -> const std::set<qeString, qeByText>* {
    const auto port = m_mapPorts.find(x);
    if (port == m_mapPorts.end()) return nullptr;
    auto [it, made] = portNets.try_emplace(x);
    if (made)
      for (const qeNetSeg* s : port->second)
        if (s != nullptr) it->second.insert(qeString(Text(s->GetNetName())));
    return &it->second;
  };
  auto holds = [](const std::set<qeString, qeByText>* nets, const qeString& name) {
    return nets != nullptr && nets->count(qeString(Text(name))) != 0;
  };
  std::vector<qeCadPcb*> list;
  std::unordered_set<const qeCadPcb*> members;
  auto collect = [&](qeNetSeg* p, double port) {
    qePoint from;
    if (std::fabs(p->start.x - port) < TOUCH)
      from = p->start;
    else if (std::fabs(p->end.x - port) < TOUCH)
      from = p->end;
    else
      return;
    AppendOnce(list, members, p);
    WalkRouting(&list, p, from, true, false);
    for (const qeCadPcb* o : list) members.insert(o);
  };
  // Sweeps the stubs of one port: inside an area whose net does not reach
  // the area's other port (`across`) but does reach the facing port.
  auto sweep = [&](double portX, double acrossX, double facingX) {
    const auto port = m_mapPorts.find(portX);
    if (port == m_mapPorts.end()) return;
    const auto* across = netsOf(acrossX);
    const auto* facing = netsOf(facingX);
    // A copy: the vector is not changed before the deletion, but a walk must
    // never see it move.
    const std::vector<qeNetSeg*> segs = port->second;
    for (qeNetSeg* p : segs) {
      if (p == nullptr || paired.count(p) != 0) continue;
      if (holds(across, p->GetNetName())) continue;
      if (holds(facing, p->GetNetName())) collect(p, portX);
    }
  };
  for (size_t i = 0; i + 1 < m_vecAreas.size(); ++i) {
    const qeRect& a = m_vecAreas[i];
    const qeRect& b = m_vecAreas[i + 1];
    sweep(LeftPortX(a), RightPortX(a), LeftPortX(b));
    sweep(RightPortX(b), LeftPortX(b), RightPortX(a));
  }
  DeleteCollectedRouting(list);
}

// ------------------------------------------------------- foreign nets

void qePairPcb::RemoveForeignNetObjects() {
  if (m_pTarBoard == nullptr) return;
  std::vector<qeCadPcb*> list;
  std::set<qeString, qeByText> names;
  const auto& children = m_pTarBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const char* kind = nullptr;
    qeString net;
    if (!InspectedNet(child, net, kind) || m_mapTarNetNames.count(qeString(Text(net))) != 0) continue;
    LogF("PairPcb (remove item) - not found the net name of the %s object: %s", kind, Text(net));
    list.push_back(child);
    names.insert(qeString(Text(net)));
  }
  DeleteCollectedRouting(list);
  qeMgrNet* nets = m_pTarBoard->GetNetManager();
  if (nets == nullptr) return;
  for (const qeString& name : names) {
    // The net leaves the manager now; objects still point at it until the
    // final update relinks the board, so it is deleted with the engine.
    if (qeCadNet* net = nets->RemoveNet(name)) m_vecRemovedNets.emplace_back(net);
    LogF("PairPcb (remove item) - Delete source net: %s", Text(name));
  }
}

void qePairPcb::CheckNetNames() {
  if (m_pTarBoard == nullptr) return;
  const auto& children = m_pTarBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const char* kind = nullptr;
    qeString net;
    if (!InspectedNet(child, net, kind) || m_mapTarNetNames.count(qeString(Text(net))) != 0) continue;
    LogF("PairPcb - not found the net name of the %s object: %s", kind, Text(net));
  }
}

// --------------------------------------------------- final update, report

void qePairPcb::CollectGuideExceptions(qeTextMap2<bool>& exceptions) {
  qeTextMap2<bool>* skip = &exceptions;
  skip->clear();
  if (m_pRefBoard == nullptr) return;
  (*skip)["GROUND"] = true;
  std::set<qeString, qeByText> fillNets;
  const auto& children = m_pRefBoard->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETFILL) continue;
    const qeString& name = static_cast<const qeNetFill*>(child)->GetNetName();
    if (Text(name)[0] != '\0') fillNets.insert(name);
  }
  for (const qeString& ref : fillNets) {
    const auto it = m_mapNetMap.find(ref);
    if (it == m_mapNetMap.end() || Text(it->second)[0] == '\0') continue;
    (*skip)[it->second] = true;
    LogF("Except guide  ref:%s -> tar:%s", Text(ref), Text(it->second));
  }
}

void qePairPcb::ReportCompletion() {
  if (m_pTarBoard == nullptr) return;
  // Pins and guides counted per net in one pass each, instead of a pass
  // over the board per net.
  qeContainerMap<qeString, int32_t> pins;
  qeContainerMap<qeString, int32_t> guides;
  m_pTarBoard->CountPinsPerNet(pins);
  m_pTarBoard->CountGuidesPerNet(guides);
  int64_t connections = 0;
  int64_t open = 0;
  for (const auto& [name, value] : m_mapTarNetNames) {
    const int32_t p = pins.Lookup(name);
    if (p <= 0) continue;
    connections += p - 1;
    open += guides.Lookup(name);
  }
  double progress = 0;
  if (open != 0)
    progress = (1.0 - static_cast<double>(open) / static_cast<double>(connections)) * 100.0;
  else if (connections != 0)
    progress = 100.0;
  LogF("Complete Trace - total pin count:%d, total guide count:%d, route progress:%.2f", static_cast<int>(connections),
       static_cast<int>(open), progress);
  const int32_t paired = PairCount();
  // No target component: nothing was to be placed, shown as 0.
  const double placed =
      m_nTarCompCount != 0 ? static_cast<double>(paired) / static_cast<double>(m_nTarCompCount) * 100.0 : 0.0;
  LogF("Complete Place Reference:%d Target:%d/%d (%.2f)", m_nRefCompCount, paired, m_nTarCompCount, placed);
}

}  // namespace qeLibrary
