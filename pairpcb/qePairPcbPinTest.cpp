// The tests that decide whether two pins' owners may be paired: kinds,
// anchor area, neighbours on the nets, corresponding power nets.
#include <climits>

#include "geometry/qeGeomFunc.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// The pin of a component that is not `pin`: the first pin when `pin` is not
// among them; for two-pin components only the other one.
qeInstPin* OtherPin(const qeInstComp* comp, const qeInstPin* pin) {
  if (comp == nullptr) return nullptr;
  const auto& pins = comp->GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (pins.GetAt(i) != pin) return pins.GetAt(i);
  return nullptr;
}

}  // namespace

// Tests whether the owners of the two pins may be paired and, if so, registers them. Both must be
// unpaired and have equally many pins; kind 1 also wants the same part and geometry, 2 the same
// part, 3 the same geometry, and other values add nothing. A true result means that a new pair was
// made, which is what ends the scan in PairAlongNets.
bool qePairPcb::PairByPin(qeInstPin* tarPin, qeInstPin* refPin, int kind, qeInstComp* anchor) {
  qeInstComp* q = qeOwnerComp(tarPin);
  qeInstComp* r = qeOwnerComp(refPin);
  if (q == nullptr || r == nullptr) return false;
  if (PartnerOfTarget(q) != nullptr || PartnerOfReference(r) != nullptr) return false;
  const int32_t pinCount = q->GetPins().GetCount();
  if (pinCount != r->GetPins().GetCount()) return false;
  switch (kind) {
    case 1:
      if (q->GetPartName() != r->GetPartName() || q->GetGeometryName() != r->GetGeometryName()) return false;
      // A two-pin part met at its pin 1 must not be paired with one met at its pin 2, or its ends
      // would be swapped.
      if (pinCount == 2 && tarPin->GetPinNumber() != refPin->GetPinNumber()) return false;
      break;
    case 2:
      if (q->GetPartName() != r->GetPartName()) return false;
      break;
    case 3:
      if (q->GetGeometryName() != r->GetGeometryName()) return false;
      break;
    default:
      break;
  }
  // The area limit applies only to an anchor that has a partner; the connector walk passes null
  // and searches without it.
  if (anchor != nullptr) {
    qeInstComp* partner = PartnerOfTarget(anchor);
    if (partner != nullptr && !IsInDicArea(r, partner)) return false;
  }
  if (kind == 1) {
    // The near ends are already on corresponding nets, so the far ends decide: two power pins need
    // corresponding power nets, one power pin against a signal pin fails, and two signal pins have
    // their neighbours compared.
    if (pinCount == 2) {
      const qeInstPin* tq = OtherPin(q, tarPin);
      const qeInstPin* rq = OtherPin(r, refPin);
      if (tq == nullptr || rq == nullptr) return false;
      const bool tPower = IsPowerPin(tq), rPower = IsPowerPin(rq);
      if (tPower && rPower) {
        if (!IsPowerNetPair(tq->GetNetName(), rq->GetNetName())) return false;
      } else if (tPower || rPower) {
        return false;
      } else if (!NeighboursMatch(tq, rq, 2)) {
        return false;
      }
    } else if (pinCount == 1) {
      // A one-pin part has no far end, so the net it was met on is judged, with the most lenient
      // kind. Parts with three or more pins get no neighbour test.
      if (!NeighboursMatch(tarPin, refPin, 3)) return false;
    }
  }
  if (!RegisterPair(q, r)) return false;
  // Stored only once the pair is registered; NeedTurn180 later compares the positions of these two
  // pins within their components.
  m_mapTarAnchorPin[q] = tarPin;
  m_mapRefAnchorPin[r] = refPin;
  return true;
}

