// The writer's pieces: level mapping, outlines into PADS pieces with their
// arcs, two-corner pieces, clean-up and tests, and the grouped decal copper
// and keep-outs whose form depends on the version written.
#include <cmath>
#include <memory>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbTransUtilPAD.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qePcbGfx.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr double kTol = 4e-6;
// The degree factors of the arc conversion (not exactly 180 / pi).
constexpr double kToDegrees = 57.29577319531843;
// Turns a sweep back into radians for ComputeArcCentre. It is not the exact inverse of kToDegrees,
// and changing digits of either factor moves the arc centres that are written.
constexpr double kToRadians = 0.01745328888888889;

// Looks at bits 16 to 23 alone, so 0x40001 passes and 0x50000 does not. Outlines from such a
// source are taken over without clean-up and keep their widths.
bool IsPadsSource(int32_t kind) { return (kind & 0xFF0000) == 0x40000; }

// A tag has no corners. Its level field serves as a bracket: 1 opens a group of pieces and 0
// closes it.
qePadsPiece* MakeTag(int32_t pin, int32_t level) {
  auto* tag = new qePadsPiece();
  tag->strType = "TAG";
  tag->strPin.Format("%d", pin);
  tag->nLevel = level;
  return tag;
}

bool Same(const qePadsCorner* a, const qePadsCorner* b) {
  return std::fabs(a->dX - b->dX) < kTol && std::fabs(a->dY - b->dY) < kTol;
}

// Intersection of the infinite lines through (a, b) and (c, d); none when
// parallel or when they meet at the first point of both.
bool LineIntersect(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, double& x,
                   double& y) {
  const double r1x = bx - ax, r1y = by - ay, r2x = dx - cx, r2y = dy - cy;
  const double den = r1x * r2y - r1y * r2x;
  if (std::fabs(den) < 1e-12) return false;
  // t is the position along the first line and is not limited to 0..1, so the meeting point may
  // lie beyond the given points. The lines (0, 0)-(1, 0) and (3, -1)-(3, 1) give den 2 and t 3,
  // hence (3, 0).
  const double t = ((cx - ax) * r2y - (cy - ay) * r2x) / den;
  x = ax + t * r1x;
  y = ay + t * r1y;
  if (std::fabs(x - ax) < kTol && std::fabs(y - ay) < kTol && std::fabs(x - cx) < kTol && std::fabs(y - cy) < kTol)
    return false;
  return true;
}

// The one point where two segments cross, or none (parallel or apart).
bool SegmentIntersect(const qePadsCorner& a, const qePadsCorner& b, const qePadsCorner& c, const qePadsCorner& d,
                      double& x, double& y) {
  const double r1x = b.dX - a.dX, r1y = b.dY - a.dY, r2x = d.dX - c.dX, r2y = d.dY - c.dY;
  const double den = r1x * r2y - r1y * r2x;
  if (std::fabs(den) < 1e-12) return false;
  const double t = ((c.dX - a.dX) * r2y - (c.dY - a.dY) * r2x) / den;
  const double u = ((c.dX - a.dX) * r1y - (c.dY - a.dY) * r1x) / den;
  constexpr double e = 1e-12;
  // Both positions must lie within their segments, with a little slack for rounding. Segments that
  // merely touch at an end count as crossing, so the caller has to sort those out.
  if (t < -e || t > 1 + e || u < -e || u > 1 + e) return false;
  x = a.dX + t * r1x;
  y = a.dY + t * r1y;
  return true;
}

}  // namespace

// ------------------------------------------------------------ levels

