// qePolygon: removal of repeated and collinear vertices, simplification.
#include <cmath>

#include "geometry/qePolygon.h"

namespace qeLibrary {

namespace {

using Node = qeNodeLinear<qePoint>;

bool Near(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE; }

// V lies on the line from P to N: both steps vertical, both horizontal, or
// slopes within 0.01 of each other.
bool IsOnLine(const qePoint& p, const qePoint& v, const qePoint& n) {
  if (Near(v.x, p.x) && Near(n.x, v.x)) return true;
  if (Near(v.y, p.y) && Near(n.y, v.y)) return true;
  // An exactly vertical step divides by zero here: (0,0), (0,5), (5,5) compares infinity with 0,
  // so the corner stays. For (0,0), (100,0), (200,0.9) the slopes 0 and 0.009 differ by less than
  // 0.01, so the middle vertex counts as on the line.
  const double before = (v.y - p.y) / (v.x - p.x);
  const double after = (n.y - v.y) / (n.x - v.x);
  return std::fabs(before - after) < 0.01;
}

}  // namespace

// Builds a new list, testing each vertex against the last one kept rather than its source
// neighbour. The first and last vertices always stay, so a closed outline keeps its closing point.
void qePolygon::RemoveRedundantPoints() {
  if (GetCount() < 3) return;
  VertexList list;
  list.Reserve(GetCount());
  const Node* head = m_vertices.GetHead();
  const Node* kept = list.AddTail(head->value);
  for (const Node* n = head->next; n != nullptr && n->next != nullptr; n = n->next) {
    const qePoint& p = kept->value;
    const qePoint& v = n->value;
    const qePoint& next = n->next->value;
    if (v == p) continue;
    // An arc centre and the arc's end points on either side must survive even when the three are
    // in line.
    if (!p.IsArc() && !v.IsArc() && !next.IsArc() && IsOnLine(p, v, next)) continue;
    kept = list.AddTail(v);
  }
  list.AddTail(m_vertices.GetTail()->value);
  IAdopt(std::move(list));
}

// Appends to out without emptying it, and adds nothing for two or fewer vertices. Each vertex is
// tested against its source neighbour, even a dropped one.
void qePolygon::CopyWithoutRedundantPoints(qePolygon* out) const {
  if (out == nullptr || GetCount() <= 2) return;
  const Node* head = m_vertices.GetHead();
  out->AddPoint(head->value, true);
  for (const Node *before = head, *n = head->next; n->next != nullptr; before = n, n = n->next) {
    const qePoint& p = before->value;
    const qePoint& v = n->value;
    const qePoint& next = n->next->value;
    if (p.IsArc() || v.IsArc() || next.IsArc()) {
      out->AddPoint(v, true);
      continue;
    }
    const bool stepXZero = Near(v.x, p.x), nextXZero = Near(next.x, v.x);
    if (stepXZero && nextXZero) continue;
    // With just one step vertical the vertex is a corner, kept without dividing by a near-zero x.
    if (!stepXZero && !nextXZero) {
      const double before = (v.y - p.y) / (v.x - p.x);
      const double after = (next.y - v.y) / (next.x - v.x);
      if (std::fabs(before - after) < QE_TOLERANCE) continue;
    }
    out->AddPoint(qePoint(v.x, v.y, 0, 0), true);
  }
  out->AddPoint(m_vertices.GetTail()->value, true);
}

void qePolygon::RemoveDuplicatePoints() {
  if (GetCount() < 2) return;
  VertexList list;
  list.Reserve(GetCount());
  const Node* kept = list.AddTail(m_vertices.GetHead()->value);
  for (const Node* n = m_vertices.GetHead()->next; n != nullptr; n = n->next) {
    const qePoint& k = kept->value;
    const qePoint& v = n->value;
    // The radius counts too, so an arc centre lying on a corner is not merged into it; z is
    // ignored.
    if (Near(v.x, k.x) && Near(v.y, k.y) && Near(v.r, k.r)) continue;
    kept = list.AddTail(v);
  }
  IAdopt(std::move(list));
}

void qePolygon::Simplify(qePolygon* out, bool keepCircle, double tolerance) const {
  // Emptying out below would destroy the source if both were one polygon.
  if (out == nullptr || out == this) return;
  out->RemoveAll();
  if (keepCircle && IsCircle()) {
    *out = *this;
    return;
  }
  const Node* head = m_vertices.GetHead();
  if (head == nullptr) return;
  out->AddPoint(head->value, false);
  if (head->next == nullptr) return;
  for (const Node* n = head->next; n->next != nullptr; n = n->next) {
    // The last vertex already output, so the tolerance is measured from the simplified outline.
    const qePoint& p = out->m_vertices.GetTail()->value;
    const qePoint& v = n->value;
    const qePoint& next = n->next->value;
    const bool drop = v.IsArc() ? v.IsSpikeBetween(tolerance, p, next) : v.IsStraightBetween(tolerance, p, next);
    if (!drop) out->AddPoint(v, false);
  }
  // A closed source ends on a copy of out's own first vertex.
  if (head->value == m_vertices.GetTail()->value)
    out->AddPoint(out->m_vertices.GetHead()->value, false);
  else
    out->AddPoint(m_vertices.GetTail()->value, false);
}

}  // namespace qeLibrary
