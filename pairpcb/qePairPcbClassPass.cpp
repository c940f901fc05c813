// The class passes: pinless parts, gaskets, power parts, half-power parts and
// one-pin parts. Each pass pairs every unpaired target candidate with the
// first reference candidate, in list order, that passes its test, and runs
// again while it makes new pairs.
//
// Every test begins with a name comparison, so reference candidates are
// kept in buckets by that name: a target only meets the candidates it could
// match, in their list order, and the first match is the one a scan of the
// whole list would find.
#include <cmath>
#include <utility>

#include "model/qeInstComp.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

// Candidates in list order under a name; `first` skips the entries at the
// front that have been paired since.
struct Bucket {
  qeCompList comps;
  size_t first = 0;
};
using Buckets = qeTextMap2<Bucket>;

// Gives null for an index past the last pin, so callers can ask for pin 0 or 1 without checking
// the count first. A negative index is not caught.
qeInstPin* PinAt(const qeInstComp* comp, int32_t index) {
  const auto& pins = comp->GetPins();
  return index < pins.GetCount() ? pins.GetAt(index) : nullptr;
}

}  // namespace

// Looks for the word in the part type attribute first and in the geometry name second. Both are
// upper-cased before the search, so "Emi_Gasket_2" matches, and the search word has to stay in
// capitals.
bool qePairPcb::IsGasket(const qeInstComp* comp) const {
  if (comp == nullptr) return false;
  if (qeContains(qeUpper(comp->GetAttributeValue("PART_TYPE")), "GASKET")) return true;
  return qeContains(qeUpper(comp->GetGeometryName()), "GASKET");
}

// Runs `pass` until a run makes no new pair, logging each run's count.
template <class Pass, class LogFn>
static void Repeat(qePairPcb& engine, Pass pass, LogFn log) {
  // The count is compared around the whole pass, so pairs made for neighbours inside it are
  // included. Another run can succeed where the last failed, because new pairs may change what the
  // tests see. Runs making 5, 2 and 0 pairs log three lines, and the zero ends the loop.
  for (;;) {
    const int32_t before = engine.PairCount();
    pass();
    const int32_t made = engine.PairCount() - before;
    log(made);
    if (made <= 0) return;
  }
}

// With no pins there are no nets to compare, so an equal geometry name is the whole test. The
// buckets are rebuilt in each run and hold only references that were unpaired when it began.
void qePairPcb::PairZeroPinComponents() {
  Repeat(
      *this,
      [this]() {
        Buckets refs;
        for (qeInstComp* r : m_vecRefComp)
          if (r != nullptr && r->GetPins().GetCount() == 0 && PartnerOfReference(r) == nullptr)
            refs[r->GetGeometryName()].comps.push_back(r);
        for (qeInstComp* t : m_vecTarComp) {
          if (t == nullptr || t->GetPins().GetCount() != 0 || PartnerOfTarget(t) != nullptr) continue;
          XCheckStop();
          const auto found = refs.find(t->GetGeometryName());
          if (found == refs.end()) continue;
          Bucket& bucket = found->second;
          // Moves the bucket's start past references paired earlier in this run. With A, B, C in
          // the bucket and A paired, the next target gets B. The position is kept between targets,
          // so paired entries at the front are not scanned again.
          while (bucket.first < bucket.comps.size() && PartnerOfReference(bucket.comps[bucket.first]) != nullptr)
            ++bucket.first;
          if (bucket.first == bucket.comps.size()) continue;
          // Each target gets one attempt per run. If RegisterPair refuses, the reference stays at
          // the front of the bucket for the next target.
          if (RegisterPair(t, bucket.comps[bucket.first])) m_mapFreeComps[t] = true;
        }
      },
      [](int32_t made) { LogF("Pairing 0PinComp (%d)", made); });
}