int32_t qePcbTransUtilPAD::MapLevel(uint32_t layer, int32_t mode) const {
  // A zero from the map is read as no entry. Level 0 can therefore come only from the fixed cases
  // below, never from the map.
  auto lookup = [this](uint32_t id) {
    const int32_t level = mapLayerLevel.Lookup(id);
    return level != 0 ? level : kNoLevel;
  };
  // The same layer gets a different number depending on what is written. Layer 4094 is 0 for pads
  // (mode 8), -1 for keep-outs (mode 1) and nMaxLayer for drawings and copper (the default).
  switch (mode) {
    case 8:
      if (layer == 1) return -2;
      if (layer == 4095) return -1;
      if (layer == 4094) return 0;
      return lookup(layer);
    case 1: {
      // This mode ignores the class bits and does not use the map; a number other than the three
      // special ones is returned as it is.
      const uint32_t low = layer & 0xFFF;
      if (low == 1) return 1;
      if (low == 4094) return -1;
      if (low == 4095) return -2;
      return static_cast<int32_t>(low);
    }
    case 7:
      return 0;
    default:
      if (layer == 0) return 0;
      if (layer == 1) return 1;
      if (layer == 4094) return nMaxLayer;
      if (layer == 4095) return -2;
      if (layer == 0x10001000u) return 0;
      return lookup(layer);
  }
}

// ------------------------------------------------------------ outlines

void qePadsPiece::ConvertPolygon(const qePadsPieceRequest& request) {
  // Works in three stages: a cleaned copy of the outline, then keyword and level from the kind of
  // request, then the corners with their arcs. The source outline itself is never altered. Without
  // an outline or a current converter the piece stays as it was.
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (request.pOutline == nullptr || u == nullptr) return;
  const bool pads = IsPadsSource(u->nKind);
  qePolygon work;
  if (!pads) {
    // Outlines of one or two points, which include the short forms of a circle, are copied whole
    // and lose only duplicate points.
    if (request.pOutline->GetCount() > 2)
      request.pOutline->CopyWithoutRedundantPoints(&work);
    else
      work = *request.pOutline;
    work.RemoveDuplicatePoints();
  } else {
    work = *request.pOutline;
  }
  qeTransform identity;
  const qeTransform& t = request.pTransform != nullptr ? *request.pTransform : identity;
  // The line width and the arc radii are multiplied by the x scale alone, whereas the corners pass
  // through the whole transform. The two agree when both axes are scaled alike.
  const double sx = t.GetScaleX();
  dWidth = qeRoundValue(1, sx * request.dWidth);

  const bool circle = work.IsCircle();
  const bool open = work.IsOpen();
  const bool outlineLayer = (static_cast<uint32_t>(request.nLayer) & 0xFFFFF000u) == 0x10001000u;
  // Stays true for pieces whose level comes from the general mapping after the switch. The board
  // outline and keep-out branches set their own level and clear it.
  bool drawing = true;
  switch (request.nKind) {
    case qePadsPieceRequest::kDimension:
      strType = request.strKeyword;
      strDimText = request.strDimText;
      break;
    case qePadsPieceRequest::kCopper:
      if (request.bFilled) {
        strType = circle ? "COPCIR" : (open ? "COPOPN" : "COPCLS");
        // Copper that is not to be closed overrides the choice above, whatever the form of the
        // outline.
        if (!request.bClosedCopper) strType = "COPOPN";
      } else {
        strType = circle ? "CIRCUT" : "COPCUT";
      }
      if (request.nPin != -1) strPin.Format("%d", request.nPin);
      break;
    case qePadsPieceRequest::kPour:
      if (request.bFilled)
        strType = circle ? "CIRCLE" : (open ? "SEG" : "POLY");
      else
        strType = circle ? "CIRCUT" : "CUTOUT";
      break;
    default:
      // The board outline layer is tested before the restriction letters, so an outline on that
      // layer never becomes a keep-out.
      if (outlineLayer) {
        if (request.bFilled)
          strType = circle ? "CIRCLE" : "CLOSED";
        else
          strType = circle ? "BRDCIR" : "BRDCLS";
        nLevel = 0;
        drawing = false;
      } else if (request.strRestrict.IsEmpty()) {
        strType = circle ? "CIRCLE" : (open ? "OPEN" : "CLOSED");
      } else {
        strType = circle ? "KPTCIR" : "KPTCLS";
        strRestrict = request.strRestrict;
        nLevel = u->MapLevel(static_cast<uint32_t>(request.nLayer), 1);
        drawing = false;
      }
      break;
  }
  if (drawing) nLevel = u->MapLevel(static_cast<uint32_t>(request.nLayer), 0);

  // Rounds after the transform, so that scaling does not magnify a rounding error. The corner is
  // returned to let the caller add its arc data.
  auto add = [&](double x, double y) {
    qePoint p(x, y);
    t.TransformPoint(&p);
    auto* corner = new qePadsCorner();
    corner->dX = qeRoundValue(1, p.x);
    corner->dY = qeRoundValue(1, p.y);
    vecCorner.Add(corner);
    return corner;
  };
  if (circle) {
    // The centre is the single point or, in longer forms, the second one. The circle is written as
    // the two ends of its horizontal diameter: centre (10, 5) with radius 3 gives (7, 5) and (13,
    // 5) before the transform.
    const qePoint& c = work.GetCount() == 1 ? work.GetAt(0) : work.GetAt(1);
    add(c.x - c.r, c.y);
    add(c.x + c.r, c.y);
  } else {
    for (auto it = work.GetPointIterator(); it.GetNode() != nullptr; it++) {
      const qePoint& v = it.GetNode()->value;
      qePadsCorner* corner = add(v.x, v.y);
      // A point with a radius is the centre of an arc between its two neighbours, not a point on
      // the outline. The sign of the radius holds the direction and goes into bFlag, so dRadius
      // can be stored as a positive value.
      if (std::fabs(v.r) >= kTol) {
        corner->bArc = 1;
        corner->bFlag = v.r < 0 ? 1 : 0;
        corner->dRadius = std::fabs(qeRoundValue(1, v.r * sx));
      }
    }
    // Has to wait until the list is complete, because an arc is computed from the corners on both
    // sides of it.
    ConvertArcs();
  }
  if (!pads) ClearFilledWidth();
}