// Sorts every other pin of the target net into matched, mismatched or unpaired against the
// reference net, then judges the three counts. Here kind sets the strictness and is not the kind
// of PairByPin, which passes 2 or 3.
bool qePairPcb::NeighboursMatch(const qeInstPin* tarPin, const qeInstPin* refPin, int kind) const {
  if (tarPin == nullptr || refPin == nullptr) return false;
  const qePinList* t = XFindNet(TARGET, tarPin->GetNetName());
  const qePinList* r = XFindNet(REFERENCE, refPin->GetNetName());
  if (t == nullptr || r == nullptr) return false;
  // With no neighbours on either side, the non-digit prefixes of the reference designators decide:
  // R12 goes with R7 but not with C3.
  if (t->size() == 1 && r->size() == 1) {
    const qeInstComp* to = qeOwnerComp(tarPin);
    const qeInstComp* ro = qeOwnerComp(refPin);
    if (to == nullptr || ro == nullptr) return false;
    return to->GetRefDes().GetNonDigitPrefix() == ro->GetRefDes().GetNonDigitPrefix();
  }
  if (kind == 1 && t->size() != r->size()) return false;

  // Each target pin's scan over the reference net ends at the first pin
  // whose owner is unpaired, or at a pin of its own partner that decides.
  // One pass over the reference net indexes both, so a big net costs its
  // length rather than its square.
  size_t firstUnpaired = r->size();
  std::map<const qeInstComp*, std::vector<size_t>, qeByObjectId> byPartner;
  for (size_t j = 0; j < r->size(); ++j) {
    const qeInstPin* y = (*r)[j];
    if (y == refPin) continue;
    const qeInstComp* oy = qeOwnerComp(y);
    if (oy == nullptr) continue;
    const qeInstComp* partner = PartnerOfReference(oy);
    if (partner == nullptr) {
      // The value r->size() means that no unpaired pin was seen, so only the first index found is
      // stored.
      if (firstUnpaired == r->size()) firstUnpaired = j;
      continue;
    }
    byPartner[partner].push_back(j);
  }

  int32_t matched = 0, mismatched = 0, unpaired = 0;
  std::map<const qeInstComp*, int32_t, qeByObjectId> highest;
  for (const qeInstPin* x : *t) {
    if (x == tarPin) continue;
    const qeInstComp* ox = qeOwnerComp(x);
    if (ox == nullptr) {
      ++mismatched;  // every reference pin is skipped: the scan runs out
      continue;
    }
    bool ended = false;
    const auto found = byPartner.find(ox);
    if (found != byPartner.end()) {
      for (size_t j : found->second) {
        // With partner pins at 2 and 6 and the first unpaired pin at 4, only index 2 is looked at.
        if (j > firstUnpaired) break;
        const qeInstPin* y = (*r)[j];
        const qeString xn = x->GetPinNumber(), yn = y->GetPinNumber();
        // Names that are not numbers cannot be compared, so the pin counts as mismatched and its
        // scan ends, whatever follows.
        if (!xn.IsNumber() || !yn.IsNumber()) {
          ++mismatched;
          ended = true;
          break;
        }
        int64_t a = qeLeadingNumber(xn);
        const int64_t b = qeLeadingNumber(yn);
        // Components of more than ten pins are taken as numbered in the opposite direction unless
        // m_mapDicSameDir says otherwise; a missing entry counts as opposite.
        if (ox->GetPins().GetCount() > 10) {
          const auto same = m_mapDicSameDir.find(ox);
          if (same == m_mapDicSameDir.end() || !same->second) {
            auto h = highest.find(ox);
            // The highest pin number is worked out once per component and kept, since many of its
            // pins can be on the same net.
            if (h == highest.end()) {
              int32_t n = -INT_MAX;
              const auto& pins = ox->GetPins();
              for (int32_t k = 0; k < pins.GetCount(); ++k) {
                const qeInstPin* p = pins.GetAt(k);
                if (p == nullptr || !p->GetPinNumber().IsNumber()) continue;
                const int32_t v = qeLeadingNumber(p->GetPinNumber());
                if (v > n) n = v;
              }
              h = highest.emplace(ox, n).first;
            }
            // Mirrors the number within its range: with 240 as the highest, pin 3 becomes 238 and
            // pin 240 becomes 1.
            a = static_cast<int64_t>(h->second) - a + 1;
          }
        }
        if (a == b) {
          ++matched;
          ended = true;
          break;
        }
      }
    }
    if (ended) continue;
    // An unpaired reference neighbour may yet turn out to be the partner, so its presence makes
    // this pin undecided rather than wrong.
    if (firstUnpaired < r->size()) {
      ++unpaired;
    } else {
      ++mismatched;
    }
  }
  // A target net with no other pins offers no evidence, and that is not accepted as a match.
  if (matched == 0 && mismatched == 0 && unpaired == 0) return false;
  // Kind 1 wants matches only, kind 2 also allows undecided pins, and kind 3 lets one match
  // outweigh mismatches. Two matched and one mismatched thus fail kinds 1 and 2 but pass kind 3.
  switch (kind) {
    case 1:
      return mismatched == 0 && unpaired == 0 && matched != 0;
    case 2:
      return mismatched == 0 && (unpaired > 0 || matched > 0);
    case 3:
      return mismatched == 0 || matched > 0;
    default:
      return false;
  }
}