// Pairs gaskets of equal part name by comparing the nets at their first pins, then uses a small
// matching net to pair the parts around them as well. A gasket without a first pin is passed over
// on either side.
void qePairPcb::PairGaskets() {
  Repeat(
      *this,
      [this]() {
        Buckets refs;
        for (qeInstComp* r : m_vecRefComp)
          if (r != nullptr && PartnerOfReference(r) == nullptr && IsGasket(r))
            refs[r->GetPartName()].comps.push_back(r);
        for (qeInstComp* t : m_vecTarComp) {
          if (t == nullptr || PartnerOfTarget(t) != nullptr || !IsGasket(t)) continue;
          qeInstPin* t0 = PinAt(t, 0);
          if (t0 == nullptr) continue;
          XCheckStop();
          const auto found = refs.find(t->GetPartName());
          if (found == refs.end()) continue;
          for (qeInstComp* r : found->second.comps) {
            qeInstPin* r0 = PinAt(r, 0);
            if (r0 == nullptr) continue;
            const qePinList* tn = XFindNet(TARGET, t0->GetNetName());
            const qePinList* rn = XFindNet(REFERENCE, r0->GetNetName());
            // If either net cannot be found there is no pin count to compare, so the equal part
            // name is enough and the neighbour step is left out.
            if (tn == nullptr || rn == nullptr) {
              if (RegisterPair(t, r)) {
                m_mapFreeComps[t] = true;
                break;
              }
              continue;
            }
            // Both nets must have the same number of pins: a gasket on a four-pin net does not
            // match one on a six-pin net.
            if (tn->size() != rn->size()) continue;
            if (!RegisterPair(t, r)) continue;
            m_mapFreeComps[t] = true;
            // On nets of up to five pins, the owner of each target pin is tried against the owners
            // of the reference pins in net order, until one with the same geometry name is
            // accepted. Larger nets pair the gasket alone.
            if (tn->size() <= 5) {
              for (const qeInstPin* tp : *tn) {
                qeInstComp* b = qeOwnerComp(tp);
                if (b == nullptr) continue;
                for (const qeInstPin* rp : *rn) {
                  qeInstComp* p = qeOwnerComp(rp);
                  if (p == nullptr || p->GetGeometryName() != b->GetGeometryName()) continue;
                  if (RegisterPair(b, p)) {
                    m_mapFreeComps[b] = true;
                    break;
                  }
                }
              }
            }
            break;
          }
        }
      },
      [](int32_t made) { LogF("Pairing Gasket (%d)", made); });
}

// Handles parts whose one or two pins are all on power nets. Candidates on both sides are gathered
// before any pairing starts, and two-pin targets are tried before one-pin targets.
void qePairPcb::PairPowerComponents() {
  Repeat(
      *this,
      [this]() {
        Buckets r2, r1;
        // The null test comes first, and it also guarantees that the pins of the listed parts can
        // be dereferenced in the loops below.
        auto isPower = [this](const qeInstPin* pin) { return pin != nullptr && IsPowerPin(pin); };
        for (qeInstComp* r : m_vecRefComp) {
          if (r == nullptr || PartnerOfReference(r) != nullptr) continue;
          const int32_t n = r->GetPins().GetCount();
          if (n == 2 && isPower(PinAt(r, 0)) && isPower(PinAt(r, 1))) r2[r->GetPartName()].comps.push_back(r);
          if (n == 1 && isPower(PinAt(r, 0))) r1[r->GetPartName()].comps.push_back(r);
        }
        qeCompList t2, t1;
        for (qeInstComp* t : m_vecTarComp) {
          if (t == nullptr || PartnerOfTarget(t) != nullptr) continue;
          const int32_t n = t->GetPins().GetCount();
          if (n == 2 && isPower(PinAt(t, 0)) && isPower(PinAt(t, 1))) t2.push_back(t);
          if (n == 1 && isPower(PinAt(t, 0))) t1.push_back(t);
        }
        for (qeInstComp* t : t2) {
          XCheckStop();
          const auto found = r2.find(t->GetPartName());
          if (found == r2.end()) continue;
          const qeString a0 = PinAt(t, 0)->GetNetName(), a1 = PinAt(t, 1)->GetNetName();
          for (qeInstComp* r : found->second.comps) {
            const qeString b0 = PinAt(r, 0)->GetNetName(), b1 = PinAt(r, 1)->GetNetName();
            // The pins may correspond straight or crossed. If a0 fits b0, then a1 must fit b1; the
            // crossed order is tried only when the first pins do not fit. Target nets VCC, GND
            // against reference nets GND, VCC would thus match crossed.
            const bool fits =
                IsPowerNetPair(a0, b0) ? IsPowerNetPair(a1, b1) : IsPowerNetPair(a0, b1) && IsPowerNetPair(a1, b0);
            if (fits && RegisterPair(t, r)) break;
          }
        }
        for (qeInstComp* t : t1) {
          XCheckStop();
          const auto found = r1.find(t->GetPartName());
          if (found == r1.end()) continue;
          const qeString a0 = PinAt(t, 0)->GetNetName();
          for (qeInstComp* r : found->second.comps)
            if (IsPowerNetPair(a0, PinAt(r, 0)->GetNetName()) && RegisterPair(t, r)) break;
        }
      },
      [](int32_t made) { LogF("Pairing PWRComp (%d)", made); });
}

