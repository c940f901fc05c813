// Outline shapes of the regular-polygon template and the macro primitives.
// Each primitive becomes closed straight-edged outlines about the
// aperture's origin; the whole-degree sine and cosine tables keep quarter
// turns exact.
#include <cmath>
#include <vector>

#include "formats/manufacturing/qeGbrApertureParser.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"

namespace qeLibrary {

namespace {

// The primitive code the design keeps on every outline built here.
constexpr int32_t kOutlinePrimitive = 4;
// Lengths beyond this (a billion inches or millimetres) are no board.
constexpr double kMaxLength = 1e9;
constexpr double kDegreesPerRadian = 57.29579143313326;

struct Angle {
  int32_t degrees;
  int32_t quadrant;
};

// Whole-degree angle of p about c, and its quadrant.
Angle PointAngle(double px, double py, double cx, double cy) {
  const double dx = px - cx, dy = py - cy;
  if (dx > 0 && dy == 0) return {0, 1};
  if (dx == 0 && dy > 0) return {90, 1};
  if (dx < 0 && dy == 0) return {180, 2};
  if (dx == 0 && dy < 0) return {270, 3};
  // A point on the centre has no angle; 0 keeps the arc empty.
  if (dx == 0 && dy == 0) return {0, 1};
  const double t = std::atan(dy / dx) * kDegreesPerRadian;
  const int32_t whole = std::isfinite(t) ? static_cast<int32_t>(t) : 0;
  if (dx > 0 && dy > 0) return {whole, 1};
  if (dx < 0 && dy > 0) return {whole + 180, 2};
  if (dx < 0 && dy < 0) return {whole + 180, 3};
  return {whole + 360, 4};
}

// Start and end angle of the arc from s to e about c.
void ArcAngles(bool ccw, const double s[2], const double e[2], double cx, double cy,
               int32_t& start, int32_t& end) {
  const Angle a1 = PointAngle(s[0], s[1], cx, cy);
  const Angle a2 = PointAngle(e[0], e[1], cx, cy);
  if (ccw) {
    start = a1.degrees;
    end = a2.degrees + (a2.quadrant < a1.quadrant ? 360 : 0);
    if (end < start) end += 360;
  } else {
    start = a1.degrees + (a1.quadrant < a2.quadrant ? 360 : 0);
    end = a2.degrees;
    if (end > start) start += 360;
  }
}

}  // namespace

int32_t qeGbrWholeDegrees(double angle) {
  if (!std::isfinite(angle)) return 0;
  return static_cast<int32_t>(std::fmod(angle, 360.0));
}

qeGbrApertureShape* qeGbrApertureParser::XNewShape() {
  auto* shape = new qeGbrApertureShape();
  shape->SetPrimitive(kOutlinePrimitive);
  m_target.AddShape(shape);
  return shape;
}

bool qeGbrApertureParser::XAddVertex(qeGbrApertureShape* shape, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxLength ||
      std::fabs(y) > kMaxLength) {
    ++m_issues.badNumbers;
    return false;
  }
  if (m_budget != nullptr && !m_budget->Take(1)) return false;
  shape->AddOutlinePoint(x, y, 0);
  return true;
}

bool qeGbrApertureParser::XAddTurned(qeGbrApertureShape* shape, double x, double y,
                                     int32_t degrees) {
  if (degrees == 0) return XAddVertex(shape, x, y);
  const double c = qeCosWholeDeg(degrees), s = qeSinWholeDeg(degrees);
  return XAddVertex(shape, x * c - y * s, x * s + y * c);
}

void qeGbrApertureParser::XCloseShape(qeGbrApertureShape* shape) {
  const qePolygon* outline = shape->GetOutline();
  if (outline == nullptr || outline->GetCount() == 0) return;
  const qePoint first = outline->GetVertices().GetHead()->value;
  XAddVertex(shape, first.x, first.y);
}

