// DIC pairing (through the connector pins, through paired DICs, by
// designator number), the vertical DIC areas of a board and the orientation
// of every paired target DIC.
#include <algorithm>
#include <cmath>
#include <set>

#include "geometry/qeGeomFunc.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// Pairs the driver ICs of the two boards, then derives from the pairs an area for each DIC and a
// same or reversed direction. PairDics needs the connector pin lists and tries up to three methods
// in turn. Its results are read back through PartnerOfTarget, so it must run before the reference
// areas and the directions are worked out. ClassifyDicOrientation also needs the main connector. A
// target DIC without a partner gets no direction and yields no reference area.
qePinList SortedPins(const qePairPcb& engine, const qeInstComp* comp, bool descending) {
  qePinList pins;
  if (comp == nullptr) return pins;
  const auto& list = comp->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) pins.push_back(list.GetAt(i));
  engine.SortPinsByNumber(pins, descending);
  return pins;
}

bool Contains(const qeCompList& list, const qeInstComp* comp) {
  return std::find(list.begin(), list.end(), comp) != list.end();
}

// The designator as a text that lives to the end of the full expression.
qeString RefOf(const qeInstComp* comp) { return comp != nullptr ? comp->GetRefDes() : qeString(""); }

}  // namespace

bool qePairPcb::PairDics() {
  int32_t count = 0;
  const int32_t dicCount = static_cast<int32_t>(m_vecTarDic.size());
  // Level 1: through the matched connector pins.
  {
    const std::set<const qeInstComp*> tarConn(m_vecTarConn.begin(), m_vecTarConn.end());
    const std::set<const qeInstComp*> refConn(m_vecRefConn.begin(), m_vecRefConn.end());
    qeCompList a, b;
    const size_t n = std::min(m_vecTarConnPins.size(), m_vecRefConnPins.size());
    for (size_t i = 0; i < n; ++i) {
      if (qeInstComp* dic = FindDicThroughNet(m_vecTarConnPins[i], TARGET); dic != nullptr && !tarConn.count(dic))
        a.push_back(dic);
      if (qeInstComp* dic = FindDicThroughNet(m_vecRefConnPins[i], REFERENCE); dic != nullptr && !refConn.count(dic))
        b.push_back(dic);
    }
    // A DIC is listed once for each connector pin that leads to it, so repeats are normal. With
    // D1, D1, D2 against U1, U1, U2, RegisterPair refuses the second step and the third pairs D2
    // with U2.
    const size_t pairs = std::min(a.size(), b.size());
    for (size_t k = 0; k < pairs; ++k) {
      if (!RegisterPair(a[k], b[k])) continue;
      ++count;
      LogF("Regist 1Lev DIC Pair %s, %s", static_cast<const char*>(RefOf(a[k])), static_cast<const char*>(RefOf(b[k])));
    }
    if (count >= dicCount) return true;
  }

  // Level 2: through the pins of DICs already paired.
  for (qeInstComp* dic : m_vecTarDic) {
    XCheckStop();
    // The test is made on arrival, so a DIC paired earlier in this loop can serve as a starting
    // point when its own turn comes later.
    if (PartnerOfTarget(dic) == nullptr) continue;
    const qePinList x = SortedPins(*this, dic, false);
    const qePinList y = SortedPins(*this, dic, true);
    for (size_t v = 0; v < x.size() && v < y.size(); ++v) {
      qeInstComp* s = FindDicThroughNet(x[v], TARGET);
      qeInstComp* r = FindDicThroughNet(y[v], REFERENCE);
      if (s == nullptr || r == nullptr || Contains(m_vecTarConn, s) || Contains(m_vecRefConn, r)) continue;
      if (!RegisterPair(s, r)) continue;
      ++count;
      LogF("Regist 2Lev DIC Pair %s, %s", static_cast<const char*>(RefOf(s)), static_cast<const char*>(RefOf(r)));
      // Each paired DIC contributes at most one new pair.
      break;
    }
  }
  if (count >= dicCount) return true;
  // Designator numbers are used only when nothing was paired so far; a partial result ends in
  // failure.
  if (count != 0) return false;

  // Level 3: by the numbers in the designators.
  auto byNumber = [this](const qeCompList& comps) {
    std::map<int32_t, qeInstComp*> map;
    for (qeInstComp* comp : comps) {
      if (!IsDriverIC(comp)) continue;
      qeString digits = comp->GetRefDes();
      digits.RemoveAll("SD");
      // SD3 is filed under 3. Of components that share a number, the last one stays.
      map[qeLeadingNumber(digits)] = comp;
    }
    return map;
  };
  const auto tarMap = byNumber(m_vecTarComp);
  const auto refMap = byNumber(m_vecRefComp);
  // The loop below moves r in step with t, so unequal sizes could run it past its end.
  if (tarMap.size() != refMap.size()) return false;
  auto r = refMap.rbegin();
  // Targets go up while references go down: with numbers 1, 2, 3 on both boards, 1 meets 3, 2
  // meets 2 and 3 meets 1.
  for (auto t = tarMap.begin(); t != tarMap.end(); ++t, ++r) {
    if (RegisterPair(t->second, r->second))
      LogF("Regist 3Lev DIC Pair %s, %s", static_cast<const char*>(RefOf(t->second)),
           static_cast<const char*>(RefOf(r->second)));
  }
  return true;
}

