/*
 * Turns route segments into records compared within a tolerance and keeps them in a hash table
 * that empties cheaply. Set fills a record; Contains searches for an equal one and Add files it,
 * both reaching the chain through the cell of dX1. Slots refer to vecEntry by index, so entries
 * may move as the vector grows. Add does not look for duplicates, so a caller that wants one of
 * each asks Contains first.
 */
#include "formats/pads/qePadsSegmentKey.h"

#include <cmath>
#include <cstring>
#include <tuple>

#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

int64_t Cell(double v) {
  // Floor rather than truncation keeps cells equally wide across zero: 1e-6 falls in cell 0 and
  // -1e-6 in cell -1. The negated test below also sends NaN to the low end, since casting it would
  // be undefined.
  const double c = std::floor(v / qeCompareItem_NetSeg::kTolerance);
  // Far outside any board: one cell at each end keeps the order sound.
  if (!(c > -9.0e18)) return INT64_MIN;
  if (!(c < 9.0e18)) return INT64_MAX;
  return static_cast<int64_t>(c);
}

// The comparison is strict, so two near values lie at most one cell apart, which is what Contains
// relies on.
bool Near(double a, double b) { return std::fabs(a - b) < qeCompareItem_NetSeg::kTolerance; }

}  // namespace

void qeCompareItem_NetSeg::Set(const qeCadPcb* object) {
  *this = qeCompareItem_NetSeg();
  if (object == nullptr) return;
  switch (object->GetTypeCode()) {
    case QE_TYPE_NETSEG: nKind = 1; break;
    case QE_TYPE_NETSEGARC: nKind = 2; break;
    case QE_TYPE_NETSEGGUIDE: nKind = 3; break;
    default: nKind = 4; break;
  }
  // Read before the cast, so that an object that is no net segment still carries its layer.
  nLayer = static_cast<uint32_t>(object->GetLayer());
  const auto* segment = dynamic_cast<const qeNetSeg*>(object);
  if (segment == nullptr) return;
  dX1 = segment->start.x;
  dY1 = segment->start.y;
  dX2 = segment->end.x;
  dY2 = segment->end.y;
  dWidth = segment->width;
  if (nKind == 2) {
    const qePoint c = static_cast<const qeNetSegArc*>(segment)->GetCenter();
    dCx = c.x;
    dCy = c.y;
    dR = c.r;
  }
  if (nKind == 3) nStartLayer = static_cast<uint32_t>(segment->GetStartLayer());
}

qeCompareItem_NetSeg qeCompareItem_NetSeg::Reversed() const {
  qeCompareItem_NetSeg r = *this;
  std::swap(r.dX1, r.dX2);
  std::swap(r.dY1, r.dY2);
  r.dR = -dR;
  return r;
}

bool qeCompareItem_NetSeg::operator==(const qeCompareItem_NetSeg& o) const {
  return nKind == o.nKind && Near(dX1, o.dX1) && Near(dY1, o.dY1) && Near(dX2, o.dX2) && Near(dY2, o.dY2) &&
         Near(dCx, o.dCx) && Near(dCy, o.dCy) && Near(dR, o.dR) && Near(dWidth, o.dWidth) && nLayer == o.nLayer &&
         nStartLayer == o.nStartLayer;
}

bool qeCompareItem_NetSeg::operator<(const qeCompareItem_NetSeg& o) const {
  auto tie = [](const qeCompareItem_NetSeg& r) {
    // Order and equality differ near a cell border: 3.9e-6 and 4.1e-6 are Near, yet lie in cells 0
    // and 1.
    return std::make_tuple(r.nKind, Cell(r.dX1), Cell(r.dX2), Cell(r.dY1), Cell(r.dY2), Cell(r.dCx), Cell(r.dCy),
                           Cell(r.dR), Cell(r.dWidth), r.nLayer, r.nStartLayer);
  };
  return tie(*this) < tie(o);
}

namespace {

size_t CellHash(int64_t cell) {
  uint64_t h = static_cast<uint64_t>(cell);
  // The table index takes the low bits only, so the shifts fold the high bits down into them.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

}  // namespace

const qePadsSegmentKeys::Slot& qePadsSegmentKeys::XSlot(int64_t cell) const {
  // Needs a table that is not empty: Contains returns early without entries and Add grows first.
  // The probe ends because at least half the slots are free.
  const size_t mask = vecSlot.size() - 1;
  for (size_t i = CellHash(cell) & mask;; i = (i + 1) & mask) {
    const Slot& slot = vecSlot[i];
    if (slot.generation != nGeneration || slot.cell == cell) return slot;
  }
}

bool qePadsSegmentKeys::Contains(const qeCompareItem_NetSeg& key) const {
  if (vecEntry.empty()) return false;
  const int64_t cell = Cell(key.dX1);
  for (int d = -1; d <= 1; ++d) {
    // The end cells hold everything beyond them: they have no neighbour out there.
    if ((d < 0 && cell == INT64_MIN) || (d > 0 && cell == INT64_MAX)) continue;
    const Slot& slot = XSlot(cell + d);
    if (slot.generation != nGeneration) continue;
    for (int32_t k = slot.first; k >= 0; k = vecEntry[static_cast<size_t>(k)].next)
      if (vecEntry[static_cast<size_t>(k)].key == key) return true;
  }
  return false;
}

void qePadsSegmentKeys::Add(const qeCompareItem_NetSeg& key) {
  // Grows before the slot is looked up, as growing moves slots. With 64 slots the 33rd cell
  // doubles the table.
  if ((nCells + 1) * 2 > vecSlot.size()) XGrow();
  const int64_t cell = Cell(key.dX1);
  auto& slot = const_cast<Slot&>(XSlot(cell));
  const auto added = static_cast<int32_t>(vecEntry.size());
  vecEntry.push_back(Entry{key, -1});
  if (slot.generation != nGeneration) {
    slot = Slot{cell, added, nGeneration};
    ++nCells;
  } else {
    // The new record goes to the front of the chain, so no walk to its end is needed.
    vecEntry[static_cast<size_t>(added)].next = slot.first;
    slot.first = added;
  }
}

void qePadsSegmentKeys::Clear() {
  vecEntry.clear();
  nCells = 0;
  if (++nGeneration == 0) {
    // Wrapped: old stamps could pass for the new generation.
    for (Slot& slot : vecSlot) slot.generation = 0;
    nGeneration = 1;
  }
}

void qePadsSegmentKeys::XGrow() {
  // Fresh slots carry generation 0, which nGeneration never keeps, so they read as free. Entries
  // stay where they are; only the slots are placed again, and nCells does not change.
  std::vector<Slot> old(vecSlot.empty() ? 64 : vecSlot.size() * 2);
  old.swap(vecSlot);
  for (const Slot& moved : old)
    if (moved.generation == nGeneration) const_cast<Slot&>(XSlot(moved.cell)) = moved;
}

}  // namespace qeLibrary