// Finds the point about which turning start by sweep gives end, by solving the two linear
// equations of that rotation. With start (3, 1), end (1, 3) and 90 degrees, h is -1, L is -2, A is
// 0 and den is 2, so the centre is (1, 1), apart from the slight inexactness of the factor.
qePoint qePcbTransUtilPAD::ComputeArcCentre(const qePadsCorner& start, const qePadsCorner& end, double sweep) {
  while (sweep > 180) sweep -= 360;
  while (sweep < -180) sweep += 360;
  const double a = sweep * kToRadians;
  const double c = std::cos(a), s = std::sin(a), h = c - 1;
  const double L = c * start.dX - s * start.dY - end.dX;
  const double A = s * start.dX + c * start.dY - end.dY;
  const double den = h * h + s * s;
  // No rotation is left, as with a sweep of 0 or 360, so no centre is defined and the start point
  // is returned.
  if (den == 0) return qePoint(start.dX, start.dY);
  return qePoint((h * L + s * A) / den, (h * A - s * L) / den);
}

void qePadsPiece::ConvertArcs() {
  const int32_t n = vecCorner.GetCount();
  qeContainerVector<qePadsCorner*> kept;
  for (int32_t i = 0; i < n; ++i) {
    qePadsCorner* c = vecCorner.GetAt(i);
    if (c == nullptr) continue;
    // An arc needs a start and an end. At either end of the list, or beside a null corner, it is
    // kept without angles.
    if (!c->bArc || i == 0 || i + 1 >= n || vecCorner.GetAt(i - 1) == nullptr || vecCorner.GetAt(i + 1) == nullptr) {
      kept.Add(c);
      continue;
    }
    const qePadsCorner* prev = vecCorner.GetAt(i - 1);
    const qePadsCorner* next = vecCorner.GetAt(i + 1);
    double begin = std::atan2(prev->dY - c->dY, prev->dX - c->dX) * kToDegrees;
    // The sweep is taken from the raw start angle, before that is raised to 0 or more.
    double sweep = std::atan2(next->dY - c->dY, next->dX - c->dX) * kToDegrees - begin;
    while (begin < 0) begin += 360;
    // bFlag asks for a negative sweep, otherwise it must be positive. With the start at 90 degrees
    // and the end at 0 the difference is -90: a flagged arc keeps it, an unflagged one goes the
    // long way round with 270.
    if (c->bFlag) {
      while (sweep > 0) sweep -= 360;
    } else {
      while (sweep < 0) sweep += 360;
    }
    // An arc this short is dropped, which leaves a straight edge between its neighbours.
    if (std::fabs(sweep) < 0.05) {
      delete c;
      continue;
    }
    c->dStartAngle = begin;
    c->dSweepAngle = sweep;
    // The ends were rounded on their own, so the centre is recomputed from them and the sweep to
    // make the arc meet both.
    const qePoint centre = qePcbTransUtilPAD::ComputeArcCentre(*prev, *next, sweep);
    c->dX = centre.x;
    c->dY = centre.y;
    kept.Add(c);
  }
  vecCorner.RemoveAll();
  for (int32_t i = 0; i < kept.GetCount(); ++i) vecCorner.Add(kept.GetAt(i));
}

