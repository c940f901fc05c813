// qeCompareItem_NetSeg: what identifies a route segment while the PADS
// reader binds one signal, so that a segment traced twice (also backwards)
// is made once; and the set of those records.
//
// Two records are equal when kind, layer and start layer are equal and
// every coordinate, the radius and the width differ by less than 4e-6.
// That equality is not transitive, so it cannot order a set: the set files
// each record under the 4e-6 cell of its first x and compares a new record
// with every record of that cell and of the cells either side, which finds
// every record within the tolerance whatever the drift along a route.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qeLibrary {

class qeCadPcb;

struct qeCompareItem_NetSeg {
  static constexpr double kTolerance = 4e-6;

  uint32_t nKind = 0;  // 1 straight, 2 arc, 3 guide, 4 any other object
  double dX1 = 0, dY1 = 0, dX2 = 0, dY2 = 0;
  double dCx = 0, dCy = 0, dR = 0;  // arcs only
  double dWidth = 0;
  uint32_t nLayer = 0;
  uint32_t nStartLayer = 0;  // guides only

  // Fills the record from a net segment (zeroes it first).
  void Set(const qeCadPcb* segment);
  // The same segment traced the other way: ends swapped, radius negated.
  qeCompareItem_NetSeg Reversed() const;
  bool operator==(const qeCompareItem_NetSeg& other) const;
  // A strict weak order on the 4e-6 cells of the values: what the set sorts
  // by. It never calls two records equal that operator== tells apart by
  // kind or layer.
  bool operator<(const qeCompareItem_NetSeg& other) const;
};

class qePadsSegmentKeys {
 public:
  // True when a record equal to `key` was added.
  bool Contains(const qeCompareItem_NetSeg& key) const;
  void Add(const qeCompareItem_NetSeg& key);
  // Forgets every record; the room stays for the next signal.
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(vecEntry.size()); }

 private:
  // The records of a cell are chained through vecEntry (index of the next,
  // -1 ending it); a slot of the open-addressed table holds a cell's first.
  // A slot is in use only when it carries the current generation, so that
  // clearing for the next signal does not sweep the table: a signal has a
  // few dozen records, and a node per record was most of keeping them.
  struct Entry {
    qeCompareItem_NetSeg key;
    int32_t next = -1;
  };
  struct Slot {
    int64_t cell = 0;
    int32_t first = -1;
    uint32_t generation = 0;
  };
  // The cell's slot, or the free slot where it belongs.
  const Slot& XSlot(int64_t cell) const;
  void XGrow();

  std::vector<Entry> vecEntry;
  std::vector<Slot> vecSlot;  // a power of two, at most half in use
  size_t nCells = 0;
  uint32_t nGeneration = 1;
};

}  // namespace qeLibrary