// Gives each DIC an area of full outline height, with borders halfway between neighbours. For an
// outline from x 0 to 100 and DICs at 20 and 60, the areas run from 0 to 40 and from 40 to 100.
// Without a board or an outline the map is left empty.
void qePairPcb::CollectDicAreas(int side) {
  qeCompList dics;
  qeLibBoard* board = nullptr;
  auto& areas = side == TARGET ? m_mapTarDicArea : m_mapRefDicArea;
  if (side == TARGET) {
    dics = m_vecTarDic;
    board = m_pTarBoard;
  } else {
    for (const qeInstComp* dic : m_vecTarDic)
      if (qeInstComp* partner = PartnerOfTarget(dic)) dics.push_back(partner);
    board = m_pRefBoard;
  }
  areas.clear();
  if (board == nullptr) return;
  qeRect outline(0, 0, 0, 0);
  if (!board->GetBoardOutlineRect(outline)) return;
  const double left = outline.GetMinX(), right = outline.GetMaxX();
  const double top = outline.GetMaxY(), bottom = outline.GetMinY();
  // Neighbours by x through one sorted copy: the first member met wins ties,
  // as a scan of the list in order would choose.
  std::vector<std::pair<double, size_t>> order;
  for (size_t i = 0; i < dics.size(); ++i)
    if (dics[i] != nullptr) order.emplace_back(dics[i]->GetOrigin().x, i);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < order.size(); ++k) {
    const double x = order[k].first;
    const qeInstComp* q = dics[order[k].second];
    // Left neighbour: largest x strictly below, first met among equals.
    double l = left;
    {
      // Steps back over equal x values: for 20, 50, 50 the last DIC finds 20 and starts at 35, not
      // at 50.
      size_t j = k;
      while (j > 0 && order[j - 1].first >= x) --j;
      if (j > 0) {
        const double lx = order[j - 1].first;
        l = (x + lx) / 2;
      }
    }
    // Right neighbour: smallest x at or above, other than q itself: an
    // equal x just before q in the sorted order, else the next entry.
    double r = right;
    if (k > 0 && order[k - 1].first >= x) {
      r = x;
    } else if (k + 1 < order.size()) {
      r = (x + order[k + 1].first) / 2;
    }
    areas[q] = qeRect(l, top, r, bottom);
  }
}

