// Routing at reversed DICs and their block members: it takes the net of the
// pin at the mirrored place and is mirrored in x about the turned DIC.
#include <cmath>
#include <set>
#include <unordered_set>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"

namespace qeLibrary {

namespace {

bool IsSegmentKind(const qeCadPcb* object) {
  if (object == nullptr) return false;
  const uint32_t code = object->GetTypeCode();
  return code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

bool NearXY(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < qePairPcb::TOUCH && std::fabs(a.y - b.y) < qePairPcb::TOUCH;
}

// The first DIC area (by DIC id) touching the box; false when none does.
bool FindMirrorX(const qeObjMap<const qeInstComp*, qeRect>& areas, const qeCadPcb* object, double& x) {
  if (object == nullptr) return false;
  for (const auto& [dic, area] : areas)
    if (dic != nullptr && qeIsRectOverlapping(area, object->GetBoundBox())) {
      x = dic->GetOrigin().x;
      return true;
    }
  return false;
}

}  // namespace

double qePairPcb::GetDicMirrorX(const qeCadPcb* object) const {
  double x = 0;
  FindMirrorX(m_mapTarDicArea, object, x);
  return x;
}

void qePairPcb::ReverseSegments() {
  if (m_pTarBoard == nullptr || m_pTarBoard->GetNetManager() == nullptr) return;
  std::vector<qeCadPcb*> list;
  std::unordered_set<const qeCadPcb*> members;
  // Routing at P (of the name, when `name` is given), walked along its chain
  // and given the net `net` when the target has one of that name.
  auto take = [&](const qePoint& p, const qeString& net, const qeString* name) {
    std::vector<qeCadPcb*> here;
    CollectObjectsAtPoint(p, here);
    for (qeCadPcb* object : here) {
      if (!IsSegmentKind(object) || members.count(object) != 0) continue;
      auto* seg = static_cast<qeNetSeg*>(object);
      if (name != nullptr && seg->GetNetName() != *name) continue;
      if (!NearXY(seg->start, p) && !NearXY(seg->end, p)) continue;
      const size_t start = list.size();
      list.push_back(seg);
      members.insert(seg);
      WalkRouting(&list, seg, p, false, true);
      for (size_t i = start + 1; i < list.size(); ++i) members.insert(list[i]);
      qeCadNet* design = m_pTarBoard->GetNetManager()->FindNet(net);
      if (design == nullptr) continue;
      for (size_t i = start; i < list.size(); ++i) {
        qeCadPcb* x = list[i];
        if (x->GetTypeCode() == QE_TYPE_INSTVIA) {
          static_cast<qeInstVia*>(x)->SetNetName(net);
          static_cast<qeInstVia*>(x)->SetDesignNet(design);
        } else if (IsSegmentKind(x)) {
          static_cast<qeNetSeg*>(x)->SetNetName(net);
          static_cast<qeNetSeg*>(x)->SetNet(design);
        }
      }
    }
  };
  for (const auto& [dic, run] : m_mapCompPins) {
    XCheckStop();
    const size_t n = run.size();
    for (size_t i = 0; i < n; ++i) {
      const qeInstPin* pin = run[i];
      const qeInstPin* mirrored = run[n - 1 - i];
      if (pin == nullptr || mirrored == nullptr) continue;
      take(pin->GetOrigin(), mirrored->GetNetName(), nullptr);
    }
  }
  const std::set<const qeInstComp*> conns(m_vecTarConn.begin(), m_vecTarConn.end());
  const std::set<const qeInstComp*> dics(m_vecTarDic.begin(), m_vecTarDic.end());
  for (const qeInstComp* comp : m_vecTarComp) {
    if (comp == nullptr || conns.count(comp) != 0 || dics.count(comp) != 0) continue;
    const auto mark = m_mapRevDicBlock.find(comp);
    if (mark == m_mapRevDicBlock.end() || !mark->second) continue;
    XCheckStop();
    const auto& pins = comp->GetPins();
    for (int32_t j = 0; j < pins.GetCount(); ++j) {
      const qeInstPin* pin = pins.GetAt(j);
      if (pin == nullptr) continue;
      const qeString name = pin->GetNetName();
      qePoint p = pin->GetOrigin();
      p.x = 2 * GetDicMirrorX(pin) - p.x;
      take(p, name, &name);
    }
  }
  // Routing that touches no DIC area has no axis to turn about: it stays
  // where it is.
  for (qeCadPcb* object : list) {
    double x0 = 0;
    if (!FindMirrorX(m_mapTarDicArea, object, x0)) continue;
    if (object->GetTypeCode() == QE_TYPE_INSTVIA) {
      auto* via = static_cast<qeInstVia*>(object);
      qePoint o = via->GetOrigin();
      o.x = 2 * x0 - o.x;
      via->SetPosition(o);
    } else if (IsSegmentKind(object)) {
      auto* seg = static_cast<qeNetSeg*>(object);
      seg->start.x = 2 * x0 - seg->start.x;
      seg->end.x = 2 * x0 - seg->end.x;
      if (object->GetTypeCode() == QE_TYPE_NETSEGARC) {
        auto* arc = static_cast<qeNetSegArc*>(object);
        qePoint c = arc->GetCenter();
        c.x = 2 * x0 - c.x;
        c.r = -c.r;
        arc->SetCenter(c);
      }
    } else {
      continue;
    }
    object->XUpdateBoundBox();
    NoteRoutingMoved(object);
  }
}

}  // namespace qeLibrary