void qePadsPiece::ClearFilledWidth() {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  if (u != nullptr && IsPadsSource(u->nKind)) return;
  // The area of these closed filled forms is given by the outline alone. Circles, open pieces and
  // cut-outs keep their width.
  if (strType == "POLY" || strType == "COPCLS") dWidth = 0;
}

// ------------------------------------------------------------ two-corner pieces

void qePadsPiece::SetLine(double scale, double x1, double y1, double x2, double y2, double width, int32_t layer) {
  const qePcbTransUtilPAD* u = qePcbTransUtilPAD::Current();
  strType = "OPEN";
  dWidth = qeRoundValue(1, width * scale);
  nLevel = u != nullptr ? u->MapLevel(static_cast<uint32_t>(layer), 0) : qePcbTransUtilPAD::kNoLevel;
  // The pointer tells which end is being built. The test below compares addresses rather than
  // values, so a vertical line with x1 equal to x2 still gets both of its y values.
  for (const double* p : {&x1, &x2}) {
    auto* corner = new qePadsCorner();
    corner->dX = qeRoundValue(1, p[0] * scale);
    corner->dY = qeRoundValue(1, (p == &x1 ? y1 : y2) * scale);
    vecCorner.Add(corner);
  }
}

void qePadsPiece::SetBasePoint(double scale, const qePoint& point, int32_t unit) {
  // For the listed codes f is the number of such units in one unit of code 1. It keeps the small
  // step below at the same physical length: 0.67 in code 5 and 1005 in code 8.
  double f = 1;
  switch (unit) {
    case 0:
      f = 39.37007874015748;
      break;
    case 2:
      f = 0.039370078740157;
      break;
    case 3:
      f = 0.1;
      break;
    case 4:
      f = 3.937007874015748;
      break;
    case 5:
      f = 1000;
      break;
    case 7:
      f = 100000;
      break;
    case 8:
      f = 1500000;
      break;
    default:
      break;
  }
  // Writes the point as a very short horizontal line, since a piece needs two distinct corners.
  // Type, width and level are not touched here.
  for (double dx : {0.0, 0.00067 * f}) {
    auto* corner = new qePadsCorner();
    corner->dX = qeRoundValue(1, (point.x + dx) * scale);
    corner->dY = qeRoundValue(1, point.y * scale);
    vecCorner.Add(corner);
  }
}

// ------------------------------------------------------------ clean-up and tests