namespace {

using Points = std::vector<qePoint>;

Points OutlinePoints(const qePolygon* outline) {
  Points out;
  if (outline == nullptr) return out;
  for (int32_t i = 0; i < outline->GetCount(); ++i) out.push_back(outline->GetAt(i));
  return out;
}

// Counterclockwise arc of whole-degree points from angle `from` over
// `sweep` degrees, both ends included.
void AddArcPoints(double cx, double cy, double r, int32_t from, int32_t sweep, Points& out) {
  for (int32_t a = from; a <= from + sweep; a += 6)
    out.emplace_back(cx + r * qeCosWholeDeg(a), cy + r * qeSinWholeDeg(a));
}

// Counterclockwise circle, closed.
void AddCirclePoints(double cx, double cy, double r, Points& out) { AddArcPoints(cx, cy, r, 0, 360, out); }

// Counterclockwise half circle from angle `from`.
void AddHalfCircle(double cx, double cy, double r, int32_t from, Points& out) {
  AddArcPoints(cx, cy, r, from, 180, out);
}

void AddRectanglePoints(double w, double h, Points& out) {
  out.emplace_back(-w / 2, -h / 2);
  out.emplace_back(w / 2, -h / 2);
  out.emplace_back(w / 2, h / 2);
  out.emplace_back(-w / 2, h / 2);
  out.emplace_back(-w / 2, -h / 2);
}

bool AllInside(const Points& inner, const Points& outer) {
  if (outer.size() < 3) return false;
  qeContainerVector<qePoint> ring;
  for (const qePoint& p : outer) ring.Add(p);
  for (const qePoint& p : inner)
    if (!qeIsPointInPointList(p, ring, 0, ring.GetCount())) return false;
  return true;
}

}  // namespace

void qeGbrApertureParser::XCutStandardHole(const std::string& templ) {
  const double w = m_target.sizeX, h = m_target.sizeY;
  Points outer;
  if (templ == "C") {
    AddCirclePoints(0, 0, w / 2, outer);
  } else if (templ == "R") {
    AddRectanglePoints(w, h, outer);
  } else if (templ == "O") {
    if (w >= h) {
      const double r = h / 2, c = w / 2 - r;
      AddHalfCircle(c, 0, r, 270, outer);
      AddHalfCircle(-c, 0, r, 90, outer);
    } else {
      const double r = w / 2, c = h / 2 - r;
      AddHalfCircle(0, c, r, 0, outer);
      AddHalfCircle(0, -c, r, 180, outer);
    }
    outer.push_back(outer.front());
  } else {
    // The regular polygon: the first shape with an outline.
    for (int32_t i = 0; i < m_target.shapes.GetCount() && outer.empty(); ++i)
      if (const qeGbrApertureShape* shape = m_target.shapes.GetAt(i)) outer = OutlinePoints(shape->GetOutline());
  }
  Points hole;
  if (m_target.holeKind == 1)
    AddCirclePoints(0, 0, m_target.holeX / 2, hole);
  else
    AddRectanglePoints(m_target.holeX, m_target.holeY, hole);
  if (outer.size() < 3 || !AllInside(hole, outer)) {
    // A hole as large as the aperture leaves nothing sensible to cut: the
    // aperture stays solid.
    ++m_issues.degenerate;
    return;
  }
  m_target.Reset();
  m_target.kind = qeGbrAperture::KIND_POLYGON;
  qeGbrApertureShape* shape = XNewShape();
  for (const qePoint& p : outer)
    if (!XAddVertex(shape, p.x, p.y)) return;
  for (auto p = hole.rbegin(); p != hole.rend(); ++p)
    if (!XAddVertex(shape, p->x, p->y)) return;
  XAddVertex(shape, outer.front().x, outer.front().y);
  m_target.XUpdateBoundBox();
}