// Pairs two-pin parts that have one power pin and one signal pin. Level 1 is the strict form: it
// matches by part name and asks for a nearby DIC that keeps its direction. Other levels match by
// geometry name without the DIC test, and the level is also passed on to NeighboursMatch.
void qePairPcb::PairHalfPowerComponents(int level) {
  // The power pin and the signal pin of a candidate: exactly two non-null
  // pins, exactly one of them on a power net.
  auto split = [this](const qeInstComp* comp, qeInstPin*& power, qeInstPin*& signal) {
    if (comp == nullptr || comp->GetPins().GetCount() != 2) return false;
    qeInstPin* p0 = PinAt(comp, 0);
    qeInstPin* p1 = PinAt(comp, 1);
    if (p0 == nullptr || p1 == nullptr) return false;
    const bool w0 = IsPowerPin(p0), w1 = IsPowerPin(p1);
    // Equal flags mean two power pins or two signal pins, and neither gives one of each. Past this
    // line a single flag decides both roles.
    if (w0 == w1) return false;
    power = w0 ? p0 : p1;
    signal = w0 ? p1 : p0;
    return true;
  };
  Repeat(
      *this,
      [&]() {
        Buckets refs;
        for (qeInstComp* r : m_vecRefComp) {
          qeInstPin *power = nullptr, *signal = nullptr;
          if (r == nullptr || PartnerOfReference(r) != nullptr || !split(r, power, signal)) continue;
          // The bucket key depends on the level and must be chosen the same way as in the target
          // lookup below, or no candidates would be found.
          refs[level == 1 ? r->GetPartName() : r->GetGeometryName()].comps.push_back(r);
        }
        // Whether the paired DIC nearest to a reference part keeps its
        // orientation; it depends on the reference part only.
        std::map<const qeInstComp*, bool, qeByObjectId> nearestSame;
        // Remembers the answer per reference part, since several targets can meet the same one.
        // The memory lives for one run, so the next run sees DIC pairs made in between.
        auto sameNearest = [&](const qeInstComp* r) {
          const auto known = nearestSame.find(r);
          if (known != nearestSame.end()) return known->second;
          const qePoint at = r->GetOrigin();
          const qeInstComp* chosen = nullptr;
          double best = 0;
          // Distance is measured from the reference part to the reference partner of each paired
          // DIC, so target positions play no role. The strict comparison keeps the earlier DIC on
          // a tie: distances 5, 3, 3 choose the second.
          for (const qeInstComp* dic : m_vecTarDic) {
            const qeInstComp* partner = PartnerOfTarget(dic);
            if (partner == nullptr) continue;
            const qePoint p = partner->GetOrigin();
            const double d = std::hypot(p.x - at.x, p.y - at.y);
            if (chosen == nullptr || d < best) {
              chosen = dic;
              best = d;
            }
          }
          // Stays false when no DIC is paired or the nearest one has no direction entry, which
          // rules the candidate out at level 1.
          bool same = false;
          if (chosen != nullptr) {
            const auto it = m_mapDicSameDir.find(chosen);
            same = it != m_mapDicSameDir.end() && it->second;
          }
          nearestSame.emplace(r, same);
          return same;
        };
        for (qeInstComp* t : m_vecTarComp) {
          qeInstPin *tPower = nullptr, *tSignal = nullptr;
          if (t == nullptr || PartnerOfTarget(t) != nullptr || !split(t, tPower, tSignal)) continue;
          XCheckStop();
          const auto found = refs.find(level == 1 ? t->GetPartName() : t->GetGeometryName());
          if (found == refs.end()) continue;
          for (qeInstComp* r : found->second.comps) {
            // The buckets were filled before this run made its pairs, so a candidate may have been
            // taken by an earlier target.
            if (PartnerOfReference(r) != nullptr) continue;
            qeInstPin *rPower = nullptr, *rSignal = nullptr;
            // The result can be ignored because only parts that passed this same split were put in
            // the buckets, so both pins are set.
            split(r, rPower, rSignal);
            if (!IsPowerNetPair(tPower->GetNetName(), rPower->GetNetName())) continue;
            if (level == 1 && !sameNearest(r)) continue;
            if (!NeighboursMatch(tSignal, rSignal, level)) continue;
            if (RegisterPair(t, r)) break;
          }
        }
      },
      [level](int32_t made) { LogF("Pairing %dLevel HalfPWRComp (%d)", level, made); });
}

