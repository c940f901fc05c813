/*
 * Reads Zuken vertex, line and surface nodes into vertex lists, turns those lists into polygons
 * and shapes, and supplies the plane geometry both steps need. The line and surface readers walk
 * the children of a vertex node and send each to the arc, tangent corner or plain point reader,
 * which append to m_items in file order. Coordinates are moved to their placement while they are
 * read, so the converters use them as they stand. An arc is held as begin, centre and end, and the
 * centre's r carries the radius with the turn in its sign: negative is clockwise. Angles are in
 * degrees.
 */
#include "formats/zuken/qeZukenGeometry.h"

#include <algorithm>
#include <cmath>

#include "formats/zuken/qeZukenNode.h"
#include "formats/zuken/qeZukenNumber.h"
#include "foundation/qeMsg.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 57.29577951308232;
// Serves both as a distance between coordinates and as the margin in degrees within which an angle
// counts as whole.
constexpr double kSame = 4e-6;

// Compares z and r as well as x and y, so two points at the same place with different radii are
// not the same here.
bool Same(const qePoint& a, const qePoint& b) {
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame && std::fabs(a.z - b.z) < kSame &&
         std::fabs(a.r - b.r) < kSame;
}

double Value(const qeZukenNode* node, int32_t index) { return qeZukenToLength(node->GetValueView(index)); }

bool HasTangentWord(qeZukenNode* child) { return child->Find("ON") != nullptr || child->Find("SIMPLE") != nullptr; }

// The x and y of a node with at least two values, placed.
bool ReadXY(const qeZukenNode* node, const stZukenPlacement* placement, qePoint& out) {
  if (node == nullptr || node->GetChildCount() < 2) return false;
  out = qePoint(Value(node, 0), Value(node, 1));
  qeZukenPlace(placement, out);
  return true;
}

// The first "pt" below the named part of an arc ("begin" or "end").
qeZukenNode* ArcEndPoint(qeZukenNode* arc, const char* part) {
  qeZukenNode* node = arc->Find(part);
  if (node == nullptr) return nullptr;
  return node->Find("pt");
}

}  // namespace

// A null or inactive placement leaves the point as it was read.
void qeZukenPlace(const stZukenPlacement* placement, qePoint& point) {
  if (placement == nullptr || placement->inactive) return;
  qeZukenToLocal(placement->angle, placement->origin, point);
}

// ------------------------------------------------------------ attributes

void qeZukenReadPointAttributes(qeZukenNode* pt, stZukenPoint& record) {
  // Attributes are told from the coordinates by position alone, so the index must advance for each
  // child, whatever its name.
  int32_t index = 0;
  for (qeZukenNode* a = pt->GetFirstChild(); a != nullptr; a = a->GetNextSibling(), ++index) {
    if (index < 2) continue;  // x and y
    const int32_t n = a->GetChildCount();
    if (a->IsNamed("width") && n == 1) {
      record.width = Value(a, 0);
    } else if (a->IsNamed("tarc") && n == 2 && a->GetChild(1)->GetChildCount() >= 1) {
      // The text is the first value, while the radius sits one level deeper, in the first value of
      // the second child.
      if (!record.tarc) record.tarc = std::make_unique<stZukenTarc>();
      record.tarc->text = std::string(a->GetValueView(0));
      record.tarc->radius = Value(a->GetChild(1), 0);
    } else if (a->IsNamed("spline") && n == 1) {
      record.spline = std::make_unique<std::string>(a->GetValueView(0));
    } else if (a->IsNamed("smooth") && n == 1) {
      record.smooth = std::make_unique<std::string>(a->GetValueView(0));
    } else if (a->IsNamed("fillet") && n > 1) {
      // Parts that the file does not give keep the values the record already has.
      if (!record.fillet) record.fillet = std::make_unique<stZukenFillet>();
      for (qeZukenNode* f = a->GetFirstChild(); f != nullptr; f = f->GetNextSibling()) {
        if (f->GetChildCount() < 1) continue;
        if (f->IsNamed("type")) record.fillet->type = std::string(f->GetValueView(0));
        else if (f->IsNamed("dir")) record.fillet->dir = std::string(f->GetValueView(0));
        else if (f->IsNamed("filletWidth")) record.fillet->filletWidth = Value(f, 0);
        else if (f->IsNamed("length")) record.fillet->length = Value(f, 0);
        else if (f->IsNamed("width")) record.fillet->width = Value(f, 0);
      }
    }
  }
}

