// The blocks that move with their DIC during placement: the circuit in the
// middle of a reversed DIC's pin list, and the components that recur around
// every DIC of the same orientation at the same offset; what stays outside
// a block becomes a free component, placed on its own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// An outline vertex whose r is smaller than this in size counts as a plain point in
// AddPlaceOutline; a larger one widens the box by its radius.
constexpr double kStraightRadius = 4e-6;
constexpr double kNearConnector = 5.0;
// The tolerance on each axis separately when FindPatternMatch compares offsets, so a candidate may
// be off by this much in x and in y at once.
constexpr double kPatternReach = 3.0;
constexpr size_t kMinDicPins = 10;

bool InsideOrOn(const qeRect& box, const qePoint& p, double tol) {
  return p.x >= box.GetMinX() - tol && p.x <= box.GetMaxX() + tol && p.y >= box.GetMinY() - tol &&
         p.y <= box.GetMaxY() + tol;
}

// Byte-wise equal, an absent text counting as empty.
bool SameText(const qeString& a, const qeString& b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

// The bounds may come in either order, and a value equal to one of them is not between.
bool StrictlyBetween(double v, double a, double b) { return v > std::min(a, b) && v < std::max(a, b); }

qePinList SortedPins(const qePairPcb& engine, const qeInstComp* comp) {
  qePinList pins;
  const auto& list = comp->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) pins.push_back(list.GetAt(i));
  engine.SortPinsByNumber(pins, false);
  return pins;
}

// Extends `box` by the component's place outline in board coordinates;
// false when the component has no usable outline.
bool AddPlaceOutline(const qeInstComp* comp, qeRect& box, bool& any) {
  const qePolygon* outline = comp->GetPlaceOutline();
  if (outline == nullptr || outline->GetCount() < 3) return false;
  qeTransform t;
  if (!comp->BuildPlacementTransform(t)) return false;
  const double scale = t.GetScaleX();
  auto include = [&](double x, double y) {
    // The first point replaces whatever the box held, so its starting value never enters the
    // result. The caller shares `any` across several components to grow one common box.
    if (!any) {
      box = qeRect(x, y, x, y);
      any = true;
      return;
    }
    box.IncludePoint(qePoint(x, y));
  };
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    const qePoint& v = outline->GetAt(i);
    const qePoint p = t.GetTransformedPoint(v);
    if (std::fabs(v.r) < kStraightRadius) {
      include(p.x, p.y);
    } else {
      // An arc vertex is covered by the square around it with half side r. A negative r only swaps
      // the two corners, so the sign needs no handling.
      const double r = v.r * scale;
      include(p.x + r, p.y + r);
      include(p.x - r, p.y - r);
    }
  }
  return true;
}

}  // namespace

// Walks outwards from the middle pin to the nearest connector pin on each side, and accepts the
// pair only if it is roughly centred and not too wide. With 20 pins the walk starts at 10: lo = 4
// and hi = 17 give 7 and 8 steps and a span of 13, which passes; lo = 8 and hi = 15 give 3 and 6
// steps, which fails. After a false return lo and hi may still hold what was found, so callers
// must go by the result.
bool qePairPcb::FindConnectorPinRange(int side, const qePinList& pins, int32_t& lo, int32_t& hi) const {
  lo = -1;
  hi = -1;
  const qeCompList& conns = side == TARGET ? m_vecTarConn : m_vecRefConn;
  const std::set<const qeInstComp*> connectors(conns.begin(), conns.end());
  const int32_t n = static_cast<int32_t>(pins.size());
  if (n == 0) return false;
  const int32_t m = static_cast<int32_t>(n * 0.5);
  auto toConnector = [&](int32_t i) {
    const qeInstComp* partner = FindPartnerOnTwoPinNet(pins[static_cast<size_t>(i)], side);
    return partner != nullptr && connectors.count(partner) != 0;
  };
  int32_t down = 0, up = 0;
  for (int32_t i = m; i >= 0; --i) {
    ++down;
    if (toConnector(i)) {
      lo = i;
      break;
    }
  }
  for (int32_t i = m; i < n; ++i) {
    ++up;
    if (toConnector(i)) {
      hi = i;
      break;
    }
  }
  // Both walks test the middle pin first, so a middle pin that itself leads to a connector gives
  // lo == hi and is refused. On success at least the middle pin therefore lies between the two.
  if (lo == hi || lo == -1 || hi == -1) return false;
  if (hi - lo > n * 0.7) return false;
  return std::abs(down - up) <= 2;
}

