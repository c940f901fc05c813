// Net walks: from each paired DIC through the nets of its pins, and from the
// matched connector pins, pairing the components met on corresponding nets.
//
// At level 1 the walk follows chains of small parts away from the DIC. The
// chains come from the board, so the walk keeps its own stack of frames
// rather than the call stack; it visits in the same order as the nested
// walk it stands for.
#include <memory>
#include <vector>

#include "model/qeInstComp.h"
#include "pairpcb/qePairPcb.h"
#include "pairpcb/qePairPcbUtil.h"

namespace qeLibrary {

namespace {

qePinList CopyPins(const qeInstComp* comp) {
  qePinList pins;
  if (comp == nullptr) return pins;
  const auto& list = comp->GetPins();
  for (int32_t i = 0; i < list.GetCount(); ++i) pins.push_back(list.GetAt(i));
  return pins;
}

// One walk over two index-aligned pin lists: the index i, the target net
// being walked (null between indexes) and the position in it.
struct WalkFrame {
  std::shared_ptr<const qePinList> tar;
  std::shared_ptr<const qePinList> ref;
  size_t i = 0;
  const qePinList* nt = nullptr;
  const qePinList* nr = nullptr;
  size_t a = 0;
};

}  // namespace

void qePairPcb::PairAlongNets(const qePinList* tarPins, const qePinList* refPins, int level, qeInstComp* seed) {
  if (tarPins == nullptr || refPins == nullptr || tarPins->size() != refPins->size()) return;
  std::vector<WalkFrame> stack;
  {
    WalkFrame root;
    // The caller's lists outlive the walk; they are not owned here.
    root.tar = std::shared_ptr<const qePinList>(tarPins, [](const qePinList*) {});
    root.ref = std::shared_ptr<const qePinList>(refPins, [](const qePinList*) {});
    stack.push_back(root);
  }
  while (!stack.empty()) {
    WalkFrame& f = stack.back();
    if (f.nt == nullptr) {
      // Next index of this frame.
      if (f.i >= f.tar->size()) {
        stack.pop_back();
        continue;
      }
      XCheckStop();
      const qeInstPin* t = (*f.tar)[f.i];
      const qeInstPin* r = (*f.ref)[f.i];
      if (t == nullptr || r == nullptr || IsPowerPin(t) || IsPowerPin(r)) {
        ++f.i;
        continue;
      }
      const qePinList* nt = XFindNet(TARGET, t->GetNetName());
      const qePinList* nr = XFindNet(REFERENCE, r->GetNetName());
      if (nt == nullptr || nr == nullptr) {
        ++f.i;
        continue;
      }
      f.nt = nt;
      f.nr = nr;
      f.a = 0;
      continue;
    }
    // Next pin a of the net at index i.
    const qeInstPin* t = (*f.tar)[f.i];
    const qeInstPin* r = (*f.ref)[f.i];
    if (f.a >= f.nt->size()) {
      f.nt = nullptr;
      f.nr = nullptr;
      ++f.i;
      continue;
    }
    qeInstPin* a = (*f.nt)[f.a++];
    if (a == t) continue;
    qeInstPin* paired = nullptr;
    for (qeInstPin* b : *f.nr) {
      if (b == r) continue;
      if (PairByPin(a, b, level, seed)) {
        paired = b;
        break;
      }
    }
    if (paired == nullptr || level != 1) continue;
    const qeInstComp* ca = qeOwnerComp(a);
    const qeInstComp* cb = qeOwnerComp(paired);
    if (ca == nullptr || ca->GetPins().GetCount() > 3) continue;
    auto tarCopy = std::make_shared<qePinList>(CopyPins(ca));
    auto refCopy = std::make_shared<qePinList>(CopyPins(cb));
    SortPinsByNumber(*tarCopy, true);
    SortPinsByNumber(*refCopy, true);
    // A walk over lists of unequal length does nothing.
    if (tarCopy->size() != refCopy->size()) continue;
    WalkFrame next;
    next.tar = std::move(tarCopy);
    next.ref = std::move(refCopy);
    stack.push_back(std::move(next));  // `f` is not used after this
  }
}

void qePairPcb::PairByNetLevel(int level) {
  for (;;) {
    const int32_t before = PairCount();
    for (qeInstComp* p : m_vecTarDic) {
      if (p == nullptr) continue;
      qeInstComp* q = PartnerOfTarget(p);
      if (q == nullptr) continue;
      qePinList t = CopyPins(p);
      SortPinsByNumber(t, true);
      qePinList rd = CopyPins(q);
      SortPinsByNumber(rd, true);
      qePinList ra = CopyPins(q);
      SortPinsByNumber(ra, false);
      const auto same = m_mapDicSameDir.find(p);
      if (same != m_mapDicSameDir.end() && same->second) {
        PairAlongNets(&t, &rd, level, p);
        PairAlongNets(&t, &ra, level, p);
      } else {
        PairAlongNets(&t, &ra, level, p);
        PairAlongNets(&t, &rd, level, p);
      }
    }
    const int32_t made = PairCount() - before;
    LogF("Pairing %dLevel Loop (%d)", level, made);
    if (made <= 0) return;
  }
}

void qePairPcb::PairConnectorSide() {
  for (;;) {
    const int32_t before = PairCount();
    PairAlongNets(&m_vecTarConnPins, &m_vecRefConnPins, 1, nullptr);
    const int32_t made = PairCount() - before;
    LogF("Pairing Connector Side (%d)", made);
    if (made <= 0) return;
  }
}

}  // namespace qeLibrary