// ---------------------------------------------------------- vertex lists

void qeZukenVertexList::ReadPoints(qeZukenNode* child, const stZukenPlacement* placement) {
  std::vector<qeZukenNode*> points;
  child->CollectChildren("pt", points);
  for (qeZukenNode* pt : points) {
    if (pt->GetChildCount() < 2) continue;
    auto item = std::make_unique<stZukenVertex>();
    item->begin = std::make_unique<stZukenPoint>();
    ReadXY(pt, placement, item->begin->point);
    // Two values are just x and y; attributes can only begin with the third child.
    if (pt->GetChildCount() >= 3) qeZukenReadPointAttributes(pt, *item->begin);
    m_items.push_back(std::move(item));
  }
}

// An arc that lacks a radius, a centre or an end point is skipped without failing the list, so the
// outline goes on with the next item.
void qeZukenVertexList::ReadArcs(qeZukenNode* child, const stZukenPlacement* placement) {
  std::vector<qeZukenNode*> arcs;
  child->CollectAll("arc", arcs);
  for (qeZukenNode* arc : arcs) {
    const qeZukenNode* rNode = arc->Find("r");
    qeZukenNode* beginPt = ArcEndPoint(arc, "begin");
    const qeZukenNode* center = arc->Find("center");
    qeZukenNode* endPt = ArcEndPoint(arc, "end");
    if (rNode == nullptr || beginPt == nullptr || endPt == nullptr) continue;
    if (beginPt->GetChildCount() < 2 || endPt->GetChildCount() < 2) continue;
    if (center == nullptr || center->GetChildCount() < 2) continue;
    const double r = Value(rNode, 0);
    const qePoint b(Value(beginPt, 0), Value(beginPt, 1));
    const qePoint e(Value(endPt, 0), Value(endPt, 1));
    const double dx = Value(center, 0);
    const double dy = Value(center, 1);
    // The centre lies r away from the start in the direction (dx, dy).
    qePoint c;
    if (dx == 0) {
      // A zero direction points nowhere, so no centre can be placed and the arc is dropped.
      if (dy == 0) continue;
      // Directions along an axis skip the square root and division, so the centre keeps the
      // start's other coordinate exactly.
      c = qePoint(b.x, dy > 0 ? b.y + r : b.y - r);
    } else if (dy == 0) {
      c = qePoint(dx > 0 ? b.x + r : b.x - r, b.y);
    } else {
      // Only the direction of (dx, dy) counts, not its length: from (10, 0) with r 5 and direction
      // (6, 8) the length is 10 and the centre is (13, 4).
      double length = std::sqrt(dx * dx + dy * dy);
      if (!std::isfinite(length)) length = std::hypot(dx, dy);  // a huge direction still points somewhere
      c = qePoint(b.x + r * dx / length, b.y + r * dy / length);
    }
    // Any word other than CW leaves the radius positive, which means counterclockwise.
    c.r = arc->GetValueView(0) == "CW" ? -r : r;
    auto item = std::make_unique<stZukenVertex>();
    // Kind 1 marks an arc; qeZukenVerticesToPolygon adds a centre and an end only for items of
    // this kind.
    item->kind = 1;
    item->begin = std::make_unique<stZukenPoint>();
    item->begin->straight = false;
    item->begin->point = b;
    item->centre = std::make_unique<qePoint>(c);
    item->end = std::make_unique<stZukenPoint>();
    item->end->straight = false;
    item->end->point = e;
    // Placement comes after the centre is worked out, because the direction is given in the file's
    // own axes. A turn and a shift leave the radius unchanged.
    qeZukenPlace(placement, item->begin->point);
    qeZukenPlace(placement, *item->centre);
    qeZukenPlace(placement, item->end->point);
    // Numbers near the limit of a double add up to a centre (or an end once
    // placed) at infinity: such an arc has no shape to draw and is left out.
    const auto finite = [](const qePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.r); };
    if (!finite(*item->centre) || !finite(item->begin->point) || !finite(item->end->point)) {
      // Reports the start as the file gives it, before placement, so that it can be found there.
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_PCBPARSERZKN_BADARC_FF", b.x, b.y);
      continue;
    }
    if (beginPt->GetChildCount() > 2) qeZukenReadPointAttributes(beginPt, *item->begin);
    if (endPt->GetChildCount() > 2) qeZukenReadPointAttributes(endPt, *item->end);
    m_items.push_back(std::move(item));
  }
}

