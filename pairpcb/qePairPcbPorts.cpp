// The ports (the cut lines just inside each area border where divided
// routing ends), the direction in which later steps sweep the borders, and
// the removal of the copied routing of reference parts that found no
// partner.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPointIndex.h"

namespace qeLibrary {

namespace {

bool OnPort(const qeNetSeg* seg, double port) {
  return std::fabs(seg->start.x - port) < qePairPcb::TOUCH || std::fabs(seg->end.x - port) < qePairPcb::TOUCH;
}

// Where a segment crosses the port line, for the top-to-bottom order of a
// port. A vertical segment has no such y: it is keyed by the y of its end on
// the port. A key that is not a number sorts last.
double PortKey(const qeNetSeg* seg, double port) {
  double key;
  if (seg->end.x - seg->start.x == 0)
    key = std::fabs(seg->start.x - port) < qePairPcb::TOUCH ? seg->start.y : seg->end.y;
  else
    key = seg->GetYAtX(port);
  return std::isnan(key) ? -std::numeric_limits<double>::infinity() : key;
}

}  // namespace

void qePairPcb::GeneratePortList() {
  // Grouping: a segment goes into the ports of the first area one of whose
  // ports carries one of its ends; a segment listed twice enters a port once.
  std::map<double, std::set<const qeNetSeg*>> entered;
  auto enter = [&](double port, qeNetSeg* seg) {
    if (entered[port].insert(seg).second) m_mapPorts[port].push_back(seg);
  };
  for (qeNetSeg* seg : m_listDividedSegs) {
    if (seg == nullptr) continue;
    for (const qeRect& area : m_vecAreas) {
      const double xL = LeftPortX(area);
      const double xR = RightPortX(area);
      const bool matched = OnPort(seg, xL);
      if (matched) enter(xL, seg);
      if (OnPort(seg, xR)) {
        enter(xR, seg);
        break;
      }
      if (matched) break;
    }
  }
  // Ordering: top to bottom by the y at the port; segments at equal y all
  // stay, in the order they had.
  for (auto& [port, segs] : m_mapPorts) {
    LogF("Pairpcb - port position: %f(%d)", port, static_cast<int>(segs.size()));
    std::vector<std::pair<double, qeNetSeg*>> keyed;
    keyed.reserve(segs.size());
    for (qeNetSeg* seg : segs) keyed.emplace_back(PortKey(seg, port), seg);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<qeNetSeg*>().swap(segs);
    segs.reserve(keyed.size());
    for (const auto& entry : keyed) segs.push_back(entry.second);
  }
}

void qePairPcb::DecideSweepDirection() {
  // Without areas there is no border to sweep; the direction stays.
  if (m_vecAreas.empty()) return;
  const qeRect first = m_vecAreas.front();
  const qeRect last = m_vecAreas.back();
  for (const qeInstComp* conn : m_vecTarConn) {
    if (conn == nullptr) continue;
    const qeInstComp* partner = PartnerOfTarget(conn);
    if (partner != nullptr) {
      const auto edge = m_mapEdgeConn.find(partner);
      if (edge != m_mapEdgeConn.end() && edge->second) continue;
    }
    const qeRect box = conn->GetBoundBox();
    if (qeIsRectOverlapping(box, first)) {
      m_bSweepForward = true;
    } else if (qeIsRectOverlapping(box, last)) {
      m_bSweepForward = false;
    } else {
      const double cx = box.GetCenter().x;
      const double fx = first.GetCenter().x;
      const double lx = last.GetCenter().x;
      m_bSweepForward = (qeIsLess(cx, fx) && qeIsLess(cx, lx)) || (qeIsGreater(cx, fx) && qeIsGreater(cx, lx));
    }
  }
}

// ------------------------------------------------ routing at unpaired parts

qeInstComp* qePairPcb::FindDicForReferenceComponent(const qeInstComp* comp) const {
  if (comp == nullptr) return nullptr;
  for (qeInstComp* dic : m_vecTarDic) {
    if (dic == nullptr) continue;
    const qeInstComp* partner = PartnerOfTarget(dic);
    if (partner == nullptr) continue;
    const auto area = m_mapRefDicArea.find(partner);
    const qeRect rect = area != m_mapRefDicArea.end() ? area->second : qeRect();
    if (qeIsRectOverlapping(rect, comp->GetBoundBox())) return dic;
  }
  return nullptr;
}

void qePairPcb::RemoveUnpairedComponentRouting() {
  if (m_pTarBoard == nullptr) return;
  // The copy's own axis, tolerance included, so the pins are looked for
  // where the copy put their routing.
  const double axis = CopyMirrorAxis();
  // Each pin's removal would pass over every child to find the slots; the
  // slots are looked up instead and closed once, also when a stop request
  // leaves the loop early.
  XBeginDeferredRemoval();
  struct Close {
    qePairPcb* engine;
    ~Close() { engine->XEndDeferredRemoval(); }
  } close{this};
  for (const qeInstComp* ref : m_vecRefComp) {
    if (ref == nullptr || PartnerOfReference(ref) != nullptr) continue;
    const qeInstComp* dic = FindDicForReferenceComponent(ref);
    const auto same = dic != nullptr ? m_mapDicSameDir.find(dic) : m_mapDicSameDir.end();
    const bool flipped = same != m_mapDicSameDir.end() && same->second;
    const auto& pins = ref->GetPins();
    for (int32_t i = 0; i < pins.GetCount(); ++i) {
      const qeInstPin* pin = pins.GetAt(i);
      if (pin == nullptr) continue;
      qePoint at = pin->GetOrigin();
      if (!m_bSameDirConn) {
        at.x = axis - at.x;
        if (flipped) at.x = 2 * dic->GetOrigin().x - at.x;
      }
      RemoveRoutingAtPin(pin, at);
    }
    XCheckStop();
  }
}

void qePairPcb::RemoveRoutingAtPin(const qeInstPin* pin, const qePoint& point) {
  if (pin == nullptr || m_pTarBoard == nullptr) return;
  const qeString net = pin->GetNetName();
  // The routing with an end at the point, in child order, from the index.
  std::vector<qeCadPcb*> here;
  CollectObjectsAtPoint(point, here);
  std::vector<qeCadPcb*> list;
  for (qeCadPcb* object : here) {
    const uint32_t code = object->GetTypeCode();
    if (code != QE_TYPE_NETSEG && code != QE_TYPE_NETSEGWIRE && code != QE_TYPE_NETSEGARC) continue;
    auto* seg = static_cast<qeNetSeg*>(object);
    const char* a = static_cast<const char*>(seg->GetNetName());
    const char* b = static_cast<const char*>(net);
    if (std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") != 0) continue;
    if (!pin->IsOnLayer(seg->GetLayer())) continue;
    if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
    WalkRouting(&list, seg, point, false, false);
  }
  DeleteCollectedRouting(list);
}

}  // namespace qeLibrary
