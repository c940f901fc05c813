// The components, net pins and geometry groups of each board, and the
// classes every later step rests on: connectors, driver ICs and power pins.
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

// Gathers the parts of each board and decides which are connectors, driver ICs or power pins.
// Board children are filtered into a component list per side, which then feeds a map of pins by
// net name and a map of components by geometry name. CollectComponents therefore runs before the
// other two collectors, and the geometry groups must exist before PickDicReplacementGeometry and
// CollectConnectorsAndDics read them. Lists and maps are appended to, so a repeated call adds its
// entries again.
void qePairPcb::CollectComponents(int side) {
  if (side != TARGET && side != REFERENCE) return;
  const qeLibBoard* board = side == TARGET ? m_pTarBoard : m_pRefBoard;
  if (board == nullptr) return;
  qeCompList& list = side == TARGET ? m_vecTarComp : m_vecRefComp;
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
    auto* comp = static_cast<qeInstComp*>(child);
    const qePcbLib* item = comp->GetLibItem();
    if (item != nullptr && item->GetTypeCode() == QE_TYPE_LIBCOMP) {
      // The top byte of the kind decides: 0x04000012 gives 0x04. A component without a library
      // component behind it skips these tests and is kept.
      const int32_t kindClass = (static_cast<const qeLibComp*>(item)->GetKind() >> 24) & 0xFF;
      if (kindClass == 0x02) continue;
      if ((kindClass == 0x04 || kindClass == 0x01) && !comp->IsPlaced()) continue;
    }
    list.push_back(comp);
  }
  (side == TARGET ? m_nTarCompCount : m_nRefCompCount) = static_cast<int32_t>(list.size());
}

void qePairPcb::CollectNetPins(int side) {
  if (side != TARGET && side != REFERENCE) return;
  auto& map = XNetPins(side);
  for (const qeInstComp* comp : side == TARGET ? m_vecTarComp : m_vecRefComp) {
    if (comp == nullptr) continue;
    const auto& pins = comp->GetPins();
    for (int32_t i = 0; i < pins.GetCount(); ++i) {
      qeInstPin* pin = pins.GetAt(i);
      // Pins without a net would otherwise gather under the empty name and look like one large
      // net.
      if (pin == nullptr || pin->GetNetName().IsEmpty()) continue;
      map[pin->GetNetName()].push_back(pin);
    }
  }
}

void qePairPcb::CollectGeometryGroups(int side) {
  if (side != TARGET && side != REFERENCE) return;
  auto& map = side == TARGET ? m_mapTarGeomComps : m_mapRefGeomComps;
  for (qeInstComp* comp : side == TARGET ? m_vecTarComp : m_vecRefComp) {
    if (comp == nullptr) continue;
    const qeString geometry = comp->GetGeometryName();
    if (!geometry.IsEmpty()) map[geometry].push_back(comp);
  }
}

// The geometry in m_strDicGeometry is ruled out before PART_TYPE is read, which lets a connector
// geometry stand in for the driver ICs.
bool qePairPcb::IsConnector(const qeInstComp* comp) const {
  if (comp == nullptr) return false;
  if (!m_strDicGeometry.IsEmpty() && qeUpper(comp->GetGeometryName()) == m_strDicGeometry) return false;
  if (comp->GetPins().GetCount() < 10) return false;
  return qeContains(qeUpper(comp->GetAttributeValue("PART_TYPE")), "CONNECTOR");
}

// Once m_strDicGeometry is set it alone decides among parts with 30 or more pins; the two text
// tests apply only while it is empty.
bool qePairPcb::IsDriverIC(const qeInstComp* comp) const {
  if (comp == nullptr || comp->GetPins().GetCount() < 30) return false;
  const qeString geometry = qeUpper(comp->GetGeometryName());
  if (!m_strDicGeometry.IsEmpty()) return geometry == m_strDicGeometry;
  if (qeContains(qeUpper(comp->GetAttributeValue("PART_TYPE")), "DRIVER IC")) return true;
  return qeContains(geometry, "2SMD_DIC");
}

// The name is looked up on both boards, so a pin on a small net still counts as power when that
// name reaches POWER_NET_PINS on the other board.
bool qePairPcb::IsPowerPin(const qeInstPin* pin) const {
  if (pin == nullptr) return false;
  const qeString net = pin->GetNetName();
  if (net.IsEmpty()) return false;
  for (int side : {REFERENCE, TARGET}) {
    const qePinList* pins = XFindNet(side, net);
    if (pins != nullptr && static_cast<int32_t>(pins->size()) >= POWER_NET_PINS) return true;
  }
  return false;
}

void qePairPcb::PickDicReplacementGeometry() {
  // Must be emptied first, as IsConnector rejects the geometry held here and would leave a former
  // choice out of the count.
  m_strDicGeometry.Empty();
  if (m_pRefBoard == nullptr) return;
  size_t best = 0;
  const qeString* bestName = nullptr;
  for (const auto& [name, group] : m_mapRefGeomComps) {
    if (group.empty() || !IsConnector(group.front())) continue;
    // Among equal groups the first in map order stays: sizes 4, 6, 6 choose the second.
    if (group.size() > best) {
      best = group.size();
      bestName = &name;
    }
  }
  if (bestName != nullptr) m_strDicGeometry = *bestName;
}

bool qePairPcb::CollectConnectorsAndDics(int side) {
  if (side != TARGET && side != REFERENCE) return false;
  const qeLibBoard* board = side == TARGET ? m_pTarBoard : m_pRefBoard;
  if (board == nullptr) return false;
  const auto& groups = side == TARGET ? m_mapTarGeomComps : m_mapRefGeomComps;
  qeCompList& connectors = side == TARGET ? m_vecTarConn : m_vecRefConn;
  qeCompList dics;
  for (const auto& [name, group] : groups) {
    if (group.empty() || group.front() == nullptr) continue;
    if (IsConnector(group.front())) {
      connectors.insert(connectors.end(), group.begin(), group.end());
    } else if (IsDriverIC(group.front())) {
      dics.insert(dics.end(), group.begin(), group.end());
    }
  }
  // A single driver IC counts as failure and its geometry is not recorded, but the connectors
  // found stay in the list.
  if (dics.size() < 2) return false;
  if (side == TARGET) m_vecTarDic = dics;
  auto& geometries = side == TARGET ? m_mapTarDicGeom : m_mapRefDicGeom;
  for (const qeInstComp* dic : dics)
    if (dic != nullptr) geometries[dic->GetGeometryName()] = true;
  return true;
}

}  // namespace qeLibrary