// Replaces a corner by an arc that touches both of its sides. The neighbours must already be
// placed, as qeZukenFindNeighbours returns them, since only the corner itself is placed here.
bool qeZukenVertexList::ReadTangentArc(qeZukenNode* child, const qePoint& previous, const qePoint& next,
                                       const stZukenPlacement* placement, double width) {
  if (child->GetChildCount() < 2) return false;
  // The radius is half the given width unless the child has a tarc, which must then come with an r
  // value.
  double radius = width * 0.5;
  if (child->Find("tarc") != nullptr) {
    const qeZukenNode* r = child->Find("r");
    if (r == nullptr || r->GetChildCount() < 1) return false;
    radius = Value(r, 0);
  }
  qePoint corner(Value(child, 0), Value(child, 1));
  qeZukenPlace(placement, corner);
  qePoint begin, centre, end;
  qeZukenTangentArc(previous, corner, next, radius, begin, centre, end);
  auto item = std::make_unique<stZukenVertex>();
  item->kind = 1;
  item->begin = std::make_unique<stZukenPoint>();
  item->begin->straight = false;
  item->begin->width = 0.0;
  item->begin->point = begin;
  item->centre = std::make_unique<qePoint>(centre);
  item->end = std::make_unique<stZukenPoint>();
  item->end->straight = false;
  item->end->point = end;
  m_items.push_back(std::move(item));
  return true;
}

bool qeZukenVertexList::IReadTangentCorner(const Children& children, size_t index,
                                           const stZukenPlacement* placement, double width) {
  qePoint previous, next;
  if (!qeZukenFindNeighbours(children, index, previous, next, placement)) return false;
  return ReadTangentArc(children[index], previous, next, placement, width);
}

// Fails as a whole when a tangent corner cannot be read, while malformed arcs and points are just
// skipped.
bool qeZukenVertexList::ReadLineVertices(qeZukenNode* vertexNode, const stZukenPlacement* placement) {
  if (vertexNode == nullptr || vertexNode->GetChildCount() == 0) return false;
  Children children;
  for (qeZukenNode* c = vertexNode->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) children.push_back(c);
  for (size_t i = 0; i < children.size(); ++i) {
    qeZukenNode* child = children[i];
    if (HasTangentWord(child)) {
      // With width 0 a corner that has no tarc gets radius 0, and its begin, centre and end all
      // fall on the corner.
      if (!IReadTangentCorner(children, i, placement, 0.0)) return false;
    } else if (child->IsNamed("arc")) {
      ReadArcs(child, placement);
    } else {
      ReadPoints(child, placement);
    }
  }
  return true;
}

// Differs from the line reader in two ways: arcs are tested before tangent words, and an outline
// width above 0 rounds the plain corners too. A width of 0.2 gives them a radius of 0.1.
bool qeZukenVertexList::ReadSurfaceVertices(double outlineWidth, qeZukenNode* vertexNode,
                                            const stZukenPlacement* placement) {
  if (vertexNode == nullptr || vertexNode->GetChildCount() == 0) return false;
  Children children;
  for (qeZukenNode* c = vertexNode->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) children.push_back(c);
  for (size_t i = 0; i < children.size(); ++i) {
    qeZukenNode* child = children[i];
    if (child->IsNamed("arc")) {
      ReadArcs(child, placement);
    } else if (outlineWidth > 0 || HasTangentWord(child)) {
      // A child without two values, or a corner next to one, fails the whole surface here, whereas
      // ReadPoints would skip it.
      if (!IReadTangentCorner(children, i, placement, outlineWidth)) return false;
    } else {
      ReadPoints(child, placement);
    }
  }
  return true;
}

