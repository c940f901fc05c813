/*
 * Turns a primitive node such as a circle, oblong or rectangle into a qeGfxShape: an outline
 * polygon with voids, size, fill and pen width. qeZukenReadShape picks a reader by the node's
 * name; the reader takes its numbers from the subtree, moves the centre under an active placement
 * if it is given one, and lays out the points around it. Lines and surfaces hand the placement on
 * to their vertex lists instead. Arcs are written as start, centre with signed radius, end.
 * Polygons are built in a unique_ptr and released to the shape.
 */
#include "formats/zuken/qeZukenShapes.h"

#include <cmath>
#include <memory>
#include <vector>

#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenNode.h"
#include "formats/zuken/qeZukenNumber.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

// Searches the node itself and its whole subtree and takes the first match; a missing keyword
// reads 0. The number is used as parsed, without the length handling of KeywordLength.
double Keyword(qeZukenNode* node, const char* keyword) {
  const qeZukenNode* found = node->Find(keyword);
  return found != nullptr ? qeZukenToDouble(found->GetValueView(0)) : 0.0;
}

double KeywordLength(qeZukenNode* node, const char* keyword) {
  const qeZukenNode* found = node->Find(keyword);
  return found != nullptr ? qeZukenToLength(found->GetValueView(0)) : 0.0;
}

bool Active(const stZukenPlacement* placement) { return placement != nullptr && !placement->inactive; }

// The centre "pt" (the first in the subtree) when it has two values.
bool CentrePoint(qeZukenNode* node, qePoint& centre) {
  const qeZukenNode* pt = node->Find("pt");
  // On failure the caller's centre stays as it was; some callers give up then, others fall back to
  // the origin.
  if (pt == nullptr || pt->GetChildCount() < 2) return false;
  centre = qePoint(qeZukenToLength(pt->GetValueView(0)), qeZukenToLength(pt->GetValueView(1)));
  return true;
}

void SetOutlineSized(qeGfxShape& shape, std::unique_ptr<qePolygon> outline) {
  // The bounds must be refreshed and read before release(), since outline is null afterwards.
  outline->UpdateBounds();
  const qeRect bounds = outline->GetBounds();
  shape.SetOutline(outline.release());
  shape.size = qeSize(bounds.GetWidth(), bounds.GetHeight());
}

// Keeps the low 8 bits and replaces the rest: 0x0234 with kind 0x0500 becomes 0x0534.
void SetKindBits(qeGfxShape& shape, int32_t kind) { shape.kind = (shape.kind & 0xFF) | kind; }

// Points turned about c; the closing point repeats the turned first one.
std::unique_ptr<qePolygon> TurnedClosed(std::vector<qePoint> points, const qePoint& c, double angle) {
  auto polygon = std::make_unique<qePolygon>();
  // The loop turns the points in place through a reference, so points.front() is already turned
  // when it closes the outline. Where the list ends with an arc centre, that closing point also
  // serves as the arc's end.
  for (qePoint& p : points) {
    qeRotatePointAboutXY(p, angle, c.x, c.y);
    polygon->AddPoint(p, true);
  }
  if (!points.empty()) polygon->AddPoint(points.front(), true);
  return polygon;
}

bool ReadCircle(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  if (node->GetChildCount() < 2) return false;
  qePoint c;
  if (!CentrePoint(node, c)) return false;
  // The radius is the first value and the point comes after it, as in (circle 2 (pt 10 5)). That
  // gives start (8, 5), centre (10, 5) with radius 2 and end (8, 5), with a size of 4 by 4.
  const double r = qeZukenToLength(node->GetValueView(0));
  if (Active(placement)) qeZukenPlace(placement, c);
  auto outline = std::make_unique<qePolygon>();
  outline->AddPoint(qePoint(c.x - r, c.y), true);
  outline->AddPoint(qePoint(c.x, c.y, 0, r), true);
  outline->AddPoint(qePoint(c.x - r, c.y), true);
  shape.SetOutline(outline.release());
  shape.size = qeSize(2 * r, 2 * r);
  shape.position = qePoint(0, 0);
  shape.filled = 1;
  SetKindBits(shape, QE_SHAPE_CIRCLE);
  shape.width = 0;
  return true;
}