void qeGbrApertureParser::XClearShapes(int32_t first) {
  auto& shapes = m_target.shapes;
  for (int32_t i = shapes.GetCount() - 1; i >= first; --i) {
    qeGbrApertureShape* clear = shapes.GetAt(i);
    if (clear == nullptr) continue;
    const Points inner = OutlinePoints(clear->GetOutline());
    // The latest dark shape that holds the whole cut takes it as a hole:
    // the aperture stays plain outlines that any reader of it understands.
    qeGbrApertureShape* holder = nullptr;
    Points outer;
    for (int32_t k = first - 1; k >= 0 && holder == nullptr && inner.size() >= 3; --k) {
      qeGbrApertureShape* dark = shapes.GetAt(k);
      if (dark == nullptr || dark->IsClear()) continue;
      outer = OutlinePoints(dark->GetOutline());
      if (AllInside(inner, outer)) holder = dark;
    }
    if (holder == nullptr) {
      // A cut across edges (the gaps of a thermal) stays a shape of its
      // own that clears what was drawn before it.
      clear->SetPrimitive(clear->GetPrimitive() | qeGbrApertureShape::PRIMITIVE_CLEAR);
      continue;
    }
    shapes.RemoveAt(i);
    delete clear;
    for (auto p = inner.rbegin(); p != inner.rend(); ++p)
      if (!XAddVertex(holder, p->x, p->y)) return;
    XAddVertex(holder, outer.front().x, outer.front().y);
  }
}

void qeGbrApertureParser::XAddCircle() {
  const double r = XLength(2) / 2, cx = XLength(3), cy = XLength(4);
  qeGbrApertureShape* shape = XNewShape();
  for (int32_t a = 0; a <= 360; a += 6)
    if (!XAddVertex(shape, cx + r * qeCosWholeDeg(a), cy + r * qeSinWholeDeg(a))) return;
}

void qeGbrApertureParser::XAddVectorLine() {
  const double h = XLength(2) / 2;
  const double sx = XLength(3), sy = XLength(4), ex = XLength(5), ey = XLength(6);
  const int32_t turn = XTokenCount() == 8 ? qeGbrWholeDegrees(XValue(7)) : 0;
  const double length = std::hypot(ex - sx, ey - sy);
  // A line without length has no direction and no area.
  if (!(length > 0) || !std::isfinite(length)) {
    ++m_issues.degenerate;
    return;
  }
  const double ux = (ex - sx) / length, uy = (ey - sy) / length;
  const double nx = -uy, ny = ux;
  const double theta = 1.570796;
  const double a = h * std::cos(theta), b = h * std::sin(theta);
  qeGbrApertureShape* shape = XNewShape();
  XAddTurned(shape, ex - a * ux + b * nx, ey - a * uy + b * ny, turn);
  XAddTurned(shape, ex - a * ux - b * nx, ey - a * uy - b * ny, turn);
  XAddTurned(shape, sx + a * ux - b * nx, sy + a * uy - b * ny, turn);
  XAddTurned(shape, sx + a * ux + b * nx, sy + a * uy + b * ny, turn);
  XCloseShape(shape);
}

void qeGbrApertureParser::XAddCenterLine() {
  const double w = XLength(2), t = XLength(3), cx = XLength(4), cy = XLength(5);
  const int32_t turn = XTokenCount() == 7 ? qeGbrWholeDegrees(XValue(6)) : 0;
  qeGbrApertureShape* shape = XNewShape();
  XAddTurned(shape, cx + w / 2, cy - t / 2, turn);
  XAddTurned(shape, cx + w / 2, cy + t / 2, turn);
  XAddTurned(shape, cx - w / 2, cy + t / 2, turn);
  XAddTurned(shape, cx - w / 2, cy - t / 2, turn);
  XCloseShape(shape);
}

void qeGbrApertureParser::XAddLowerLeftLine() {
  const double w = XLength(2), t = XLength(3), x = XLength(4), y = XLength(5);
  const int32_t turn = XTokenCount() == 7 ? qeGbrWholeDegrees(XValue(6)) : 0;
  qeGbrApertureShape* shape = XNewShape();
  XAddTurned(shape, x, y, turn);
  XAddTurned(shape, x + w, y, turn);
  XAddTurned(shape, x + w, y + t, turn);
  XAddTurned(shape, x, y + t, turn);
  XCloseShape(shape);
}