void qePadsPiece::RemoveShortEdges() {
  // The two corners of a circle are the ends of a diameter, not an edge, so removing one would
  // destroy the piece.
  for (const char* kind : {"COPCIR", "CIRCUT", "COPCCO", "KPTCIR", "BRDCIR", "CIRCLE"})
    if (strType == kind) return;
  const int32_t count = vecCorner.GetCount();
  for (int32_t i = 0; i < count; ++i)
    if (vecCorner.GetAt(i) == nullptr) return;  // a piece with holes is not ours to clean
  if (count == 3 && vecCorner.GetAt(1)->bArc) {
    qePadsCorner* first = vecCorner.GetAt(0);
    const qePadsCorner* last = vecCorner.GetAt(2);
    first->dX = last->dX;
    if (last->dX != 0) first->dY = last->dY;
    return;
  }
  // A closed piece repeats its first corner at the end. The neighbour search and the final repair
  // depend on this.
  const bool closed = count > 1 && Same(vecCorner.GetAt(0), vecCorner.GetAt(count - 1));
  // Deleted corners leave a gap (null) so the scan keeps its numbering.
  std::unique_ptr<qePadsCorner*[]> c(new qePadsCorner*[count > 0 ? count : 1]);
  for (int32_t i = 0; i < count; ++i) c[i] = vecCorner.GetAt(i);
  bool deleted = false;
  for (int32_t i = 0; i + 1 < count; ++i) {
    qePadsCorner* a = c[i];
    qePadsCorner* b = c[i + 1];
    if (a == nullptr || b == nullptr || a->bArc || b->bArc) continue;
    // Edges shorter than the line width are removed. With width 0 no edge qualifies, so pieces
    // that ClearFilledWidth has treated stay unchanged.
    if (qePadsCorner::Distance(*a, b->dX, b->dY) >= dWidth) continue;
    // In a closed piece the last corner is a copy of the first, so the search steps over it. With
    // five corners, the one before corner 0 is number 3, and the one after corner 4 is number 1.
    const int32_t pi = i > 0 ? i - 1 : (closed ? count - 2 : count - 1);
    const int32_t ni = i + 2 < count ? i + 2 : (closed ? 1 : 0);
    const qePadsCorner* p = pi >= 0 ? c[pi] : nullptr;
    const qePadsCorner* n = ni < count ? c[ni] : nullptr;
    if (p != nullptr && n != nullptr && !p->bArc && !n->bArc) {
      double x, y;
      // Extends the neighbouring edges until they meet, so that the corner stays sharp. With width
      // 10 and corners (0, 0), (100, 0), (103, 3), (103, 100), the short middle edge is replaced
      // by the single corner (103, 0). If the lines do not meet, or a neighbour is an arc or
      // already gone, b stays in place.
      if (LineIntersect(p->dX, p->dY, a->dX, a->dY, b->dX, b->dY, n->dX, n->dY, x, y)) {
        b->dX = x;
        b->dY = y;
      }
    }
    // The second corner survives, possibly moved, and the next pass measures the following edge
    // from there.
    delete a;
    c[i] = nullptr;
    deleted = true;
  }
  if (!deleted) return;
  vecCorner.RemoveAll();
  for (int32_t i = 0; i < count; ++i)
    if (c[i] != nullptr) vecCorner.Add(c[i]);
  const int32_t left = vecCorner.GetCount();
  // Removing or moving corners can undo the closure. A copy of the first corner is appended rather
  // than the same pointer, so that no corner is held twice.
  if (closed && left > 0 && !Same(vecCorner.GetAt(0), vecCorner.GetAt(left - 1))) {
    auto* copy = new qePadsCorner(*vecCorner.GetAt(0));
    vecCorner.Add(copy);
  }
}

