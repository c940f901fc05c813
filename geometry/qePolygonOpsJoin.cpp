// qePolygonOperator: joining holes into their outline as one keyhole polygon.
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "geometry/qePolygonEdgeAbove.h"
#include "geometry/qePolygonOps.h"

namespace qeLibrary {

namespace {

// Holes waiting to be joined, ordered by their top vertex with x and y
// swapped (y first). Holes whose top vertices coincide share one key and
// are all kept.
using HoleMap = qeContainerMap<qePoint, qeContainerVector<qePolygon*>>;

// The hole as it will be joined: offset (or only flattened for a distance of
// about 0), clockwise, starting at its top vertex. Null when nothing of it
// is left to join.
std::unique_ptr<qePolygon> PrepareHole(qePolygon* hole, int32_t arcMode, double distance,
                                       qeContainerVector<qePoint>& scratch) {
  double x1, y1, x2, y2;
  if (hole->GetLineEnds(x1, y1, x2, y2)) return nullptr;
  auto prepared = std::make_unique<qePolygon>();
  if (std::fabs(distance) < QE_TOLERANCE) {
    int32_t count = 0;
    if (arcMode < 4)
      hole->FlattenArcsByRadius(static_cast<double>(arcMode), &scratch, count);
    else
      hole->FlattenArcs(arcMode, &scratch, count);
    // A count of 0 would append the whole (stale) scratch vector.
    if (count > 0) prepared->AppendPoints(scratch, count);
  } else {
    qePolygonOperator::OffsetPolygon(hole, prepared.get(), arcMode, distance);
  }
  // Fewer than three vertices enclose nothing.
  if (prepared->GetCount() < 3) return nullptr;
  // An open hole is closed so that its walk ends at its top vertex again and
  // the bridge runs back up along itself.
  prepared->Close();
  if (!prepared->TestOrientation()) prepared->Reverse();
  prepared->RotateStart(prepared->GetTopVertex(nullptr));
  return prepared;
}

// Splices a prepared hole into the outline's vertices on a vertical bridge
// from the edge above its top vertex: hit, top, ... the hole ..., top, hit
// go in front of the vertex at the insertion index (clamped to the end).
// False when no edge lies above the hole.
bool JoinHole(std::vector<qePoint>& outline, const qePolygon& hole) {
  const qePoint top = hole.GetAt(0);
  qeEdgeAboveSearch search(top);
  for (size_t c = 1; c < outline.size(); ++c) search.Edge(outline[c - 1], outline[c]);
  qePoint hit;
  bool onVertex;
  const int32_t index = search.Result(hit, onVertex);
  if (hit.y == DBL_MAX) return false;
  std::vector<qePoint> bridged;
  bridged.reserve(hole.GetCount() + 2);
  bridged.push_back(hit);
  for (auto it = hole.GetPointIterator(); it.GetNode() != nullptr; it++) bridged.push_back(it.GetNode()->value);
  bridged.push_back(hit);
  const size_t at = std::min<size_t>(std::max<int32_t>(index, 0), outline.size());
  outline.insert(outline.begin() + at, bridged.begin(), bridged.end());
  return true;
}

}  // namespace

qePolygon* qePolygonOperator::Offset(int32_t arcMode, qePolygon* outline,
                                     const qeContainerVector<qePolygon*>& holes, double distance) {
  m_pPolygon = outline;
  if (outline == nullptr) return nullptr;

  HoleMap waiting;
  qeContainerVector<qePoint> scratch;
  for (int32_t i = 0; i < holes.GetCount(); ++i) {
    qePolygon* hole = holes.GetAt(i);
    if (hole == nullptr) continue;
    std::unique_ptr<qePolygon> prepared = PrepareHole(hole, arcMode, distance, scratch);
    if (!prepared) continue;
    const qePoint& top = prepared->GetAt(0);
    waiting[qePoint(top.y, top.x, top.z, top.r)].Add(prepared.release());
  }

  if (outline->TestOrientation()) outline->Reverse();

  // The outline is worked on as an array: each join searches and splices it
  // once, which a linked list would have to rebuild node by node.
  std::vector<qePoint> working;
  working.reserve(outline->GetCount());
  for (auto it = outline->GetPointIterator(); it.GetNode() != nullptr; it++)
    working.push_back(it.GetNode()->value);

  // From the highest top vertex down (ties: larger x first), so that a lower
  // hole's bridge stops at the first hole above it instead of crossing it.
  bool joined = false;
  for (auto it = waiting.GetLastIterator(); it.GetNode() != nullptr; it--) {
    qeContainerVector<qePolygon*>& group = it.GetNode()->value;
    for (int32_t i = 0; i < group.GetCount(); ++i) {
      std::unique_ptr<qePolygon> hole(group.GetAt(i));
      joined = JoinHole(working, *hole) || joined;
    }
  }
  if (joined) {
    outline->RemoveAll();
    for (const qePoint& p : working) outline->AddPoint(p, false);
    outline->UpdateBounds();
  }

  outline->RemoveRedundantPoints();
  outline->Close();
  return outline;
}

}  // namespace qeLibrary