void qeGbrApertureParser::XAddOutline() {
  // The vertex count only decides where the rotation stands; the points
  // come from the tokens the line really has, so a count in the file never
  // sizes anything.
  const int64_t n = XCount(2);
  const size_t count = XTokenCount();
  const bool turned = static_cast<int64_t>(count) == 2 * n + 6;
  const int32_t turn = turned ? qeGbrWholeDegrees(XValue(count - 1)) : 0;
  // Every token pair before the rotation is a vertex, the last one too: a
  // file whose last vertex is not its first (older writers) keeps it, and
  // the outline is closed back to the first.
  const size_t end = turned ? count - 1 : count;
  qeGbrApertureShape* shape = XNewShape();
  for (size_t k = 3; k + 1 < end; k += 2)
    if (!XAddTurned(shape, XLength(k), XLength(k + 1), turn)) return;
  const qePolygon* outline = shape->GetOutline();
  if (outline == nullptr || outline->GetCount() < 2) return;
  const qePoint& first = outline->GetVertices().GetHead()->value;
  const qePoint& last = outline->GetVertices().GetTail()->value;
  if (first.x != last.x || first.y != last.y) XCloseShape(shape);
}

void qeGbrApertureParser::XAddPolygon() {
  const int32_t n = XCount(2);
  const double cx = XLength(3), cy = XLength(4), d = XLength(5);
  const double rotation = XTokenCount() == 7 ? XValue(6) : 0;
  AddRegularPolygon(n, d, rotation, cx, cy);
}

void qeGbrApertureParser::AddRegularPolygon(int32_t n, double diameter, double rotation,
                                            double cx, double cy) {
  if (n < 1 || n > 360) return;
  const int32_t step = 360 / n;
  const int32_t turn = qeGbrWholeDegrees(rotation);
  const double c = qeCosWholeDeg(turn), s = qeSinWholeDeg(turn);
  qeGbrApertureShape* shape = XNewShape();
  const double r = diameter / 2;
  for (int32_t a = 0; a <= 360; a += step) {
    const double x = r * qeCosWholeDeg(a), y = r * qeSinWholeDeg(a);
    if (!XAddVertex(shape, cx + x * c - y * s, cy + x * s + y * c)) return;
  }
  XCloseShape(shape);
}

void qeGbrApertureParser::XAddThermal() {
  const double cx = XLength(1), cy = XLength(2);
  const double outer = XLength(3) / 2, inner = XLength(4) / 2, g = XLength(5) / 2;
  const double rotation = XValue(6);
  const double aa = outer * outer - g * g;
  // A gap as wide as the outer circle (or a negative size) leaves no ring;
  // a gap wider than the inner circle leaves corner pieces without an inner
  // arc, whose inner corners meet at (g, g).
  if (!(aa > g * g) || !(outer > 0) || inner < 0 || g < 0 || !std::isfinite(aa)) {
    ++m_issues.degenerate;
    return;
  }
  const double a = std::sqrt(aa);
  const double bb = inner * inner - g * g;
  const bool innerArc = bb > g * g;
  if (!innerArc) ++m_issues.degenerate;
  const double b = innerArc ? std::sqrt(bb) : g;
  const int32_t turn = qeGbrWholeDegrees(rotation);
  const double quads[4][4][2] = {
      {{a, g}, {g, a}, {g, b}, {b, g}},
      {{-g, a}, {-a, g}, {-b, g}, {-g, b}},
      {{-a, -g}, {-g, -a}, {-g, -b}, {-b, -g}},
      {{g, -a}, {a, -g}, {b, -g}, {g, -b}},
  };
  for (const auto& q : quads) {
    XAddThermalQuadrant(q, cx, cy, outer, innerArc ? inner : 0, rotation, turn);
    if (m_budget != nullptr && m_budget->IsExhausted()) return;
  }
}

