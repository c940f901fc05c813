// The grid of routing points behind the engine's point query.
#include "pairpcb/qePairPointIndex.h"

#include <algorithm>
#include <cmath>

#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// Cells of 2^-10 design units: wider than twice the touch distance, so a
// query looks at one to four cells; a power of two, so the scaling is exact.
constexpr double kCellsPerUnit = 1024.0;
// Coordinates beyond this many cells share the outermost cells; the exact
// test keeps the answer right there too.
constexpr double kCellLimit = 1099511627776.0;  // 2^40

bool Finite(const qePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The points by which an object is found: a via's origin, a segment's ends.
int32_t PointsOf(const qeCadPcb* object, qePoint points[2]) {
  if (object->GetTypeCode() == QE_TYPE_INSTVIA) {
    points[0] = static_cast<const qeInstVia*>(object)->GetOrigin();
    return 1;
  }
  const auto* seg = static_cast<const qeNetSeg*>(object);
  points[0] = seg->start;
  points[1] = seg->end;
  return 2;
}

}  // namespace

bool qePairPointIndex::IsRouting(const qeCadPcb* object) {
  if (object == nullptr) return false;
  const uint32_t code = object->GetTypeCode();
  return code == QE_TYPE_INSTVIA || code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC;
}

bool qePairPointIndex::Touches(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < TOUCH && std::fabs(a.y - b.y) < TOUCH;
}

int64_t qePairPointIndex::CellOf(double v) {
  double scaled = std::floor(v * kCellsPerUnit);
  if (scaled > kCellLimit) scaled = kCellLimit;
  if (scaled < -kCellLimit) scaled = -kCellLimit;
  return static_cast<int64_t>(scaled);
}

uint64_t qePairPointIndex::CellKey(int64_t cx, int64_t cy) {
  // Two cells may share a key; the exact test of each entry sorts them out.
  return static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy);
}

qePairPointIndex::qePairPointIndex(const qeLibBoard& board) {
  const auto& children = board.GetChildren();
  m_records.reserve(static_cast<size_t>(children.GetCount()));
  m_cells.reserve(static_cast<size_t>(children.GetCount()) * 2);
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (IsRouting(child)) Insert(child, m_next++);
  }
}

void qePairPointIndex::Insert(qeCadPcb* object, uint64_t sequence) {
  qePoint points[2];
  const int32_t n = PointsOf(object, points);
  Record& record = m_records[object];
  record.sequence = sequence;
  record.count = n;
  for (int32_t k = 0; k < n; ++k) {
    record.x[k] = points[k].x;
    record.y[k] = points[k].y;
    // A point that is not finite touches nothing.
    if (!Finite(points[k])) continue;
    m_cells[CellKey(CellOf(points[k].x), CellOf(points[k].y))].push_back(
        Entry{object, sequence, points[k].x, points[k].y});
  }
}

void qePairPointIndex::Erase(qeCadPcb* object) {
  const auto found = m_records.find(object);
  if (found == m_records.end()) return;
  const Record& record = found->second;
  for (int32_t k = 0; k < record.count; ++k) {
    if (!std::isfinite(record.x[k]) || !std::isfinite(record.y[k])) continue;
    const auto cell = m_cells.find(CellKey(CellOf(record.x[k]), CellOf(record.y[k])));
    if (cell == m_cells.end()) continue;
    std::vector<Entry>& entries = cell->second;
    for (size_t e = 0; e < entries.size();) {
      if (entries[e].object == object) {
        entries[e] = entries.back();
        entries.pop_back();
      } else {
        ++e;
      }
    }
    if (entries.empty()) m_cells.erase(cell);
  }
  m_records.erase(found);
}

void qePairPointIndex::Added(qeCadPcb* object) {
  if (!IsRouting(object)) return;
  Erase(object);
  Insert(object, m_next++);
}

void qePairPointIndex::Moved(qeCadPcb* object) {
  if (!IsRouting(object)) return;
  const auto found = m_records.find(object);
  if (found == m_records.end()) {
    Insert(object, m_next++);
    return;
  }
  const uint64_t sequence = found->second.sequence;
  Erase(object);
  Insert(object, sequence);
}

void qePairPointIndex::Removed(qeCadPcb* object) { Erase(object); }

void qePairPointIndex::Collect(const qePoint& point, std::vector<qeCadPcb*>& out) const {
  if (!Finite(point)) return;
  // Only the cells the touch square reaches (widened to twice the distance
  // against rounding at a cell edge): one cell mostly, at most two a side.
  const int64_t x0 = CellOf(point.x - 2 * TOUCH);
  const int64_t x1 = CellOf(point.x + 2 * TOUCH);
  const int64_t y0 = CellOf(point.y - 2 * TOUCH);
  const int64_t y1 = CellOf(point.y + 2 * TOUCH);
  std::vector<std::pair<uint64_t, qeCadPcb*>> hits;
  for (int64_t cx = x0; cx <= x1; ++cx) {
    for (int64_t cy = y0; cy <= y1; ++cy) {
      const auto cell = m_cells.find(CellKey(cx, cy));
      if (cell == m_cells.end()) continue;
      for (const Entry& entry : cell->second)
        if (std::fabs(entry.x - point.x) < TOUCH && std::fabs(entry.y - point.y) < TOUCH)
          hits.emplace_back(entry.sequence, entry.object);
    }
  }
  // Cells that share a key and segments with both ends near the point give
  // an object more than once.
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  uint64_t last = 0;
  bool any = false;
  for (const auto& [sequence, object] : hits) {
    if (any && sequence == last) continue;
    any = true;
    last = sequence;
    out.push_back(object);
  }
}

void qeCollectRoutingAtPointByScan(const qeLibBoard& board, const qePoint& point, std::vector<qeCadPcb*>& out) {
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    const uint32_t code = child->GetTypeCode();
    if (code == QE_TYPE_INSTVIA) {
      if (qePairPointIndex::Touches(static_cast<qeInstVia*>(child)->GetOrigin(), point)) out.push_back(child);
    } else if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGWIRE || code == QE_TYPE_NETSEGARC) {
      const auto* seg = static_cast<const qeNetSeg*>(child);
      if (qePairPointIndex::Touches(seg->start, point) || qePairPointIndex::Touches(seg->end, point))
        out.push_back(child);
    }
  }
}

}  // namespace qeLibrary