// Treats the children as a closed ring: the first corner's previous point comes from the last
// child, and the last corner's next point from the first.
bool qeZukenFindNeighbours(const std::vector<qeZukenNode*>& children, size_t index, qePoint& previous,
                           qePoint& next, const stZukenPlacement* placement) {
  const size_t n = children.size();
  if (n == 0 || index >= n) return false;
  qeZukenNode* before = children[index == 0 ? n - 1 : index - 1];
  // What meets the corner is the near end of a neighbouring arc: the end of the one before, the
  // begin of the one after. A missing part gives null, which ReadXY turns into a failure.
  if (before->IsNamed("arc")) before = ArcEndPoint(before, "end");
  if (!ReadXY(before, placement, previous)) return false;
  qeZukenNode* after = children[index + 1 == n ? 0 : index + 1];
  if (after->IsNamed("arc")) after = ArcEndPoint(after, "begin");
  return ReadXY(after, placement, next);
}

// ------------------------------------------------------ lines and surfaces

void qeZukenLine::Read(qeZukenNode* node, const stZukenPlacement* placement) {
  if (node == nullptr || !node->IsNamed("line") || node->Find("geometry") != nullptr) return;
  qeZukenNode* vertex = node->FindDescendant("vertex");
  if (vertex == nullptr) return;
  auto list = std::make_unique<qeZukenVertexList>();
  // The list is handed over only when it was read in full, so a failed read leaves vertices as
  // they were.
  if (list->ReadLineVertices(vertex, placement)) vertices = std::move(list);
}

std::unique_ptr<qeZukenVertexList> qeZukenSurface::ReadOpenShape(qeZukenNode* node,
                                                                 const stZukenPlacement* placement) {
  if (node == nullptr || !node->IsNamed("openShape")) return nullptr;
  auto list = std::make_unique<qeZukenVertexList>();
  // An open shape is read by the line rules, so the surface's outline width does not round its
  // corners.
  if (!list->ReadLineVertices(node->FindDescendant("vertex"), placement)) return nullptr;
  return list;
}

void qeZukenSurface::Read(qeZukenNode* node, const stZukenPlacement* placement) {
  if (node == nullptr || !node->IsNamed("surface") || node->Find("geometry") != nullptr) return;
  // A keyword that is absent or has no value leaves the field at its present value.
  const auto number = [node](const char* keyword, double& field) {
    const qeZukenNode* found = node->Find(keyword);
    if (found != nullptr && found->GetChildCount() >= 1) field = Value(found, 0);
  };
  // Must be read before the vertices, since ReadSurfaceVertices takes its corner radius from it.
  number("outlineWidth", outlineWidth);
  number("fillWidth", fillWidth);
  number("fillAngle", fillAngle);
  if (const qeZukenNode* spread = node->Find("alreadySpread"); spread != nullptr && spread->GetChildCount() >= 1)
    alreadySpread = qeIsZukenTrue(spread->GetValueView(0));
  qeZukenNode* vertex = node->FindDescendant("vertex");
  if (vertex == nullptr) return;
  auto list = std::make_unique<qeZukenVertexList>();
  if (!list->ReadSurfaceVertices(outlineWidth, vertex, placement)) return;
  vertices = std::move(list);
  std::vector<qeZukenNode*> shapes;
  node->CollectDescendants("openShape", shapes);
  for (qeZukenNode* open : shapes) {
    std::unique_ptr<qeZukenVertexList> outline = ReadOpenShape(open, placement);
    // A cut-out that cannot be read is left out, and the surface keeps its outline and its other
    // voids.
    if (!outline) continue;
    auto hole = std::make_unique<qeZukenSurface>();
    hole->vertices = std::move(outline);
    voids.push_back(std::move(hole));
  }
}

// ------------------------------------------------------------ plane geometry