bool ReadDonut(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  const double out = KeywordLength(node, "out");
  const double in = KeywordLength(node, "in");
  qePoint c;
  if (!CentrePoint(node, c)) c = qePoint(0, 0);
  // Moving the centre is enough, as a ring turned about its own centre stays the same.
  if (Active(placement)) qeZukenPlace(placement, c);
  qeZukenDonutShape(shape, c, in, out);
  return true;
}

bool ReadOblong(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement, std::string* error) {
  if (node->GetChildCount() < 3) return false;
  std::vector<qeZukenNode*> points;
  node->CollectAll("pt", points);
  // Exactly two points with two values each are accepted, counted over the whole subtree; anything
  // else leaves the shape untouched.
  if (points.size() != 2 || points[0]->GetChildCount() != 2 || points[1]->GetChildCount() != 2) return false;
  const qePoint p1(qeZukenToLength(points[0]->GetValueView(0)), qeZukenToLength(points[0]->GetValueView(1)));
  const qePoint p2(qeZukenToLength(points[1]->GetValueView(0)), qeZukenToLength(points[1]->GetValueView(1)));
  qePoint m((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
  const double w = KeywordLength(node, "width");
  // The points are the centres of the round ends, each of which adds half the width. Points (0, 0)
  // and (6, 0) with width 2 give length 8 about (3, 0), and qeZukenOblongShape puts the cap
  // centres back at x 0 and 6.
  const double length = w + qeZukenDistance(p1, p2);
  // The angle is taken before m is placed, because p1 and p2 stay in the file's coordinates and m
  // must match them.
  const double angle = qeZukenOblongAngle(m, p2, p1, error);
  if (Active(placement)) qeZukenPlace(placement, m);
  qeZukenOblongShape(shape, m, length, angle, w);
  return true;
}

bool ReadOval(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  qePoint c;
  if (!CentrePoint(node, c)) return false;
  if (Active(placement)) qeZukenPlace(placement, c);
  // The height serves as the length, along x before turning, and the width as the diameter of the
  // round ends: height 8 and width 2 put the cap centres 3 to each side.
  qeZukenOblongShape(shape, c, KeywordLength(node, "height"), Keyword(node, "ovalAngle"), KeywordLength(node, "width"));
  return true;
}

bool ReadLine(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  qeZukenLine line("SOLID");
  line.Read(node, placement);
  if (!line.vertices) return false;
  qeZukenLineToShape(*line.vertices, shape);
  // A conversion that yields no outline counts as failure, and the test must precede the use of
  // the bounds.
  if (shape.GetOutline() == nullptr) return false;
  shape.GetOutline()->UpdateBounds();
  const qeRect bounds = shape.GetOutline()->GetBounds();
  shape.size = qeSize(bounds.GetWidth(), bounds.GetHeight());
  shape.position = qePoint(0, 0);
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.filled = 0;
  return true;
}

bool ReadSurface(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  const double fillWidth = KeywordLength(node, "fillWidth");
  qeZukenSurface surface;
  surface.Read(node, placement);
  if (!qeZukenSurfaceToShape(&surface, &shape)) return false;
  // A fillWidth that is 0 or absent makes the surface unfilled.
  shape.filled = fillWidth != 0 ? 1 : 0;
  if (shape.GetOutline() == nullptr) return false;
  shape.GetOutline()->UpdateBounds();
  const qeRect bounds = shape.GetOutline()->GetBounds();
  shape.size = qeSize(bounds.GetWidth(), bounds.GetHeight());
  shape.position = qePoint(0, 0);
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.width = 0;
  return true;
}

bool ReadRectangle(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement) {
  qePoint c;
  if (!CentrePoint(node, c)) c = qePoint(0, 0);
  if (Active(placement)) qeZukenPlace(placement, c);
  const double w = KeywordLength(node, "width");
  const double h = KeywordLength(node, "height");
  const double angle = Keyword(node, "rAngle");
  const double ow = KeywordLength(node, "outlineWidth");
  const double fw = KeywordLength(node, "fillWidth");
  // The outline is the path of the pen's middle, so it runs half a pen width inside the nominal
  // edge. Width 10, height 6 and outlineWidth 2 give f 1, bx 4 and by 2; the drawn pen then
  // reaches 5 and 3 from the centre.
  const double f = ow / 2;
  const double bx = w / 2 - f;
  const double by = h / 2 - f;
  const qePoint tl(c.x - bx, c.y + by), tr(c.x + bx, c.y + by), br(c.x + bx, c.y - by), bl(c.x - bx, c.y - by);
  std::vector<qePoint> points;
  if (ow == 0) {
    points = {tl, tr, br, bl};
  } else {
    // The pen of width ow runs f inside the edge; its corners are arcs.
    points = {qePoint(tl.x, tl.y - f), qePoint(tl.x + f, tl.y - f, 0, -f), qePoint(tl.x + f, tl.y),
              qePoint(tr.x - f, tr.y), qePoint(tr.x - f, tr.y - f, 0, -f), qePoint(tr.x, tr.y - f),
              qePoint(br.x, br.y + f), qePoint(br.x - f, br.y + f, 0, -f), qePoint(br.x - f, br.y),
              qePoint(bl.x + f, bl.y), qePoint(bl.x + f, bl.y + f, 0, -f), qePoint(bl.x, bl.y + f)};
  }
  SetOutlineSized(shape, TurnedClosed(points, c, angle));
  shape.filled = fw != 0 ? 1 : 0;
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.width = ow;
  return true;
}

bool ReadSquareHole(qeZukenNode* node, qeGfxShape& shape) {
  qePoint c;
  if (!CentrePoint(node, c)) c = qePoint(0, 0);
  const double height = KeywordLength(node, "height");
  const double hw = KeywordLength(node, "width") / 2;
  const double hh = height / 2;
  const double angle = Keyword(node, "holeAngle");
  const double r = Keyword(node, "r");
  std::vector<qePoint> points;
  // From this radius on, the side arcs would bulge by no more than about 1/200 of the height, and
  // straight sides stand in for them: height 4 and r 100 would bulge by 0.02. The test comes first
  // because such radii also exceed hh.
  if (r >= 25 * height) {
    points = {qePoint(c.x - hw, c.y + hh), qePoint(c.x + hw, c.y + hh), qePoint(c.x + hw, c.y - hh),
              qePoint(c.x - hw, c.y - hh)};
  } else if (r > hh) {
    // Both short sides are arcs of radius r.
    const double e = std::sqrt(r * r - hh * hh);
    // e is the distance from an arc's centre to its chord, so the arc rises r - e beyond the chord
    // and its top lies on the nominal side. With width 20, height 6 and r 5, e is 4, the corners
    // lie 9 from the centre in x and the arc tops 10.
    const double xl = c.x - hw + r - e;
    const double xr = c.x + hw - r + e;
    points = {qePoint(xl, c.y + hh), qePoint(xr, c.y + hh), qePoint(c.x + hw - r, c.y, 0, -r),
              qePoint(xr, c.y - hh), qePoint(xl, c.y - hh), qePoint(c.x - hw + r, c.y, 0, -r)};
  } else {
    // Here r is at most half the height and rounds the four corners as clockwise quarter arcs. The
    // list ends with the centre of the top left arc; TurnedClosed supplies its end by repeating
    // the first point.
    points = {qePoint(c.x - hw + r, c.y + hh),      qePoint(c.x + hw - r, c.y + hh),
              qePoint(c.x + hw - r, c.y + hh - r, 0, -r), qePoint(c.x + hw, c.y + hh - r),
              qePoint(c.x + hw, c.y - hh + r),      qePoint(c.x + hw - r, c.y - hh + r, 0, -r),
              qePoint(c.x + hw - r, c.y - hh),      qePoint(c.x - hw + r, c.y - hh),
              qePoint(c.x - hw + r, c.y - hh + r, 0, -r), qePoint(c.x - hw, c.y - hh + r),
              qePoint(c.x - hw, c.y + hh - r),      qePoint(c.x - hw + r, c.y + hh - r, 0, -r)};
  }
  SetOutlineSized(shape, TurnedClosed(points, c, angle));
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.filled = 0;
  shape.width = 0;
  return true;
}

// Takes half the side length and repeats the first corner to close the outline.
std::unique_ptr<qePolygon> Square(const qePoint& c, double half) {
  auto polygon = std::make_unique<qePolygon>();
  polygon->AddPoint(qePoint(c.x - half, c.y + half), true);
  polygon->AddPoint(qePoint(c.x + half, c.y + half), true);
  polygon->AddPoint(qePoint(c.x + half, c.y - half), true);
  polygon->AddPoint(qePoint(c.x - half, c.y - half), true);
  polygon->AddPoint(qePoint(c.x - half, c.y + half), true);
  return polygon;
}

}  // namespace

// Both rings are full circles that start and end at the same point, right of the centre. The inner
// one becomes a void: radii 2 and 5 leave a ring 3 wide and a size of 10 by 10.
void qeZukenDonutShape(qeGfxShape& shape, const qePoint& c, double inner, double outer) {
  auto outline = std::make_unique<qePolygon>();
  outline->AddPoint(qePoint(c.x + outer, c.y), true);
  outline->AddPoint(qePoint(c.x, c.y, 0, outer), true);
  outline->AddPoint(qePoint(c.x + outer, c.y), true);
  shape.SetOutline(outline.release());
  auto hole = std::make_unique<qePolygon>();
  hole->AddPoint(qePoint(c.x + inner, c.y), true);
  hole->AddPoint(qePoint(c.x, c.y, 0, inner), true);
  hole->AddPoint(qePoint(c.x + inner, c.y), true);
  shape.AddVoid(hole.release());
  shape.size = qeSize(2 * outer, 2 * outer);
  shape.position = qePoint(0, 0);
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.filled = 1;
  shape.width = 0;
}

void qeZukenOblongShape(qeGfxShape& shape, const qePoint& c, double length, double angle, double width) {
  const double h = width / 2;
  // s is the distance from the centre to each cap's centre, and the caps reach h beyond it. When
  // length equals width, s is 0 and the outline is a circle.
  const double s = length / 2 - h;
  std::vector<qePoint> points = {qePoint(c.x - s, c.y + h), qePoint(c.x + s, c.y + h), qePoint(c.x + s, c.y, 0, -h),
                                 qePoint(c.x + s, c.y - h), qePoint(c.x - s, c.y - h), qePoint(c.x - s, c.y, 0, -h)};
  SetOutlineSized(shape, TurnedClosed(points, c, angle));
  shape.position = qePoint(0, 0);
  SetKindBits(shape, QE_SHAPE_OBLONG);
  shape.filled = 1;
  shape.width = 0;
}

// Measures from m to the end with the larger x, whichever point was written first. The second
// point is passed before the first, and m must be in the same coordinates as both. A right end
// lower than the left one gives 360 minus its corner angle to the horizontal.
double qeZukenOblongAngle(const qePoint& m, const qePoint& p2, const qePoint& p1, std::string* error) {
  // The angle of the end on the right of the centre.
  const auto rightEnd = [&m](const qePoint& right, const qePoint& left) {
    if (right.y > left.y) return qeZukenCornerAngle(right, m, qePoint(right.x, m.y));
    if (right.y < left.y) return 360.0 - qeZukenCornerAngle(qePoint(right.x, m.y), m, right);
    return 0.0;
  };
  if (p1.x > p2.x) return rightEnd(p1, p2);
  if (p1.x < p2.x && p1.y != p2.y) {
    // Written left to right and slanted: the right end is the second point.
    return rightEnd(p2, p1);
  }
  // Slanted oblongs have returned by now, so a difference in y means a vertical one, whose angle
  // depends on the writing order: (3, 8) then (3, 2) gives 90, the reverse 270.
  if (p1.y > p2.y) return 90.0;
  if (p1.y < p2.y) return 270.0;
  if (error != nullptr) *error = QE_ZUKEN_OBLONG_ANGLE_ERROR;
  return 0.0;
}

void qeZukenThermalShape(qeZukenNode* node, qeGfxShape& shape, bool square) {
  qePoint c;
  if (!CentrePoint(node, c)) c = qePoint(0, 0);
  const double out = KeywordLength(node, "out");
  const double in = KeywordLength(node, "in");
  const double bw = Keyword(node, "bridgeWidth");
  const double ba = Keyword(node, "bridgeAngle");
  const qeZukenNode* count = node->Find("nBridge");
  // Without an nBridge keyword the count is 0 and no bridge is cut.
  const int32_t n = count != nullptr ? qeZukenToInt(count->GetValueView(0)) : 0;
  if (square) {
    // out and in are half side lengths here but radii in the round form, so 2 * out is the size
    // for both.
    shape.SetOutline(Square(c, out).release());
    shape.AddVoid(Square(c, in).release());
  } else {
    qeZukenDonutShape(shape, c, in, out);
  }
  if (n > QE_ZUKEN_MAX_BRIDGES) {
    // More bridges than degrees cannot be a real thermal (and would cut
    // millions of voids): the ring stays whole.
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERZKN_TOOMANYBRIDGES_D", static_cast<int>(n));
  } else if (n > 0) {
    // The step is in whole degrees: 4 bridges with bridgeAngle 45 give a step of 90 and bars at
    // 45, 135, 225 and 315.
    const int32_t step = 360 / n;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t angle = qeZukenAngleToInt(static_cast<double>(i) * step + ba) % 360;
      // Each bar is a void of width bw running from the centre outwards. Its reach of 1.5 * out
      // takes it past the corners of a square outline, which lie about 1.414 * out away.
      std::vector<qePoint> corners = {qePoint(c.x, c.y + bw / 2), qePoint(c.x + 1.5 * out, c.y + bw / 2),
                                      qePoint(c.x + 1.5 * out, c.y - bw / 2), qePoint(c.x, c.y - bw / 2)};
      shape.AddVoid(TurnedClosed(corners, c, angle).release());
    }
  }
  shape.size = qeSize(2 * out, 2 * out);
  shape.position = qePoint(0, 0);
  SetKindBits(shape, QE_SHAPE_FREE);
  shape.filled = 1;
  shape.width = 0;
}

// False does not promise an untouched shape: a surface, for one, sets its fill before its outline
// is tested. Of the readers, only the oblong's takes error, and thermals and square holes keep the
// coordinates of the file.
bool qeZukenReadShape(qeZukenNode* node, qeGfxShape& shape, const stZukenPlacement* placement, std::string* error) {
  if (node == nullptr || node->GetChildCount() == 0) return false;
  const std::string_view name = node->GetName();
  if (name == "circle") return ReadCircle(node, shape, placement);
  if (name == "donut") return ReadDonut(node, shape, placement);
  if (name == "oblong") return ReadOblong(node, shape, placement, error);
  if (name == "oval") return ReadOval(node, shape, placement);
  if (name == "line") return ReadLine(node, shape, placement);
  if (name == "surface") return ReadSurface(node, shape, placement);
  if (name == "rectangle") return ReadRectangle(node, shape, placement);
  if (name == "roundThermal" || name == "squareThermal") {
    qeZukenThermalShape(node, shape, name == "squareThermal");
    return true;
  }
  if (name == "squareHole") return ReadSquareHole(node, shape);
  return true;  // "meshplane" and unknown primitives leave the shape alone
}

}  // namespace qeLibrary
