/*
 * Clips a closed outline vertex by vertex through four edge stages that call one another. Clip
 * feeds the right edge, IPush decides what a stage hands to the next, and after the top edge IEmit
 * writes to the caller's vector. Stages keep their state between vertices, so the outline is
 * complete only after Clip has replayed their first vertices.
 */
#include "geometry/qeRectClipper.h"

#include <vector>

namespace qeLibrary {

qeRectClipper::qeRectClipper(double left, double bottom, double height, double width) {
  m_stages[kRight].edge = left + width;
  m_stages[kBottom].edge = bottom;
  m_stages[kLeft].edge = left;
  m_stages[kTop].edge = bottom + height;
}

bool qeRectClipper::IInside(int stage, const qePoint& p) const {
  const double e = m_stages[stage].edge;
  switch (stage) {
    case kRight: return p.x < e;
    case kBottom: return p.y >= e;
    case kLeft: return p.x >= e;
    default: return p.y < e;
  }
}

qePoint qeRectClipper::ICrossing(int stage, const qePoint& from, const qePoint& to) const {
  const double e = m_stages[stage].edge;
  const double dx = to.x - from.x, dy = to.y - from.y;
  // The divisor is nonzero because IPush asks for a crossing only between an inside and an outside
  // vertex. From (6, 0) to (14, 8) with the edge at 10, y is 0 + 4 * 8 / 8 = 4.
  if (stage == kRight || stage == kLeft) return qePoint(e, from.y + (e - from.x) * dy / dx, 0, 0);
  return qePoint(from.x + (e - from.y) * dx / dy, e, 0, 0);
}

void qeRectClipper::IPush(int stage, const qePoint& p) {
  if (stage == kStageCount) {
    IEmit(p);
    return;
  }
  Stage& s = m_stages[stage];
  const bool inside = IInside(stage, p);
  // A stage's first vertex is only remembered, since the edge leading to it is known last. A
  // triangle A, B, C wholly inside therefore comes out as B, C, A.
  if (s.first) {
    s.first = false;
    s.firstVertex = p;
  } else if (inside) {
    // Entering passes the crossing before the vertex, which keeps the outline's order; leaving
    // passes the crossing alone.
    if (!s.previousInside) IPush(stage + 1, ICrossing(stage, s.previous, p));
    IPush(stage + 1, p);
  } else if (s.previousInside) {
    IPush(stage + 1, ICrossing(stage, s.previous, p));
  }
  s.previous = p;
  s.previousInside = inside;
}

void qeRectClipper::IEmit(const qePoint& p) {
  // The vector is never shortened, so slots past the returned count keep older points.
  if (m_nOutput < m_pOutput->GetCount()) {
    qePoint& slot = m_pOutput->GetAt(m_nOutput);
    slot.x = p.x;
    slot.y = p.y;
  } else {
    m_pOutput->Add(p);
  }
  ++m_nOutput;
}

int32_t qeRectClipper::Clip(const qeContainerVector<qePoint>& input, int32_t count,
                            qeContainerVector<qePoint>& output) {
  m_nOutput = 0;
  m_pOutput = &output;
  if (count > input.GetCount()) count = input.GetCount();
  if (&input == &output && count > 0) {
    // The result may outgrow the input read so far: clip from a copy so that
    // no vertex is overwritten before it is read.
    static thread_local std::vector<qePoint> copy;
    copy.assign(count, qePoint());
    for (int32_t i = 0; i < count; ++i) copy[i] = input.GetAt(i);
    for (const qePoint& p : copy) IPush(kRight, p);
  } else {
    for (int32_t i = 0; i < count; ++i) IPush(kRight, input.GetAt(i));
  }
  // Close the outline stage by stage with each stage's own first vertex.
  for (int stage = kRight; stage < kStageCount; ++stage) {
    // Closing a stage can still send vertices to later ones, so the order matters. A stage that
    // received nothing has no vertex to replay.
    if (!m_stages[stage].first) IPush(stage, qePoint(m_stages[stage].firstVertex));
  }
  return m_nOutput;
}

}  // namespace qeLibrary