void qeGbrApertureParser::XAddRing(double cx, double cy, double radius, double hole, int32_t turn) {
  qeGbrApertureShape* shape = XNewShape();
  for (int32_t a = 0; a <= 360; a += 6)
    if (!XAddTurned(shape, cx + radius * qeCosWholeDeg(a), cy + radius * qeSinWholeDeg(a), turn)) return;
  if (!(hole > 0)) return;
  for (int32_t a = 360; a >= 0; a -= 6)
    if (!XAddTurned(shape, cx + hole * qeCosWholeDeg(a), cy + hole * qeSinWholeDeg(a), turn)) return;
  XAddTurned(shape, cx + radius, cy, turn);
}

void qeGbrApertureParser::XAddMoire() {
  const double cx = XLength(1), cy = XLength(2), outer = XLength(3) / 2;
  const double thickness = XLength(4), gap = XLength(5);
  const double crossWidth = XLength(7), crossLength = XLength(8);
  const int32_t turn = qeGbrWholeDegrees(XValue(9));
  // The ring count is the file's; the rings also end where they run out of
  // room, so a large count costs nothing beyond the rings that fit.
  const int32_t rings = XCount(6);
  if (!(thickness > 0) || gap < 0 || !(outer > 0)) {
    if (!(crossWidth > 0 && crossLength > 0)) ++m_issues.degenerate;
  } else {
    double r = outer;
    for (int32_t k = 0; k < rings && r > 0; ++k) {
      // A ring thicker than what is left of the radius is a disc.
      XAddRing(cx, cy, r, r - thickness, turn);
      if (m_budget != nullptr && m_budget->IsExhausted()) return;
      r -= thickness + gap;
    }
  }
  if (!(crossWidth > 0 && crossLength > 0)) return;
  const double w = crossLength / 2, t = crossWidth / 2;
  for (int pass = 0; pass < 2; ++pass) {
    const double hx = pass == 0 ? w : t, hy = pass == 0 ? t : w;
    qeGbrApertureShape* shape = XNewShape();
    XAddTurned(shape, cx + hx, cy - hy, turn);
    XAddTurned(shape, cx + hx, cy + hy, turn);
    XAddTurned(shape, cx - hx, cy + hy, turn);
    XAddTurned(shape, cx - hx, cy - hy, turn);
    XCloseShape(shape);
  }
}

void qeGbrApertureParser::XAddThermalQuadrant(const double corners[4][2], double cx, double cy,
                                              double outer, double inner, double rotation,
                                              int32_t turn) {
  qeGbrApertureShape* shape = XNewShape();
  auto corner = [&](int i) {
    return XAddTurned(shape, cx + corners[i][0], cy + corners[i][1], turn);
  };
  corner(0);
  XAddArcSamples(shape, true, corners[0], corners[1], cx, cy, outer, rotation);
  corner(1);
  corner(2);
  if (inner > 0) XAddArcSamples(shape, false, corners[2], corners[3], cx, cy, inner, rotation);
  corner(3);
  corner(0);
}

// The whole-degree samples strictly between the corners' angles on the
// circle of the radius, about the centre turned by the rotation.
void qeGbrApertureParser::XAddArcSamples(qeGbrApertureShape* shape, bool ccw,
                                         const double start[2], const double end[2], double cx,
                                         double cy, double radius, double rotation) {
  int32_t from = 0, to = 0;
  ArcAngles(ccw, start, end, 0, 0, from, to);
  if (from > 360) from -= 360;
  if (to > 360) to -= 360;
  const int32_t turn = qeGbrWholeDegrees(rotation);
  const double c = qeCosWholeDeg(turn), s = qeSinWholeDeg(turn);
  const double tx = cx * c - cy * s, ty = cx * s + cy * c;
  if (from == to) return;
  const int32_t step = from < to ? 1 : -1;
  for (int32_t m = from + step; m != to; m += step) {
    const double angle = m + rotation;
    if (!XAddVertex(shape, tx + radius * qeCosDeg(angle), ty + radius * qeSinDeg(angle))) return;
  }
}

}  // namespace qeLibrary
