/*
 * Joins loose polygon pieces into chains by copying their vertices. Polygonize takes the first
 * piece off the list and hands it to Chain, which asks FindNext for a continuing piece until none
 * qualifies. FindNext removes what it returns from the list, so a piece goes into one chain only
 * and the loops end. Chain appends at the end only; to grow at its start, the chain is reversed
 * first.
 */
#include "model/qePolygonizer.h"

#include <cmath>
#include <limits>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeLine.h"
#include "geometry/qeMath.h"

namespace qeLibrary {

namespace {

// The two end segments of a polygon: its start (first to second vertex) and
// its end (last to second-to-last vertex). A one-vertex polygon has
// degenerate segments.
struct Ends {
  qeLine start;
  qeLine end;
  double startSlope = 0;
  double endSlope = 0;
};

// Both segments begin at the open end and point into the polygon, so `.start` is the point to join
// in either case. The polygon needs at least one vertex, which FindNext checks before calling.
Ends IEnds(const qePolygon& poly) {
  Ends e;
  const int32_t n = poly.GetCount();
  const qePoint& first = poly.GetAt(0);
  const qePoint& second = poly.GetAt(n > 1 ? 1 : 0);
  const qePoint& last = poly.GetAt(n - 1);
  const qePoint& secondLast = poly.GetAt(n > 1 ? n - 2 : n - 1);
  e.start = qeLine(first, second);
  e.end = qeLine(last, secondLast);
  e.startSlope = e.start.GetSlope();
  e.endSlope = e.end.GetSlope();
  return e;
}

// Slopes are dy/dx with +infinity for vertical segments; two verticals are
// parallel even though infinity minus infinity is no number.
bool ISameSlope(double a, double b) {
  if (std::isinf(a) || std::isinf(b)) return std::isinf(a) && std::isinf(b);
  return std::fabs(a - b) < QE_TOLERANCE;
}

bool ISharesAxis(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < QE_TOLERANCE || std::fabs(a.y - b.y) < QE_TOLERANCE;
}

void IAppendCopy(qePolygon* chain, const qePolygon& piece) {
  for (auto it = piece.GetPointIterator(); it.GetNode() != nullptr;) chain->AddPoint(it.GetNext(), false);
  chain->UpdateBounds();
}

}  // namespace

qePolygonizer::~qePolygonizer() { m_lstPieces.RemoveAll(); }

qeContainerLinear<qePolygon*>* qePolygonizer::Polygonize(double maxGap,
                                                          qeContainerLinear<qePolygon*>* result) {
  if (result == nullptr) return nullptr;
  while (m_lstPieces.GetCount() > 0) {
    qePolygon* head = m_lstPieces.RemoveHead();
    if (head == nullptr) continue;
    qePolygon* chain = Chain(head, maxGap);
    // A join at coinciding points puts the shared vertex into the chain twice, once from each
    // piece, so the chain is tidied before it is handed out.
    chain->RemoveRedundantPoints();
    chain->UpdateBounds();
    result->AddTail(chain);
  }
  return result;
}

// The first piece must be off the list already: its copy has the same end points, so FindNext
// would find the piece at distance 0 and join it to itself.
qePolygon* qePolygonizer::Chain(const qePolygon* first, double maxGap) {
  qePolygon* chain = new qePolygon();
  if (first != nullptr) IAppendCopy(chain, *first);
  qePolygon* piece = nullptr;
  for (;;) {
    const bool atStart = FindNext(chain, maxGap, piece);
    // The piece has to be tested before the returned side, because FindNext also answers false
    // when it finds nothing.
    if (piece == nullptr) break;
    if (atStart) chain->Reverse();
    IAppendCopy(chain, *piece);
  }
  const int32_t n = chain->GetCount();
  if (n > 3) {
    const qePoint& last = chain->GetAt(n - 1);
    const qePoint& head = chain->GetAt(0);
    const bool onFirstSegment = qeIsPointOnSegment(last, qeLine(head, chain->GetAt(1)));
    const bool same = std::fabs(last.x - head.x) < QE_TOLERANCE && std::fabs(last.y - head.y) < QE_TOLERANCE &&
                      std::fabs(last.r - head.r) < QE_TOLERANCE;
    // With a first segment from (0,0) to (10,0) and a last point at (2,0), the chain has run past
    // its start; adding (0,0) makes first and last vertex coincide. Nothing is added when they
    // already agree in x, y and r.
    if (onFirstSegment && !chain->IsCircle() && !same) {
      chain->AddPoint(head, false);
      chain->UpdateBounds();
    }
  }
  return chain;
}

bool qePolygonizer::FindNext(const qePolygon* chain, double maxGap, qePolygon*& piece) {
  piece = nullptr;
  if (chain == nullptr || chain->GetCount() == 0) return false;
  const Ends c = IEnds(*chain);

  struct Best {
    int32_t index = -1;
    bool reverse = false;
    bool answer = false;
    double distance = std::numeric_limits<double>::max();
  } best;

  int32_t index = 0;
  int32_t hit = -1;
  bool hitReverse = false, hitAnswer = false;
  for (auto* node = m_lstPieces.GetHead(); node != nullptr && hit < 0; node = node->next, ++index) {
    const qePolygon* cand = node->value;
    if (cand == nullptr || cand->GetCount() == 0) continue;
    const Ends p = IEnds(*cand);
    // The four joins in order: chain end to piece start / end, then chain
    // start to piece start / end.
    const struct {
      const qeLine& chainSeg;
      double chainSlope;
      const qeLine& pieceSeg;
      double pieceSlope;
      bool reverse;
      bool answer;
    } joins[4] = {
        {c.end, c.endSlope, p.start, p.startSlope, false, false},
        {c.end, c.endSlope, p.end, p.endSlope, true, false},
        {c.start, c.startSlope, p.start, p.startSlope, false, true},
        {c.start, c.startSlope, p.end, p.endSlope, true, true},
    };
    for (const auto& j : joins) {
      const qePoint& from = j.chainSeg.start;
      const qePoint& to = j.pieceSeg.start;
      const double d = from.GetDistance(to);
      // A direct join ends the search at once, so list order decides between several, and maxGap
      // does not apply. Besides coinciding points it covers overlap: if the chain ends with (0,0)
      // to (10,0) and a piece runs from (8,0) to (20,0), its start lies on that segment with the
      // same slope.
      if (d == 0 || (qeIsPointOnSegment(to, j.chainSeg) && ISameSlope(j.chainSlope, j.pieceSlope))) {
        hit = index;
        hitReverse = j.reverse;
        hitAnswer = j.answer;
        break;
      }
      // A real gap is bridged only along x or y, not diagonally. The nearest such join is
      // remembered and used only if no direct join turns up; at equal distance the earlier one
      // stays.
      if (ISharesAxis(from, to) && d < best.distance) best = {index, j.reverse, j.answer, d};
    }
  }
  if (hit < 0) {
    if (best.index < 0 || !qeIsLess(best.distance, maxGap)) return false;
    hit = best.index;
    hitReverse = best.reverse;
    hitAnswer = best.answer;
  }
  piece = m_lstPieces.RemoveAt(hit);
  if (piece != nullptr && hitReverse) piece->Reverse();
  return piece != nullptr && hitAnswer;
}

}  // namespace qeLibrary
