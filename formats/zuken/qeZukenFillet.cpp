// Teardrops of Zuken conductor lines.
#include <cmath>
#include <memory>

#include "formats/zuken/qeZukenGeometry.h"
#include "formats/zuken/qeZukenShapes.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"

namespace qeLibrary {

namespace {

constexpr double kPi = 3.141592653589793;

qePoint Along(const qePoint& from, double distance, double degrees) {
  const double a = degrees * kPi / 180.0;
  return qePoint(from.x + distance * std::cos(a), from.y + distance * std::sin(a));
}

}  // namespace

qeGfxShape* qeZukenFilletShape(const stZukenPoint& d, const stZukenPoint& g) {
  if (!d.fillet) return nullptr;
  const stZukenFillet& f = *d.fillet;
  const qePoint& D = d.point;
  const double L = f.length;
  const double W = f.width != 0 ? f.width : d.width;
  const double h = W * 0.5;
  const double a = f.filletWidth - h;

  // The tip, L from D towards G; the axis-parallel cases are exact.
  const double dx = g.point.x - D.x, dy = g.point.y - D.y;
  qePoint T;
  if (dx == 0 && dy == 0) return nullptr;
  if (dx == 0)
    T = qePoint(D.x, dy > 0 ? D.y + L : D.y - L);
  else if (dy == 0)
    T = qePoint(dx > 0 ? D.x + L : D.x - L, D.y);
  else {
    const double n = std::sqrt(dx * dx + dy * dy);
    T = qePoint(D.x + L * dx / n, D.y + L * dy / n);
  }

  auto outline = std::make_unique<qePolygon>();
  if (f.type == "CURVED") {
    const double rho = a != 0 ? (L * L - a * a) / (2 * a) : h;
    // No width and no fillet width leaves no circle to run the sides on.
    if (rho == 0 || !std::isfinite(rho)) return nullptr;
    const double a1 = qeZukenDirectedAngle(qePoint(T.x + 1000, T.y), T, D);
    qePoint c1 = Along(T, rho, a1 - 90), c2 = Along(T, rho, a1 + 90);
    c1.r = rho;
    c2.r = rho;
    const double a2 = qeZukenDirectedAngle(qePoint(c1.x + 10000, c1.y), c1, D);
    const double a3 = qeZukenDirectedAngle(qePoint(c2.x + 10000, c2.y), c2, D);
    const qePoint q1 = Along(c1, rho, a2), q2 = Along(c2, rho, a3);
    for (const qePoint& p : {D, q1, c1, T, c2, q2, D}) outline->AddPoint(p, true);
  } else {
    // Tangents from T to the circle of radius a about D exist only when T
    // lies outside it.
    if (L < std::fabs(a)) return nullptr;
    const double s = std::sqrt(L * L - a * a);
    const double phi = qeZukenDirectedAngle(qePoint(D.x + 10000, D.y), D, T) * kPi / 180.0;
    const double alpha = L != 0 ? a / L : 0, beta = L != 0 ? s / L : 0;
    const double c = std::cos(phi), sn = std::sin(phi);
    const qePoint p1(D.x + a * (alpha * c - beta * sn), D.y + a * (alpha * sn + beta * c));
    const qePoint p2(D.x + a * (alpha * c + beta * sn), D.y + a * (alpha * sn - beta * c));
    for (const qePoint& p : {qePoint(D.x, D.y), p1, T, p2, qePoint(D.x, D.y)}) outline->AddPoint(p, true);
  }
  auto* shape = new qeGfxShape();
  shape->SetOutline(outline.release());
  shape->width = W;
  return shape;
}

}  // namespace qeLibrary