// The net is looked up on the reference side, so the pin must be a reference pin. Components are
// added to what the set already holds, which lets the caller gather the block pin by pin.
void qePairPcb::CollectBlockComponents(const qeInstPin* pin, const qeRect& dicBox, qeCompSet* set) const {
  if (pin == nullptr || set == nullptr || IsPowerPin(pin)) return;
  const qeInstComp* dic = qeOwnerComp(pin);
  if (dic == nullptr) return;
  const qePinList* net = XFindNet(REFERENCE, pin->GetNetName());
  if (net == nullptr) return;
  const double x1 = dicBox.GetMinX(), x2 = dicBox.GetMaxX();
  // A net that also runs to a connector reaching into the DIC's x range is
  // wired across the block, not part of it.
  const std::set<const qeInstComp*> connectors(m_vecRefConn.begin(), m_vecRefConn.end());
  for (const qeInstPin* other : *net) {
    const qeInstComp* owner = qeOwnerComp(other);
    if (owner == nullptr || connectors.count(owner) == 0) continue;
    const qeRect& box = owner->GetBoundBox();
    // Only an edge strictly inside the range rules the net out. For a DIC from 10 to 20, a
    // connector from 15 to 30 does so, while one from 5 to 25 spans the DIC without an edge inside
    // and does not.
    if (StrictlyBetween(box.GetMinX(), x1, x2) || StrictlyBetween(box.GetMaxX(), x1, x2)) return;
  }
  double sum = 0;
  int32_t count = 0;
  for (const qeInstComp* conn : m_vecRefConn) {
    if (conn == nullptr) continue;
    sum += conn->GetOrigin().y;
    ++count;
  }
  if (count == 0) return;
  const double connY = sum / count;
  const double pinY = pin->GetOrigin().y;
  for (const qeInstPin* other : *net) {
    if (other == pin) continue;
    qeInstComp* owner = qeOwnerComp(other);
    if (owner == nullptr || owner == dic || set->count(owner) != 0) continue;
    const qePoint at = owner->GetOrigin();
    const double dPin = std::fabs(pinY - at.y);
    const double dConn = std::fabs(connY - at.y);
    // Leaves out components that clearly belong to the connector side. With the pin at y 0 and the
    // connectors' mean at 20, a component at 12 is 12 and 8 away and stays, since the difference
    // is 4; one at 13 is 13 and 7 away and is skipped.
    if (dPin > dConn && dPin - dConn > kNearConnector) continue;
    if (StrictlyBetween(at.x, x1, x2)) set->insert(owner);
  }
}