bool qePadsPiece::IsConvex() const {
  const int32_t n = vecCorner.GetCount();
  if (n < 3) return false;
  if (n == 3) return true;
  int sign = 0;
  for (int32_t i = 0; i < n; ++i) {
    const qePadsCorner* p = vecCorner.GetAt((i + n - 1) % n);
    const qePadsCorner* c = vecCorner.GetAt(i);
    const qePadsCorner* q = vecCorner.GetAt((i + 1) % n);
    if (p == nullptr || c == nullptr || q == nullptr) continue;
    // Coincident corners have no turning direction. This also passes over the repeated corner of a
    // closed piece.
    if (Same(p, c) || Same(c, q) || Same(p, q)) continue;
    const double cross = (q->dY - c->dY) * (p->dX - c->dX) - (q->dX - c->dX) * (p->dY - c->dY);
    const int s = cross > 0 && std::fabs(cross) >= kTol ? 1 : -1;
    // The first corner that counts fixes the turning direction, and a later one that turns the
    // other way ends the test. At (1, 0) between (0, 0) and (1, 1) the cross product is -1, so a
    // counter-clockwise square has sign -1.
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  return true;
}

bool qePadsPiece::IsSelfIntersecting() const {
  const int32_t n = vecCorner.GetCount();
  for (int32_t i = 0; i + 1 < n; ++i) {
    const qePadsCorner* a = vecCorner.GetAt(i);
    const qePadsCorner* b = vecCorner.GetAt(i + 1);
    if (a == nullptr || b == nullptr || a->bArc || b->bArc) continue;
    for (int32_t j = 0; j + 1 < n; ++j) {
      // Skips the edge itself and the one before it, which shares corner a.
      if (j == i || j == i - 1) continue;
      const qePadsCorner* c = vecCorner.GetAt(j);
      const qePadsCorner* d = vecCorner.GetAt(j + 1);
      if (c == nullptr || d == nullptr || c->bArc || d->bArc) continue;
      double x, y;
      if (!SegmentIntersect(*a, *b, *c, *d, x, y)) continue;
      const bool atA = std::fabs(x - a->dX) < kTol && std::fabs(y - a->dY) < kTol;
      const bool atB = std::fabs(x - b->dX) < kTol && std::fabs(y - b->dY) < kTol;
      // A meeting at an end of edge i is not counted, which lets adjoining edges and the closing
      // point pass. When the end of one edge lies in the middle of another, it is found on the
      // turn where the touched edge is edge i.
      if (!atA && !atB) return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ decal copper and keep-outs

namespace {

// The version-dependent removal of the place letter; false when nothing
// is to be written.
bool KeepLetters(qeString& letters, int32_t version, const qeString& name) {
  // Empty letters pass, so copper without a restriction is not held back. Up to QE_PADS_V9_4 the
  // letter P is removed in place: "P" alone means that nothing is written, while "PV" goes on as
  // "V" with a message.
  if (letters.IsEmpty() || version > QE_PADS_V9_4) return true;
  const int32_t before = letters.GetLength();
  letters.RemoveAll('P');
  if (letters.IsEmpty()) return false;
  if (letters.GetLength() < before)
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_SKIP_KEEPOUTLINE_S", static_cast<const char*>(name));
  return true;
}

}  // namespace

qePadsPiece* qeNewPadsPiece(const qePolygon* outline, int32_t kind, int32_t layer, int32_t pin, bool filled,
                            bool closedCopper, const qeString& letters, const qeTransform& t, double width) {
  // The caller owns the piece. It is never null: with a null outline it comes back without
  // corners. The request may hold plain pointers because ConvertPolygon uses them before this
  // function returns.
  auto* piece = new qePadsPiece();
  qePadsPieceRequest r;
  r.pOutline = outline;
  r.nKind = kind;
  r.nLayer = layer;
  r.nPin = pin;
  r.strRestrict = letters;
  r.bFilled = filled;
  r.bClosedCopper = closedCopper;
  r.pTransform = &t;
  r.dWidth = width;
  piece->ConvertPolygon(r);
  return piece;
}

void qePcbTransUtilPAD::ConvertDecalCopper(const qeGfxShape* shape, int32_t layer, int32_t pin, bool closedCopper,
                                           const qeString& name, qeString letters, const qeTransform& transform,
                                           double width, qeContainerVector<qePadsPiece*>& pieces) {
  // The letters only decide whether the copper is written at all; the pieces themselves are
  // created with empty letters.
  if (shape == nullptr || !KeepLetters(letters, nVersion, name)) return;
  const qePolygon* outline = shape->GetOutline();
  const auto& voids = shape->GetVoids();
  int32_t holes = 0;
  for (int32_t i = 0; i < voids.GetCount(); ++i) holes += voids.GetAt(i) != nullptr;
  // Later versions write voids as pieces of their own, bracketed by tags. A shape with two voids
  // gives five pieces: opening tag, outline, two cut-outs and closing tag. Without voids there are
  // no tags.
  if (nVersion > QE_PADS_V2005_2) {
    if (outline == nullptr) return;
    if (holes > 0) pieces.Add(MakeTag(pin, 1));
    pieces.Add(qeNewPadsPiece(outline, qePadsPieceRequest::kCopper, layer, pin, true, closedCopper, qeString(),
                              transform, width));
    for (int32_t i = 0; i < voids.GetCount(); ++i)
      if (const qePolygon* hole = voids.GetAt(i))
        pieces.Add(qeNewPadsPiece(hole, qePadsPieceRequest::kCopper, layer, pin, false, closedCopper, qeString(),
                                  transform, width));
    if (holes > 0) pieces.Add(MakeTag(pin, 0));
    return;
  }
  // Earlier versions get a single outline with the voids merged into it. A negative result adds no
  // piece, and a positive one is reported because the form has changed.
  qePolygon merged;
  const int32_t n = shape->GetOutlineWithVoids(&merged);
  if (n < 0) return;
  pieces.Add(qeNewPadsPiece(&merged, qePadsPieceRequest::kCopper, layer, pin, true, closedCopper, qeString(), transform,
                            width));
  if (n > 0) qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_PCBWRITER_MERGE_POSITIVENEGATIVE_S", static_cast<const char*>(name));
}

void qePcbTransUtilPAD::ConvertDecalKeepout(const qeGfxShape* shape, int32_t layer, const qeString& name,
                                            qeString letters, const qeTransform& transform, double width,
                                            qeContainerVector<qePadsPiece*>& pieces) {
  if (shape == nullptr || !KeepLetters(letters, nVersion, name)) return;
  // Child shapes come with a board shape (a graphic object); a bare
  // geometric shape has none.
  const auto* gfx = dynamic_cast<const qePcbGfx*>(shape);
  // Writes the outline of one shape with the letters left by KeepLetters. It serves the parent and
  // its children alike and skips a shape without an outline.
  auto own = [&](const qeGfxShape* s) {
    if (s->GetOutline() != nullptr)
      pieces.Add(qeNewPadsPiece(s->GetOutline(), 0, layer, -1, true, true, letters, transform, width));
  };
  if (gfx == nullptr || gfx->GetChildCount() == 0) {
    own(shape);
    return;
  }
  // Just the later versions bracket parent and children with tags; for the others the pieces
  // follow one another ungrouped.
  const bool tags = nVersion > QE_PADS_V2005_2;
  if (tags) pieces.Add(MakeTag(-1, 1));
  own(shape);
  for (auto it = gfx->GetIterator(); it.GetNode() != nullptr; it++) {
    const qePcbGfx* child = it.GetNode()->value;
    // Children of another type are passed over, and the children of a child are not visited.
    if (child == nullptr || child->GetTypeCode() != 0x01020103) continue;
    if (const auto* s = dynamic_cast<const qeGfxShape*>(child)) own(s);
  }
  if (tags) pieces.Add(MakeTag(-1, 0));
}

}  // namespace qeLibrary
