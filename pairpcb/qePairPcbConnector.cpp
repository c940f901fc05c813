// Connector search and pairing: the pin order by number, the match score of
// two connectors, the walk from a pin to the DIC behind it and the record of
// a pair.
#include <algorithm>
#include <set>

#include "geometry/qeGeomFunc.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// Finds the connectors and DICs of both boards and pairs each reference connector with a target
// connector. SearchConnectors drives the work: it logs and returns false at the first thing that
// does not fit, and on success leaves registered pairs and two flat pin lists in which equal
// indexes correspond. SortPinsByNumber puts pins in a comparable order, ScoreConnectorMatch rates
// one order against another, and RegisterPair keeps both lookup maps in step. The component, net
// and geometry maps of both sides must be filled beforehand.
qePinList PinsOf(const qeInstComp* comp) {
  qePinList pins;
  if (comp == nullptr) return pins;
  const auto& list = comp->GetPins();
  pins.reserve(static_cast<size_t>(list.GetCount()));
  for (int32_t i = 0; i < list.GetCount(); ++i) pins.push_back(list.GetAt(i));
  return pins;
}

}  // namespace

// Keeps only pins that have the most common pin geometry and a numeric pin number, then orders
// them by that number. With pins 1, 2 and 10 of geometry A and two pins of geometry B, the result
// is 1, 2, 10, or 10, 2, 1 when descending. The list can therefore come back shorter than it went
// in.
void qePairPcb::SortPinsByNumber(qePinList& pins, bool descending) const {
  qeTextMap2<int32_t> counts;
  for (const qeInstPin* pin : pins) {
    if (pin == nullptr) continue;
    const qeString geometry = pin->GetGeometryName();
    if (!geometry.IsEmpty()) ++counts[geometry];
  }
  const qeString* main = nullptr;
  int32_t best = 0;
  for (const auto& [name, count] : counts)
    if (count > best) {
      best = count;
      main = &name;
    }
  std::map<int32_t, qeInstPin*> byNumber;
  for (qeInstPin* pin : pins) {
    if (pin == nullptr) continue;
    // When no pin names a geometry, main stays null and this filter lets every pin through.
    if (main != nullptr && pin->GetGeometryName() != *main) continue;
    const qeString number = pin->GetPinNumber();
    if (!number.IsNumber()) continue;
    // Of two pins with the same number, the later one replaces the earlier.
    byNumber[qeLeadingNumber(number)] = pin;
  }
  pins.clear();
  if (descending) {
    for (auto it = byNumber.rbegin(); it != byNumber.rend(); ++it) pins.push_back(it->second);
  } else {
    for (const auto& entry : byNumber) pins.push_back(entry.second);
  }
}

// Compares the pins at equal positions and adds a point for each target pin whose component has a
// part name also found on the reference net. If the reference net reaches parts P and Q, and the
// target net has two pins on P parts and one on an R part, that position gives 2.
int32_t qePairPcb::ScoreConnectorMatch(const qePinList& refPins, const qePinList& tarPins) const {
  int32_t score = 0;
  const size_t n = std::min(refPins.size(), tarPins.size());
  for (size_t i = 0; i < n; ++i) {
    const qeInstPin* r = refPins[i];
    const qeInstPin* t = tarPins[i];
    if (r == nullptr || t == nullptr || IsPowerPin(r) || IsPowerPin(t)) continue;
    const qeInstComp* rOwner = qeOwnerComp(r);
    const qeInstComp* tOwner = qeOwnerComp(t);
    if (rOwner == nullptr || tOwner == nullptr) continue;
    const qePinList* rNet = XFindNet(REFERENCE, r->GetNetName());
    const qePinList* tNet = XFindNet(TARGET, t->GetNetName());
    if (rNet == nullptr || tNet == nullptr) continue;
    // Signed arithmetic, because subtracting unsigned sizes would wrap: 3 against 9 pins gives -6
    // and is skipped, 3 against 8 gives -5 and is still scored.
    const int64_t diff = static_cast<int64_t>(rNet->size()) - static_cast<int64_t>(tNet->size());
    if (diff > 5 || diff < -5) continue;
    std::set<qeString, qeByText> names;
    for (const qeInstPin* pin : *rNet) {
      if (pin == r) continue;
      const qeInstComp* owner = qeOwnerComp(pin);
      if (owner == nullptr || owner == rOwner) continue;
      names.insert(owner->GetPartName());
    }
    for (const qeInstPin* pin : *tNet) {
      if (pin == t) continue;
      const qeInstComp* owner = qeOwnerComp(pin);
      if (owner == nullptr || owner == tOwner) continue;
      if (names.count(owner->GetPartName()) != 0) ++score;
    }
  }
  return score;
}