// The block is worked out on the reference DIC and recorded through the partner lookup as target
// components, while the pin run comes from the target DIC's own pins. The orientation map must be
// filled before this runs.
void qePairPcb::CollectReversedDicBlocks() {
  m_mapRevDicBlock.clear();
  m_mapCompPins.clear();
  for (qeInstComp* q : m_vecTarDic) {
    if (q == nullptr) continue;
    const auto dir = m_mapDicSameDir.find(q);
    // A DIC without an entry in the map is handled as reversed.
    if (dir != m_mapDicSameDir.end() && dir->second) continue;
    const qeInstComp* r = PartnerOfTarget(q);
    if (r == nullptr) continue;
    const qeRect dicBox = r->GetBoundBox();
    const qePinList pins = SortedPins(*this, r);
    if (pins.size() < kMinDicPins) continue;
    int32_t lo = -1, hi = -1;
    if (!FindConnectorPinRange(REFERENCE, pins, lo, hi)) continue;

    const int32_t first = std::max(lo + 1, 0);
    const int32_t last = std::min(hi - 1, static_cast<int32_t>(pins.size()) - 1);
    std::set<qeString, qeByText> nets;
    qeCompSet comps;
    for (int32_t i = first; i <= last; ++i) {
      const qeInstPin* pin = pins[static_cast<size_t>(i)];
      if (pin == nullptr || pin->GetNetName().IsEmpty()) continue;
      // The net is kept even when the call below adds no component for it, because the wider
      // search further down matches on net names alone.
      nets.insert(pin->GetNetName());
      CollectBlockComponents(pin, dicBox, &comps);
    }

    qeRect block;
    bool any = false;
    for (const qeInstComp* comp : comps) AddPlaceOutline(comp, block, any);
    if (any) {
      // First everything whose origin lies in the block joins, whatever its nets are.
      for (const qeInstComp* o : m_vecRefComp) {
        if (o == nullptr || !InsideOrOn(block, o->GetOrigin(), RECT_TOLERANCE)) continue;
        if (qeInstComp* partner = PartnerOfReference(o)) m_mapRevDicBlock[partner] = true;
      }
      // The second search reaches a fifth of the block's size further on each side, but takes only
      // components with a pin on one of the block's nets. A block 10 wide and 5 high is searched
      // as 14 by 7.
      const double w = block.GetWidth() * 0.2, h = block.GetHeight() * 0.2;
      const qeRect grown(block.GetMinX() - w, block.GetMaxY() + h, block.GetMaxX() + w, block.GetMinY() - h);
      for (const qeInstComp* o : m_vecRefComp) {
        if (o == nullptr || !InsideOrOn(grown, o->GetOrigin(), RECT_TOLERANCE)) continue;
        const auto& list = o->GetPins();
        for (int32_t k = 0; k < list.GetCount(); ++k) {
          const qeInstPin* pin = list.GetAt(k);
          if (pin == nullptr || nets.count(pin->GetNetName()) == 0) continue;
          if (qeInstComp* partner = PartnerOfReference(o)) m_mapRevDicBlock[partner] = true;
          break;
        }
      }
    }

    const qePinList own = SortedPins(*this, q);
    // The reference range has been used up by now, so lo and hi can be overwritten. This test
    // stands apart from the block search: a DIC can get a pin run even when no component outline
    // was found.
    if (own.size() >= kMinDicPins && FindConnectorPinRange(TARGET, own, lo, hi)) {
      qePinList& run = m_mapCompPins[q];
      for (int32_t i = lo + 1; i <= hi - 1; ++i) run.push_back(own[static_cast<size_t>(i)]);
    }
  }
}

bool qePairPcb::GetNetSignature(const qeInstComp* comp, qeString& out) const {
  out.Empty();
  if (comp == nullptr) return false;
  // The set drops repeated names and fixes their order, so two components compare equal however
  // their pins are ordered. Pins on nets B, A and B give the text "A,B".
  std::set<qeString, qeByText> names;
  const auto& pins = comp->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (const qeInstPin* pin = pins.GetAt(i)) names.insert(pin->GetNetName());
  bool first = true;
  for (const qeString& name : names) {
    if (!first) out += ",";
    out += name;
    first = false;
  }
  return true;
}

// Returns the index in the list of the first component with q's part name whose offset from d
// matches dx, dy, or -1. With dx = 8 and d at x 100, a candidate at 90 is off by 2 and fits; one
// at 88 is off by 4 and does not. Kind 1 also asks for equal net signatures.
int32_t qePairPcb::FindPatternMatch(double dx, double dy, const qeInstComp* q, const qeInstComp* d,
                                    const qeCompList* list, int kind) const {
  if (q == nullptr || d == nullptr || list == nullptr) return -1;
  const qeString part = q->GetPartName();
  qeString signature;
  if (kind == 1) GetNetSignature(q, signature);
  const qePoint at = d->GetOrigin();
  for (size_t i = 0; i < list->size(); ++i) {
    const qeInstComp* s = (*list)[i];
    if (s == nullptr) continue;
    // The place first: it rules out nearly every candidate without a copy
    // of a text.
    const qePoint p = s->GetOrigin();
    if (std::fabs(at.x - p.x - dx) > kPatternReach || std::fabs(at.y - p.y - dy) > kPatternReach) continue;
    if (!SameText(s->GetPartName(), part)) continue;
    if (kind == 1) {
      qeString other;
      GetNetSignature(s, other);
      if (!SameText(other, signature)) continue;
    }
    return static_cast<int32_t>(i);
  }
  return -1;
}