// Both names must belong to power nets and be equal, or differ only by a final R against L: VDD_R
// and VDD_L both shorten to VDD_. The arguments are taken by value because they are cut here.
bool qePairPcb::IsPowerNetPair(qeString tarNet, qeString refNet) const {
  if (tarNet.IsEmpty() || refNet.IsEmpty()) return false;
  auto isPower = [this](const qeString& name) {
    // A name is looked up on both boards, so enough pins on either one make it a power net.
    for (int side : {REFERENCE, TARGET}) {
      const qePinList* pins = XFindNet(side, name);
      if (pins != nullptr && static_cast<int32_t>(pins->size()) >= POWER_NET_PINS) return true;
    }
    return false;
  };
  if (!isPower(tarNet) || !isPower(refNet)) return false;
  if (tarNet == refNet) return true;
  auto last = [](const qeString& s) { return s.GetAt(s.GetLength() - 1); };
  if (last(tarNet) == 'R' && last(refNet) == 'L') {
    tarNet.Truncate(tarNet.GetLength() - 1);
    refNet.Truncate(refNet.GetLength() - 1);
    if (tarNet == refNet) return true;
  }
  // The names may have lost a letter above, so they are tested for being empty again before last
  // reads their final character.
  if (!tarNet.IsEmpty() && !refNet.IsEmpty() && last(tarNet) == 'L' && last(refNet) == 'R') {
    tarNet.Truncate(tarNet.GetLength() - 1);
    refNet.Truncate(refNet.GetLength() - 1);
    return tarNet == refNet;
  }
  return false;
}

bool qePairPcb::IsInDicArea(const qeInstComp* comp, qeInstComp* refDic) const {
  if (comp == nullptr) return false;
  const auto it = m_mapRefDicArea.find(refDic);
  const qeRect area = it != m_mapRefDicArea.end() ? it->second : qeRect(0, 0, 0, 0);
  const double size = (area.x2 - area.x1) * (area.y2 - area.y1);
  // A DIC without a recorded area gets a zero rectangle and is rejected here. The sign is dropped
  // because swapped corners make the product negative.
  if ((size < 0 ? -size : size) < RECT_TOLERANCE) return false;
  return qeIsPointInRect(comp->GetOrigin(), area);
}

// Returns the component at the other end of a net that joins exactly two pins, ignoring pins whose
// owners have fewer than two pins. Any other number of remaining pins gives null.
qeInstComp* qePairPcb::FindPartnerOnTwoPinNet(const qeInstPin* pin, int side) const {
  if (pin == nullptr || (side != TARGET && side != REFERENCE)) return nullptr;
  const qePinList* net = XFindNet(side, pin->GetNetName());
  if (net == nullptr) return nullptr;
  const qeInstPin* kept[2] = {nullptr, nullptr};
  int count = 0;
  for (const qeInstPin* other : *net) {
    const qeInstComp* owner = qeOwnerComp(other);
    if (owner == nullptr || owner->GetPins().GetCount() <= 1) continue;
    if (count < 2) kept[count] = other;
    if (++count > 2) return nullptr;
  }
  if (count != 2) return nullptr;
  return qeOwnerComp(kept[0] == pin ? kept[1] : kept[0]);
}

// Adds to the list without clearing it, so callers can gather several connectors in turn. Pins are
// keyed by x, and of those with exactly the same x only the last one listed is kept.
void qePairPcb::CollectPinsByX(const qeInstComp* comp, qePinList* pins, bool descending) const {
  if (comp == nullptr || pins == nullptr) return;
  std::map<double, qeInstPin*> byX;
  const auto& list = comp->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    qeInstPin* pin = list.GetAt(i);
    if (pin != nullptr) byX[pin->GetOrigin().x] = pin;
  }
  if (!descending) {
    for (const auto& entry : byX) pins->push_back(entry.second);
    return;
  }
  // Each pin goes to the head in ascending x: the new pins end up by
  // descending x in front of what the list held.
  qePinList front;
  // Pins at x 1, 2 and 3 added to a list holding p give 3, 2, 1, p.
  for (auto it = byX.rbegin(); it != byX.rend(); ++it) front.push_back(it->second);
  pins->insert(pins->begin(), front.begin(), front.end());
}

}  // namespace qeLibrary