// A one-pin part is identified by its part name and by what surrounds it on its net, compared by
// NeighboursMatch at level 3. A successful pair at once leads on to the two-pin parts on the same
// net.
void qePairPcb::PairOnePinComponents() {
  Repeat(
      *this,
      [this]() {
        Buckets refs;
        for (qeInstComp* r : m_vecRefComp)
          if (r != nullptr && r->GetPins().GetCount() == 1 && PartnerOfReference(r) == nullptr)
            refs[r->GetPartName()].comps.push_back(r);
        for (qeInstComp* t : m_vecTarComp) {
          if (t == nullptr || t->GetPins().GetCount() != 1 || PartnerOfTarget(t) != nullptr) continue;
          XCheckStop();
          const auto found = refs.find(t->GetPartName());
          if (found == refs.end()) continue;
          qeInstPin* t0 = PinAt(t, 0);
          if (t0 == nullptr) continue;
          for (qeInstComp* r : found->second.comps) {
            qeInstPin* r0 = PinAt(r, 0);
            if (r0 == nullptr || PartnerOfReference(r) != nullptr) continue;
            if (!NeighboursMatch(t0, r0, 3)) continue;
            if (!RegisterPair(t, r)) continue;
            PairOnePinNeighbours(t0, r0);
            break;
          }
        }
      },
      [](int32_t made) { LogF("Pairing 1PinComp (%d)", made); });
}

// Starting from two nets known to correspond, pairs the two-pin parts on them when part name,
// geometry name and the nets at their far pins agree. Nothing happens if a pin is null or a net
// cannot be found.
void qePairPcb::PairOnePinNeighbours(qeInstPin* tarPin, qeInstPin* refPin) {
  if (tarPin == nullptr || refPin == nullptr) return;
  const qePinList* t = XFindNet(TARGET, tarPin->GetNetName());
  const qePinList* r = XFindNet(REFERENCE, refPin->GetNetName());
  if (t == nullptr || r == nullptr) return;
  // Two-pin reference owners by part and geometry name, in net order.
  std::map<std::pair<qeString, qeString>, Bucket,
           bool (*)(const std::pair<qeString, qeString>&, const std::pair<qeString, qeString>&)>
      buckets([](const std::pair<qeString, qeString>& a, const std::pair<qeString, qeString>& b) {
        // Orders by part name and uses the geometry name only to break ties, so two parts share a
        // bucket just when both names compare equal.
        const int first = qeCompareText(a.first, b.first);
        return first != 0 ? first < 0 : qeCompareText(a.second, b.second) < 0;
      });
  std::vector<const qeInstPin*> refPinOf;
  for (const qeInstPin* pin : *r) {
    qeInstComp* c = qeOwnerComp(pin);
    if (c == nullptr || c->GetPins().GetCount() != 2) continue;
    buckets[{c->GetPartName(), c->GetGeometryName()}].comps.push_back(c);
    refPinOf.push_back(pin);
  }
  // The pin of R through which each bucket entry was met.
  std::map<const qeInstComp*, std::vector<const qeInstPin*>, qeByObjectId> metThrough;
  // Built in the same net order as the buckets, so the n-th entry of a component in its bucket
  // belongs to the n-th pin listed for it here.
  for (const qeInstPin* pin : refPinOf) metThrough[qeOwnerComp(pin)].push_back(pin);
  std::map<const qeInstComp*, size_t, qeByObjectId> metIndex;

  for (const qeInstPin* s : *t) {
    qeInstComp* p = qeOwnerComp(s);
    if (p == nullptr || PartnerOfTarget(p) != nullptr || p->GetPins().GetCount() != 2) continue;
    // The far pin is the one that is not s. It tells apart parts that look alike on the shared
    // net.
    const qeInstPin* pOther = PinAt(p, 0) != s ? PinAt(p, 0) : PinAt(p, 1);
    const auto found = buckets.find({p->GetPartName(), p->GetGeometryName()});
    if (found == buckets.end()) continue;
    Bucket& bucket = found->second;
    while (bucket.first < bucket.comps.size() && PartnerOfReference(bucket.comps[bucket.first]) != nullptr)
      ++bucket.first;
    // The count starts again for each target part. Entries before bucket.first belong to
    // components already paired, so starting the loop there does not shift the count of an
    // unpaired one.
    metIndex.clear();
    for (size_t k = bucket.first; k < bucket.comps.size(); ++k) {
      qeInstComp* c = bucket.comps[k];
      // A component with both pins on the net appears twice; each time it is
      // met through the next of its pins.
      const size_t occurrence = metIndex[c]++;
      // Tested after the count has moved on, so an entry is counted whether or not it is used.
      if (PartnerOfReference(c) != nullptr) continue;
      const qeInstPin* via = metThrough[c][occurrence];
      const qeInstPin* cOther = PinAt(c, 0) != via ? PinAt(c, 0) : PinAt(c, 1);
      if (pOther == nullptr || cOther == nullptr) continue;
      // The near pins already share the net, so only the far pins need comparing. If they do not
      // fit or RegisterPair refuses, the next entry is tried, which may be the same component met
      // through its other pin.
      if (IsPowerNetPair(pOther->GetNetName(), cOther->GetNetName()) && RegisterPair(p, c)) break;
    }
  }
}

}  // namespace qeLibrary
