// The routing of a board by place: segment ends (straight, wire, arc) and via
// origins in a grid of small cells, so that "what touches this point" costs
// a few cells instead of a pass over every child of the board.
//
// Two points touch when x and y each differ by less than 9e-5 (strict, z not
// compared). A query gives the objects in the order of the board's children,
// each once, exactly as a pass over the children would. The order is kept by
// a sequence number: the index numbers the children once in child order and
// every later addition (always appended to the children) gets the next
// number; removal and compaction keep the order of what stays.
//
// The index keeps its own copy of every indexed point, so a query never reads
// an object; every change of routing on the board must be told to it (added,
// moved, removed) before the next query.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/qePoint.h"

namespace qeLibrary {

class qeCadPcb;
class qeLibBoard;

class qePairPointIndex {
 public:
  // The distance below which two points touch, in x and in y.
  static constexpr double TOUCH = 9e-5;

  // Indexes the board's vias and segments in child order.
  explicit qePairPointIndex(const qeLibBoard& board);

  // Appends to `out` the vias whose origin and the segments of which an end
  // touches `point`, in child order.
  void Collect(const qePoint& point, std::vector<qeCadPcb*>& out) const;

  // Routing appended to the board's children.
  void Added(qeCadPcb* object);
  // Routing whose points changed; its place in the child order stays.
  void Moved(qeCadPcb* object);
  // Routing about to leave the board.
  void Removed(qeCadPcb* object);

  int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }

  // True for the object kinds the index holds: vias, straight, wire and arc
  // segments.
  static bool IsRouting(const qeCadPcb* object);
  // True when a and b touch.
  static bool Touches(const qePoint& a, const qePoint& b);

 private:
  struct Record {
    uint64_t sequence = 0;
    int32_t count = 0;  // 1 for a via, 2 for a segment
    double x[2] = {0, 0};
    double y[2] = {0, 0};
  };
  // One indexed point of an object.
  struct Entry {
    qeCadPcb* object;
    uint64_t sequence;
    double x;
    double y;
  };

  static uint64_t CellKey(int64_t cx, int64_t cy);
  static int64_t CellOf(double v);
  void Insert(qeCadPcb* object, uint64_t sequence);
  void Erase(qeCadPcb* object);

  std::unordered_map<const qeCadPcb*, Record> m_records;
  std::unordered_map<uint64_t, std::vector<Entry>> m_cells;
  uint64_t m_next = 0;
};

// The same answer by a pass over every child of the board: the reference
// the index is measured and tested against.
void qeCollectRoutingAtPointByScan(const qeLibBoard& board, const qePoint& point, std::vector<qeCadPcb*>& out);

}  // namespace qeLibrary