void qeZukenToLocal(double angle, const qePoint& origin, qePoint& point) {
  const double a = qeDropWholeTurns(-angle);
  double s, c;
  const double whole = std::trunc(a);
  // Whole degrees go through the integer functions. The bound of 2e9 keeps the cast within an
  // int32_t, whose largest value is 2147483647.
  if (std::isfinite(a) && std::fabs(a - whole) < kSame && std::fabs(whole) < 2e9) {
    s = qeSinWholeDeg(static_cast<int32_t>(whole));
    c = qeCosWholeDeg(static_cast<int32_t>(whole));
  } else {
    s = std::sin(a * 0.017453292519943295);
    c = std::cos(a * 0.017453292519943295);
  }
  const double dx = point.x - origin.x;
  const double dy = point.y - origin.y;
  point.x = dx * c - dy * s;
  point.y = dx * s + dy * c;
}

// Uses the law of cosines, so the result runs from 0 to 180 and does not tell which way the angle
// opens. For a (1, 0), v (0, 0) and b (0, 1) the cosine is (1 + 1 - 2) / 2 = 0, giving 90.
double qeZukenAngleAtVertex(const qePoint& a, const qePoint& v, const qePoint& b) {
  if (Same(a, v) || Same(v, b) || Same(a, b)) return 0.0;
  const double va2 = (a.x - v.x) * (a.x - v.x) + (a.y - v.y) * (a.y - v.y);
  const double vb2 = (b.x - v.x) * (b.x - v.x) + (b.y - v.y) * (b.y - v.y);
  const double ab2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
  const double denominator = 2.0 * std::sqrt(va2) * std::sqrt(vb2);
  // Points that differ only in z or r get past Same with a side of length 0. Written this way, the
  // test also catches a NaN.
  if (!(denominator > 0)) return 0.0;
  // Rounding can carry the quotient just past 1 or -1, where acos would give NaN.
  const double cosine = std::clamp((va2 + vb2 - ab2) / denominator, -1.0, 1.0);
  return std::acos(cosine) * kDegPerRad;
}

// Measures counterclockwise from a to b, from 0 up to 360. For a (1, 0), v (0, 0) and b (0, -1)
// the cross product is -1, so the plain angle of 90 becomes 270.
double qeZukenDirectedAngle(const qePoint& a, const qePoint& v, const qePoint& b) {
  const double angle = qeZukenAngleAtVertex(a, v, b);
  const double cross = (b.y - v.y) * (a.x - v.x) - (b.x - v.x) * (a.y - v.y);
  if (cross >= 0) return angle;
  return angle == 0 ? 0.0 : 360.0 - angle;
}

// Measures counterclockwise from the positive x axis, using a helper point to the east. Straight
// down gives 270, and two points that coincide give 0.
double qeZukenDirection(const qePoint& from, const qePoint& to) {
  const qePoint east(from.x + 10000.0, from.y);
  const double angle = qeZukenAngleAtVertex(east, from, to);
  if (to.y < from.y && angle != 0) return 360.0 - angle;
  return angle;
}

// Gives the angle between the two sides from their lengths: sides of 3 and 4 with 5 between their
// far ends give a cosine of (16 + 9 - 25) / 24 = 0, so 90. A straight corner gives 180.
double qeZukenCornerAngle(const qePoint& a, const qePoint& v, const qePoint& b) {
  if (Same(a, v) || Same(v, b) || Same(b, a)) return 0.0;
  const double p = qeZukenDistance(a, b);
  const double q = qeZukenDistance(a, v);
  const double r = qeZukenDistance(v, b);
  if (!(q > 0 && r > 0)) return 0.0;
  // Rounding can push the cosine of a straight corner past -1 (acos: NaN).
  const double cosine = std::clamp((r * r + q * q - p * p) / (2.0 * q * r), -1.0, 1.0);
  return std::acos(cosine) * kDegPerRad;
}