// Follows a net only when it joins the pin to exactly one other pin of a connector or driver IC;
// pins of other parts are ignored. A net with the pin, a resistor and one DIC pin leads to the
// DIC, while a second DIC pin makes the answer null. The geometry map of the side is consulted
// last, so CollectConnectorsAndDics has to run before this.
qeInstComp* qePairPcb::FindDicThroughNet(const qeInstPin* pin, int side) const {
  if (pin == nullptr || (side != TARGET && side != REFERENCE)) return nullptr;
  const qePinList* net = XFindNet(side, pin->GetNetName());
  if (net == nullptr) return nullptr;
  const qeInstPin* kept[2] = {nullptr, nullptr};
  int count = 0;
  for (const qeInstPin* other : *net) {
    const qeInstComp* owner = qeOwnerComp(other);
    if (owner == nullptr) continue;
    if (other != pin && !IsConnector(owner) && !IsDriverIC(owner)) continue;
    if (count < 2) kept[count] = other;
    // A third kept pin already decides the answer.
    if (++count > 2) return nullptr;
  }
  if (count != 2) return nullptr;
  const qeInstPin* other = kept[0] == pin ? kept[1] : kept[0];
  qeInstComp* owner = qeOwnerComp(other);
  if (owner == nullptr || owner->GetPins().GetCount() <= 30) return nullptr;
  const auto& geometries = side == TARGET ? m_mapTarDicGeom : m_mapRefDicGeom;
  return geometries.count(owner->GetGeometryName()) != 0 ? owner : nullptr;
}

// Pairs are one to one: if either component already has a partner, nothing changes and false comes
// back, which PairDics relies on to turn away repeats.
bool qePairPcb::RegisterPair(qeInstComp* target, qeInstComp* reference) {
  if (target == nullptr || reference == nullptr) return false;
  if (PartnerOfTarget(target) != nullptr || PartnerOfReference(reference) != nullptr) return false;
  m_mapTarToRef[target] = reference;
  m_mapRefToTar[reference] = target;
  return true;
}