// The DIC farthest from the main connector and those that overlap a connector are marked reversed,
// the rest same. Positions are measured on the reference partner, while the result is stored under
// the target DIC.
void qePairPcb::ClassifyDicOrientation() {
  if (m_pMainConn == nullptr || m_pRefBoard == nullptr) return;
  qeRect outline(0, 0, 0, 0);
  if (!m_pRefBoard->GetBoardOutlineRect(outline)) outline = m_pRefBoard->GetBoundBox();
  const qePoint main = m_pMainConn->GetOrigin();
  const qeInstComp* edge = nullptr;
  const qeInstComp* nearest = nullptr;
  double far = -1, near = 0;
  for (const qeInstComp* dic : m_vecTarDic) {
    const qeInstComp* partner = PartnerOfTarget(dic);
    if (partner == nullptr) continue;
    const qePoint at = partner->GetOrigin();
    const double d = std::hypot(at.x - main.x, at.y - main.y);
    // At equal distance the first DIC in list order stays, here and for the nearest one.
    if (edge == nullptr || d > far) {
      edge = dic;
      far = d;
    }
    if (nearest == nullptr || d < near) {
      nearest = dic;
      near = d;
    }
  }
  if (edge == nullptr) return;
  LogF("Edge DIC %s", static_cast<const char*>(edge->GetRefDes()));

  const double top = outline.GetMaxY(), bottom = outline.GetMinY();
  const qePoint centre = outline.GetCenter();
  std::set<const qeInstComp*, qeByObjectId> overlap;
  for (const qeInstComp* dic : m_vecTarDic) {
    const qeInstComp* partner = PartnerOfTarget(dic);
    if (partner == nullptr) continue;
    const qeRect& box = partner->GetBoundBox();
    const qeRect strip(box.GetMinX(), top, box.GetMaxX(), bottom);
    for (const qeInstComp* conn : m_vecRefConn) {
      if (conn == nullptr) continue;
      const qeRect& cb = conn->GetBoundBox();
      double minX = cb.GetMinX(), maxX = cb.GetMaxX();
      // The connector is widened to the board edge on its own side, and only x matters as both
      // shapes span the full height. In an outline from 0 to 100, a connector from 10 to 30 with
      // origin 20 becomes 0 to 30, so a DIC from 25 to 45 overlaps and one from 40 to 60 does not.
      if (centre.x > conn->GetOrigin().x) {
        minX = outline.GetMinX();
      } else {
        maxX = outline.GetMaxX();
      }
      if (qeIsRectOverlapping(strip, qeRect(minX, top, maxX, bottom))) {
        overlap.insert(dic);
        break;
      }
    }
  }
  for (const qeInstComp* dic : overlap) LogF("Overlap DIC %s", static_cast<const char*>(dic->GetRefDes()));
  // When no DIC overlaps, the one nearest to the main connector takes that role.
  if (overlap.empty() && nearest != nullptr) overlap.insert(nearest);

  for (const qeInstComp* dic : m_vecTarDic) {
    const qeInstComp* partner = PartnerOfTarget(dic);
    if (partner == nullptr) continue;
    // The edge test comes first, so a lone paired DIC, which is both farthest and nearest, is
    // logged as the edge.
    if (dic == edge) {
      m_mapDicSameDir[dic] = false;
      LogF("<%s,%s> => Revs, Edge DIC", static_cast<const char*>(RefOf(dic)), static_cast<const char*>(RefOf(partner)));
    } else if (overlap.count(dic) != 0) {
      m_mapDicSameDir[dic] = false;
      LogF("<%s,%s> => Revs, Overlap DIC", static_cast<const char*>(RefOf(dic)),
           static_cast<const char*>(RefOf(partner)));
    } else {
      m_mapDicSameDir[dic] = true;
      LogF("<%s,%s> => Same, Inside DIC", static_cast<const char*>(RefOf(dic)),
           static_cast<const char*>(RefOf(partner)));
    }
  }
}

}  // namespace qeLibrary
