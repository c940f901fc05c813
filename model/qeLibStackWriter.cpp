// Padstack preparations that the format writers ask for before they write a
// padstack in a form their format can hold.
#include <algorithm>
#include <cmath>

#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"

namespace qeLibrary {

namespace {

// Both masks leave the low 12 bits clear, so or-ing in a layer number gives a separate pad id:
// layer 1 becomes 0x10006001 or 0x10005001.
constexpr uint32_t kMaskA = 0x10006000;
constexpr uint32_t kMaskB = 0x10005000;

// 4094 read as the last conductor layer n (when there is a count).
int32_t AsNumber(int32_t number, int n) {
  return number == qeCadPcb::LAYER_BOTTOM && n > 0 ? n : number;
}

qeInstPad* CopyOnLayer(const qeInstPad& pad, int32_t layerId) {
  qeInstPad* copy = pad.Clone();
  copy->SetLayer(layerId);
  return copy;
}

}  // namespace

qeInstPad* qeLibStack::GetUniformPad() const {
  qeInstPad* top = nullptr;
  qeInstPad* bottom = nullptr;
  qeInstPad* inner = nullptr;
  for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t id = it.GetNode()->key;
    // Ids above 0xFFF carry more than a plain layer number and do not count here. SwapPads can
    // leave null entries, which are passed over like absent pads.
    if (id > 0xFFF || it.GetNode()->value == nullptr) continue;
    if (id == LAYER_TOP)
      top = it.GetNode()->value;
    else if (id == LAYER_BOTTOM)
      bottom = it.GetNode()->value;
    else if (id == INNER_PAD)
      inner = it.GetNode()->value;
    else
      return nullptr;  // a pad of its own on one inner layer
  }
  auto sameAngle = [](const qeInstPad* a, const qeInstPad* b) {
    return std::fabs(a->GetAngle() - b->GetAngle()) < 4e-6;
  };
  if (top != nullptr) {
    if (bottom != nullptr && !sameAngle(bottom, top)) return nullptr;
    if (inner != nullptr && !sameAngle(inner, top)) return nullptr;
  } else {
    if (bottom == nullptr) return nullptr;
    if (inner != nullptr && !sameAngle(inner, bottom)) return nullptr;
  }
  const qeLibPad* p = top != nullptr ? top->GetLibPad() : nullptr;
  const qeLibPad* q = bottom != nullptr ? bottom->GetLibPad() : nullptr;
  // From here on a pad without a library pad counts as missing, so the other outer pad is
  // returned; with neither the result is null.
  if (p == nullptr) return q != nullptr ? bottom : nullptr;
  if (q == nullptr) return top;
  if (!p->Equals(*q) || p->GetShapes().GetCount() != q->GetShapes().GetCount()) return nullptr;
  for (int32_t i = 0; i < p->GetShapes().GetCount(); ++i)
    if (p->GetShapes().GetAt(i) != q->GetShapes().GetAt(i)) return nullptr;
  return top;
}

void qeLibStack::SwapPads(int32_t a, int32_t b) {
  const auto ka = static_cast<uint32_t>(a);
  const auto kb = static_cast<uint32_t>(b);
  qeInstPad* padA = m_pads.Lookup(ka);
  qeInstPad* padB = m_pads.Lookup(kb);
  qeInstPad* toB = padA != nullptr ? CopyOnLayer(*padA, b) : nullptr;
  qeInstPad* toA = padB != nullptr ? CopyOnLayer(*padB, a) : nullptr;
  delete padA;
  if (padB != padA) delete padB;
  // The copies go straight into the map, as AddPad would delete the pad it still finds under the
  // id, already deleted above; the owner is therefore set by hand.
  if (toA != nullptr) toA->SetOwner(this);
  if (toB != nullptr) toB->SetOwner(this);
  m_pads.SetAt(ka, toA);
  m_pads.SetAt(kb, toB);
}

void qeLibStack::MirrorPads(int n) {
  // With n = 6 the pairs are 1 and 4094, 2 and 5, 3 and 4; with an odd n the middle layer keeps
  // its pad.
  for (int i = 0; i < n / 2; ++i) {
    const int32_t a = i + 1 == n ? LAYER_BOTTOM : i + 1;
    const int32_t b = i == 0 ? LAYER_BOTTOM : n - i;
    SwapPads(a, b);
    if (a == LAYER_TOP || a == LAYER_BOTTOM) {
      SwapPads(static_cast<int32_t>(kMaskA | a), static_cast<int32_t>(kMaskA | b));
      SwapPads(static_cast<int32_t>(kMaskB | a), static_cast<int32_t>(kMaskB | b));
    }
  }
  if (m_buildups.GetCount() > 2) {
    stBuildup& entry = m_buildups.GetAt(2);
    auto mirror = [n](int32_t e) { return e == LAYER_BOTTOM ? e : n - e + 1; };
    const int32_t x = mirror(entry.first);
    const int32_t y = mirror(entry.last);
    // Mirroring reverses the ends, so they are put back in ascending order: 1 to 2 of 4 layers
    // becomes 4 and 3, stored as 3 to 4.
    entry = x <= y ? stBuildup{x, y} : stBuildup{y, x};
  }
}