void qePairPcb::FindRepeatedPattern() {
  struct Group {
    const qeInstComp* dic;
    qeCompList comps;
  };
  // The reference components that can join a group, by x, each with its
  // place in m_vecRefComp: an area takes those of its x range in that order.
  struct Candidate {
    double x;
    size_t index;
  };
  std::vector<Candidate> byX;
  for (size_t i = 0; i < m_vecRefComp.size(); ++i) {
    const qeInstComp* o = m_vecRefComp[i];
    if (o == nullptr) continue;
    const qeInstComp* t = PartnerOfReference(o);
    if (t == nullptr || m_mapFreeComps.count(t) != 0) continue;
    byX.push_back({o->GetOrigin().x, i});
  }
  // The order among equal x values does not matter, as each area's picks are sorted by index again
  // below.
  std::sort(byX.begin(), byX.end(), [](const Candidate& a, const Candidate& b) { return a.x < b.x; });
  std::vector<Group> groups;
  for (const auto& [dic, area] : m_mapRefDicArea) {
    const qeInstComp* partner = PartnerOfReference(dic);
    if (partner == nullptr) continue;
    const auto dir = m_mapDicSameDir.find(partner);
    if (dir == m_mapDicSameDir.end() || !dir->second) continue;
    Group group{dic, {}};
    // Widened by the same tolerance as the InsideOrOn test, so the search by x loses no component
    // which that test would accept.
    const double x1 = area.GetMinX() - RECT_TOLERANCE, x2 = area.GetMaxX() + RECT_TOLERANCE;
    auto it = std::lower_bound(byX.begin(), byX.end(), x1, [](const Candidate& c, double x) { return c.x < x; });
    std::vector<size_t> inside;
    for (; it != byX.end() && it->x <= x2; ++it)
      if (InsideOrOn(area, m_vecRefComp[it->index]->GetOrigin(), RECT_TOLERANCE)) inside.push_back(it->index);
    std::sort(inside.begin(), inside.end());
    for (size_t i : inside) group.comps.push_back(m_vecRefComp[i]);
    groups.push_back(std::move(group));
  }
  if (groups.empty()) return;
  // A pattern must occur in every group, so the smallest group gives the fewest components to try;
  // on a tie the first one stays. If it is empty nothing gets marked, and the other groups'
  // components all go on to the free list below.
  size_t model = 0;
  for (size_t g = 1; g < groups.size(); ++g)
    if (groups[g].comps.size() < groups[model].comps.size()) model = g;

  std::set<const qeInstComp*> marked;
  const qePoint d0 = groups[model].dic->GetOrigin();
  // Marks from both passes add up, so a component that fails the first can still be marked by the
  // second.
  for (int kind : {1, 2}) {
    for (const qeInstComp* q : groups[model].comps) {
      if (q == nullptr) continue;
      const qePoint at = q->GetOrigin();
      const double dx = kind == 1 ? 0.0 : d0.x - at.x;
      const double dy = kind == 1 ? 0.0 : d0.y - at.y;
      std::vector<const qeInstComp*> found;
      // One group without a match drops the component, and marks are set only after the last
      // group, so a partial match leaves none behind. With a single group there is nothing to
      // compare and all its components are marked.
      bool everywhere = true;
      for (size_t g = 0; g < groups.size() && everywhere; ++g) {
        if (g == model) continue;
        const int32_t k = FindPatternMatch(dx, dy, q, groups[g].dic, &groups[g].comps, kind);
        if (k < 0) {
          everywhere = false;
        } else {
          found.push_back(groups[g].comps[static_cast<size_t>(k)]);
        }
      }
      if (!everywhere) continue;
      marked.insert(q);
      marked.insert(found.begin(), found.end());
    }
  }

  for (const Group& group : groups) {
    // The box spans the origins of the group's marked components, not their outlines.
    qeRect box;
    bool any = false;
    for (const qeInstComp* o : group.comps) {
      if (marked.count(o) == 0) continue;
      const qePoint p = o->GetOrigin();
      if (!any) {
        box = qeRect(p.x, p.y, p.x, p.y);
        any = true;
      } else {
        box.IncludePoint(p);
      }
    }
    for (const qeInstComp* o : group.comps) {
      if (marked.count(o) != 0) continue;
      // An unmarked component among the marked ones stays with the block instead of becoming free.
      // Without any marked component there is no box, and this exception does not apply.
      if (any && InsideOrOn(box, o->GetOrigin(), RECT_TOLERANCE)) continue;
      if (qeInstComp* partner = PartnerOfReference(o)) m_mapFreeComps[partner] = true;
    }
  }
}

}  // namespace qeLibrary