double qeZukenDistance(const qePoint& a, const qePoint& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

qePoint qeZukenPointAtAngle(const qePoint& from, double distance, double angle) {
  const double rad = angle * kPi / 180.0;
  return qePoint(from.x + distance * std::cos(rad), from.y + distance * std::sin(rad), 0.0, 0.0);
}

// When the two points coincide the direction is 0, so the result lies to the right of the start.
qePoint qeZukenPointTowards(const qePoint& from, const qePoint& towards, double distance) {
  return qeZukenPointAtAngle(from, distance, qeZukenDirection(from, towards));
}

// Finds the arc of radius t that touches both sides of the corner v. For p (10, 0), v (0, 0), n
// (0, 10) and t 1, the half angle is 45, so the arc begins at (1, 0), ends at (0, 1) and has its
// centre at (1, 1) with r -1.
bool qeZukenTangentArc(const qePoint& p, const qePoint& v, const qePoint& n, double t, qePoint& begin,
                       qePoint& centre, qePoint& end) {
  const double cross = (p.x - v.x) * (n.y - v.y) - (p.y - v.y) * (n.x - v.x);
  double e, f, startDir, endDir, signedRadius;
  // Each branch starts from the side that has the other one counterclockwise of it, so e + h is
  // the bisector in both. The begin stays on the side towards p and the end on the side towards n.
  if (cross >= 0) {
    e = qeZukenDirection(v, p);
    f = qeZukenAngleAtVertex(p, v, n);
    startDir = e;
    endDir = e + f;
    signedRadius = -t;
  } else {
    e = qeZukenDirection(v, n);
    f = qeZukenAngleAtVertex(n, v, p);
    startDir = e + f;
    endDir = e;
    signedRadius = t;
  }
  const double h = f / 2.0;
  const double tanH = std::tan(h * kPi / 180.0);
  // A corner angle of 0 would divide by zero, so the touching points then stay on the corner
  // itself.
  const double u = tanH == 0 ? 0.0 : t / tanH;
  const double l = std::sqrt(u * u + t * t);
  begin = qeZukenPointAtAngle(v, u, startDir);
  centre = qeZukenPointAtAngle(v, l, e + h);
  centre.r = signedRadius;
  end = qeZukenPointAtAngle(v, u, endDir);
  return true;
}

// ---------------------------------------------------------------- conversion

bool qeZukenVerticesToPolygon(const qeZukenVertexList& list, qePolygon& polygon, bool close) {
  const stZukenPoint* first = nullptr;
  bool hasArc = false;
  for (const auto& item : list.GetItems()) {
    if (!item || !item->begin) continue;
    if (first == nullptr) first = item->begin.get();
    polygon.AddPoint(item->begin->point, true);
    if (item->kind == 1 && item->centre && item->end) {
      polygon.AddPoint(*item->centre, true);
      polygon.AddPoint(item->end->point, true);
      hasArc = true;
    }
  }
  // An outline made of one arc alone is left without a closing point, even when closing is asked
  // for.
  const bool singleArc = polygon.GetCount() == 3 && hasArc;
  if (close && first != nullptr && polygon.GetCount() > 0 && !singleArc) polygon.AddPoint(first->point, true);
  return true;
}

// The whole line takes the width of its first vertex; widths on later vertices are not used.
bool qeZukenLineToShape(const qeZukenVertexList& list, qeGfxShape& shape) {
  auto polygon = std::make_unique<qePolygon>();
  qeZukenVerticesToPolygon(list, *polygon, false);
  // An empty polygon is not handed over and is freed here, so the shape's outline stays as it was.
  if (polygon->GetCount() > 0) shape.SetOutline(polygon.release());
  shape.filled = 0;
  for (const auto& item : list.GetItems()) {
    if (item && item->begin) {
      shape.width = item->begin->width;
      break;
    }
  }
  return true;
}

// Both the outline and its voids are closed, and each polygon passes to the shape by release. The
// shape's width and fill are left for the caller to set.
bool qeZukenSurfaceToShape(const qeZukenSurface* surface, qeGfxShape* shape) {
  if (shape == nullptr || surface == nullptr || !surface->vertices) return false;
  auto outline = std::make_unique<qePolygon>();
  qeZukenVerticesToPolygon(*surface->vertices, *outline, true);
  if (outline->GetCount() > 0) shape->SetOutline(outline.release());
  for (const auto& hole : surface->voids) {
    if (!hole || !hole->vertices) continue;
    auto polygon = std::make_unique<qePolygon>();
    qeZukenVerticesToPolygon(*hole->vertices, *polygon, true);
    if (polygon->GetCount() > 0) shape->AddVoid(polygon.release());
  }
  return true;
}

}  // namespace qeLibrary