void qeLibStack::ExtendSmdPads(int32_t d, int n) {
  if (d < 0 || d >= m_buildups.GetCount()) return;
  const stBuildup entry = m_buildups.GetAt(d);
  const int32_t first = AsNumber(entry.first, n);
  const auto end = static_cast<int32_t>(
      std::min(static_cast<uint32_t>(AsNumber(entry.last, n)), static_cast<uint32_t>(n)));
  const qeInstPad* inner = m_pads.Lookup(INNER_PAD);
  if (inner != nullptr) {
    for (int32_t number = first; number <= end; ++number) {
      // The last layer's pad is filed under 4094 instead of n, but a one-layer board keeps it
      // under 1.
      const int32_t id = number == n && n != 1 ? LAYER_BOTTOM : number;
      if (m_pads.Lookup(static_cast<uint32_t>(id)) == nullptr) AddChild(CopyOnLayer(*inner, id));
    }
  }
  // Pads outside the span go; pads of layer classes with a class nibble stay.
  bool removed = true;
  // RemoveKey takes the current node from under the iterator, so the search starts afresh after a
  // removal until a pass finds nothing. The generic inner pad (4095) normally lies past the end
  // and goes too, which is why it is copied first.
  while (removed) {
    removed = false;
    for (auto it = m_pads.GetIterator(); it.GetNode() != nullptr; it++) {
      const uint32_t id = it.GetNode()->key;
      const int32_t number = AsNumber(static_cast<int32_t>(id & 0xFFF), n);
      // Only bits 24 to 27 exempt a pad: 0x10006001 has none of them set and is judged by its
      // layer number, 1.
      if ((id & 0x0F000000u) != 0 || (first <= number && number <= end)) continue;
      delete it.GetNode()->value;
      m_pads.RemoveKey(id);
      XUpdateBoundBox();
      removed = true;
      break;
    }
  }
  // Only bits 16 to 23 are replaced, so KIND_VIA and KIND_PIN stay. IsTopSmd judges the pads that
  // are left, so this must follow the removal.
  m_kindFlags &= ~0x00FF0000u;
  m_kindFlags |= IsTopSmd() ? KIND_SMD : KIND_THROUGH;
}

void qeLibStack::MakeBothSides() {
  const qeInstPad* top = m_pads.Lookup(LAYER_TOP);
  if (top != nullptr && m_pads.Lookup(LAYER_BOTTOM) == nullptr)
    AddChild(CopyOnLayer(*top, LAYER_BOTTOM));
  // Entry 1 becomes the bottom and entry 2 the top, the reverse of what PrepareForWriter fills in.
  XEnsureBuildups(2, stBuildup{});
  XSetBuildup(1, LAYER_BOTTOM, LAYER_BOTTOM);
  XEnsureBuildups(3, stBuildup{});
  XSetBuildup(2, LAYER_TOP, LAYER_TOP);
  m_kindFlags &= ~0xFFFFu;
  m_kindFlags |= 0x2;
}

bool qeLibStack::PrepareForWriter(int32_t designKind, bool flipAll, bool mirrored, bool mirrored2,
                                  int n) {
  auto swapOuter = [this]() {
    SwapPads(LAYER_TOP, LAYER_BOTTOM);
    SwapPads(static_cast<int32_t>(kMaskA | LAYER_TOP), static_cast<int32_t>(kMaskA | LAYER_BOTTOM));
    SwapPads(static_cast<int32_t>(kMaskB | LAYER_TOP), static_cast<int32_t>(kMaskB | LAYER_BOTTOM));
  };
  if (designKind == 0x10000) {
    // Mirroring comes first because it rewrites entry 2, which the choice of d reads.
    if (flipAll) MirrorPads(n);
    if ((m_kindFlags & KIND_SMD) == 0) return true;
    if (m_buildups.GetCount() >= 3) {
      int32_t d = 0;
      // With entry 1 on layer 1 and entry 2 on 4094, mirrored picks 2 and unmirrored 1; with the
      // entries exchanged the picks are exchanged too.
      if (mirrored)
        d = m_buildups.GetAt(1).first == LAYER_TOP ? 2 : 1;
      else
        d = m_buildups.GetAt(2).last == LAYER_BOTTOM ? 1 : 2;
      ExtendSmdPads(d, n);
    } else {
      swapOuter();
      XEnsureBuildups(2, stBuildup{});
      XSetBuildup(1, LAYER_TOP, LAYER_TOP);
      XEnsureBuildups(3, stBuildup{});
      XSetBuildup(2, LAYER_BOTTOM, LAYER_BOTTOM);
      ExtendSmdPads(mirrored ? 2 : 1, n);
    }
  } else if (designKind == 0x20000 && (mirrored || mirrored2)) {
    if (flipAll)
      swapOuter();
    else
      MakeBothSides();
  }
  return true;
}

}  // namespace qeLibrary
