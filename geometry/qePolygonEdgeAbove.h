// The search behind qePolygon::FindEdgeAbove, fed edge by edge so that the
// keyhole join can run it over its working copy of an outline.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "geometry/qePoint.h"

namespace qeLibrary {

class qeEdgeAboveSearch {
 public:
  explicit qeEdgeAboveSearch(const qePoint& point) : m_point(point) {}

  // The next edge of the chain, from vertex c - 1 (a) to vertex c (b).
  void Edge(const qePoint& a, const qePoint& b) {
    ++m_nEdge;
    const double x = m_point.x;
    if (std::fabs(a.x - b.x) < QE_TOLERANCE) return;  // vertical
    if (qeIsLess(x, std::min(a.x, b.x)) || qeIsGreater(x, std::max(a.x, b.x))) return;
    const double h = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
    if (std::fabs(h - m_point.y) < QE_TOLERANCE || h < m_point.y || !qeIsLess(h, m_best)) return;
    m_best = h;
    // Splicing in front of the edge's start or behind its end keeps a hit on
    // a vertex from cutting the edge into a piece of length zero.
    if (std::fabs(x - a.x) < QE_TOLERANCE) {
      m_nResult = m_nEdge - 1;
      m_bOnVertex = true;
    } else if (std::fabs(x - b.x) < QE_TOLERANCE) {
      m_nResult = m_nEdge + 1;
      m_bOnVertex = true;
    } else {
      m_nResult = m_nEdge;
      m_bOnVertex = false;
    }
  }

  // The insertion index (0 when no edge lies above); hit is the point raised
  // to the nearest edge above (y = DBL_MAX when there is none).
  int32_t Result(qePoint& hit, bool& onVertex) const {
    hit = m_point;
    hit.y = m_best;
    onVertex = m_bOnVertex;
    return m_nResult;
  }

 private:
  qePoint m_point;
  double m_best = DBL_MAX;
  int32_t m_nEdge = 0;
  int32_t m_nResult = 0;
  bool m_bOnVertex = false;
};

}  // namespace qeLibrary