bool qePairPcb::SearchConnectors() {
  m_mapEdgeConn.clear();
  // The return value is not used; the list and the geometry map it fills are tested separately so
  // that the log can name what was not found.
  CollectConnectorsAndDics(REFERENCE);
  if (m_vecRefConn.empty()) {
    Log("Can not found reference connector");
    return false;
  }
  qeString line("Reference connector");
  for (const qeInstComp* comp : m_vecRefConn)
    if (comp != nullptr) line.AppendFormat(" %s", static_cast<const char*>(comp->GetRefDes()));
  Log(line);
  if (m_mapRefDicGeom.empty()) {
    Log("Can not found reference DIC");
    return false;
  }
  line = "Reference DIC ";
  for (const auto& entry : m_mapRefDicGeom) line.AppendFormat("%s ", static_cast<const char*>(entry.first));
  Log(line);

  CollectConnectorsAndDics(TARGET);
  if (m_vecTarConn.empty()) {
    Log("Can not found target connector");
    return false;
  }
  line = "Target connector";
  for (const qeInstComp* comp : m_vecTarConn)
    if (comp != nullptr) line.AppendFormat(" %s", static_cast<const char*>(comp->GetRefDes()));
  Log(line);
  if (m_mapTarDicGeom.empty()) {
    Log("Can not found target DIC");
    return false;
  }
  line = "Target DIC ";
  for (const auto& entry : m_mapTarDicGeom) line.AppendFormat("%s ", static_cast<const char*>(entry.first));
  Log(line);

  int64_t refPins = 0, tarPins = 0;
  for (const qeInstComp* comp : m_vecRefConn) refPins += comp != nullptr ? comp->GetPins().GetCount() : 0;
  for (const qeInstComp* comp : m_vecTarConn) tarPins += comp != nullptr ? comp->GetPins().GetCount() : 0;
  if (refPins != tarPins) {
    Log("Different connector pin count");
    return false;
  }

  // From here front is the leftmost and back the rightmost connector, which the choice of the main
  // connector and the gap walk depend on.
  std::stable_sort(m_vecRefConn.begin(), m_vecRefConn.end(), [](const qeInstComp* a, const qeInstComp* b) {
    const double ax = a != nullptr ? a->GetOrigin().x : 0;
    const double bx = b != nullptr ? b->GetOrigin().x : 0;
    return ax < bx;
  });
  m_pMainConn = nullptr;

  const size_t count = m_vecRefConn.size();
  if (count == 1) {
    m_pMainConn = m_vecRefConn.front();
  } else {
    auto dicPins = [this](const qeInstComp* comp) {
      int32_t n = 0;
      if (comp == nullptr) return n;
      const auto& pins = comp->GetPins();
      for (int32_t i = 0; i < pins.GetCount(); ++i)
        if (FindDicThroughNet(pins.GetAt(i), REFERENCE) != nullptr) ++n;
      return n;
    };
    // A tie goes to the right end: 40 against 40 is not greater, so back is chosen.
    const bool fromLeft = dicPins(m_vecRefConn.front()) > dicPins(m_vecRefConn.back());
    m_pMainConn = fromLeft ? m_vecRefConn.front() : m_vecRefConn.back();
    qeRect cluster(0, 0, 0, 0);
    auto extend = [&cluster](const qeInstComp* comp) {
      if (comp == nullptr) return;
      const qeRect& box = comp->GetBoundBox();
      if (box.IsEmpty()) return;
      if (cluster.IsEmpty()) {
        cluster = box;
      } else {
        cluster.Merge(box);
      }
    };
    auto gapBelow = [](const qeInstComp* left, const qeInstComp* right) {
      if (left == nullptr || right == nullptr) return false;
      const double gap = right->GetBoundBox().GetMinX() - left->GetBoundBox().GetMaxX();
      // The absolute gap counts, so boxes that overlap slightly are neighbours too: edges at 100
      // and 98 give -2, taken as 2.
      return (gap < 0 ? -gap : gap) < CONNECTOR_GAP;
    };
    if (fromLeft) {
      for (size_t k = 0; k + 1 < count; ++k) {
        if (!gapBelow(m_vecRefConn[k], m_vecRefConn[k + 1])) break;
        extend(m_vecRefConn[k]);
        extend(m_vecRefConn[k + 1]);
      }
    } else {
      // count is at least 2 here, and ending at 1 keeps the unsigned k - 1 from wrapping.
      for (size_t k = count - 1; k >= 1; --k) {
        if (!gapBelow(m_vecRefConn[k - 1], m_vecRefConn[k])) break;
        extend(m_vecRefConn[k - 1]);
        extend(m_vecRefConn[k]);
      }
    }
    for (const qeInstComp* comp : m_vecRefConn) {
      if (comp == nullptr) continue;
      if (qeIsRectOverlapping(comp->GetBoundBox(), cluster)) continue;
      m_mapEdgeConn[comp] = true;
      LogF("Edge Connector (%s)", static_cast<const char*>(comp->GetRefDes()));
    }
  }
  LogF("Main Connector (%s)", m_pMainConn != nullptr ? static_cast<const char*>(m_pMainConn->GetRefDes()) : "");

  // Mapping: each reference connector to the target connector whose net
  // neighbourhood fits best, in the direction that fits best.
  qeCompList mapped;
  std::set<const qeInstComp*> sameDir;
  for (const qeInstComp* ref : m_vecRefConn) {
    XCheckStop();
    qePinList refSorted = PinsOf(ref);
    SortPinsByNumber(refSorted, false);
    qeString mapping;
    mapping.Format("Connector mapping %s ->", ref != nullptr ? static_cast<const char*>(ref->GetRefDes()) : "");
    int32_t bestScore = 0;
    qeInstComp* best = nullptr;
    bool bestSame = false;
    for (qeInstComp* tar : m_vecTarConn) {
      qePinList desc = PinsOf(tar);
      SortPinsByNumber(desc, true);
      const int32_t reverse = ScoreConnectorMatch(refSorted, desc);
      qePinList asc = PinsOf(tar);
      SortPinsByNumber(asc, false);
      const int32_t same = ScoreConnectorMatch(refSorted, asc);
      // Reference pins ascend, so the descending target order stands for the reversed direction; a
      // tie is taken as reversed.
      const bool isSame = same > reverse;
      const int32_t score = isSame ? same : reverse;
      mapping.AppendFormat(" %s(%d)", tar != nullptr ? static_cast<const char*>(tar->GetRefDes()) : "", score);
      // A score of 0 cannot win, so a target with no shared part names is not mapped. Among equal
      // scores the first target stays.
      if (score > bestScore) {
        bestScore = score;
        best = tar;
        bestSame = isSame;
      }
    }
    Log(mapping);
    if (best != nullptr) {
      mapped.push_back(best);
      if (bestSame) {
        sameDir.insert(best);
        LogF("Same Dir Connector (%s %s)", ref != nullptr ? static_cast<const char*>(ref->GetRefDes()) : "",
             static_cast<const char*>(best->GetRefDes()));
        m_bSameDirConn = true;
      }
    }
  }
  if (mapped.size() != m_vecTarConn.size()) {
    Log("Can not found mapping target connector");
    return false;
  }
  // The targets now follow the left to right order of the reference connectors, since the loop
  // below pairs by index.
  m_vecTarConn = mapped;

  for (size_t k = 0; k < m_vecRefConn.size(); ++k) {
    qeInstComp* ref = m_vecRefConn[k];
    qeInstComp* tar = k < m_vecTarConn.size() ? m_vecTarConn[k] : nullptr;
    if (ref == nullptr || tar == nullptr) continue;
    // Two reference connectors may have chosen the same target; the second registration is then
    // refused and the search fails.
    if (!RegisterPair(tar, ref)) return false;
    LogF("Regist Connector Pair %s, %s", static_cast<const char*>(tar->GetRefDes()),
         static_cast<const char*>(ref->GetRefDes()));
  }

  m_vecRefConnPins.clear();
  m_vecTarConnPins.clear();
  for (const qeInstComp* tar : m_vecTarConn) {
    qePinList pins = PinsOf(tar);
    // The reference pins below are listed in descending order, so a target in the same direction
    // descends too and a reversed one ascends. With three pins the reversed case lines up 3, 2, 1
    // against 1, 2, 3.
    SortPinsByNumber(pins, sameDir.count(tar) != 0);
    m_vecTarConnPins.insert(m_vecTarConnPins.end(), pins.begin(), pins.end());
  }
  for (const qeInstComp* ref : m_vecRefConn) {
    qePinList pins = PinsOf(ref);
    SortPinsByNumber(pins, true);
    m_vecRefConnPins.insert(m_vecRefConnPins.end(), pins.begin(), pins.end());
  }
  // Pins dropped by the sort can make these lengths differ although the raw totals compared
  // earlier were equal.
  if (m_vecRefConnPins.size() == m_vecTarConnPins.size()) return true;
  LogF("Different connector pin count   ref:%d, tar:%d", static_cast<int>(m_vecRefConnPins.size()),
       static_cast<int>(m_vecTarConnPins.size()));
  return false;
}

}  // namespace qeLibrary
