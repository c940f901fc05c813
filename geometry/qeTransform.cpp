#include "geometry/qeTransform.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/qeMath.h"

namespace qeLibrary {

namespace {

// M x A, term by term in the same order for every A. Inlined into the
// composing operations, whose A is mostly constants: a product by one is the
// value itself and drops out, while a product by zero stays (it keeps the
// sign of a zero and a NaN), so every bit is as the full product gives it.
// Placing an instance composes three of these; drawing places every pin.
[[gnu::always_inline]] inline void Compose(double m[9], const double a[9]) {
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i * 3 + j] = m[i * 3] * a[j] + m[i * 3 + 1] * a[3 + j] + m[i * 3 + 2] * a[6 + j];
  std::memcpy(m, r, sizeof r);
}

// Every number finite and none a negative zero. Composed with such a
// matrix, a column of A holding a one and zeros gives the matrix's own
// column back to the bit: each sum adds zeros of either sign to a number,
// which is that number again, or to a positive zero, which stays positive.
// (A negative zero could turn positive and an infinity times zero is a NaN:
// those take the full product.) Most placements are unturned and unscaled.
[[gnu::always_inline]] inline bool IsPlain(const double m[9]) {
  bool plain = true;
  for (int i = 0; i < 9; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &m[i], sizeof bits);
    plain &= (bits & 0x7FF0000000000000ull) != 0x7FF0000000000000ull && bits != 0x8000000000000000ull;
  }
  return plain;
}

}  // namespace

void qeTransform::Rotate(double degrees) {
  const double s = qeSinDeg(degrees), c = qeCosDeg(degrees);
  angle += degrees;
  if (s == 0 && c == 1 && IsPlain(m)) return;
  const double a[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  Compose(m, a);
}

void qeTransform::Scale(double sx, double sy) {
  scaleX *= sx;
  scaleY *= sy;
  if (sx == 1 && sy == 1 && IsPlain(m)) return;
  const double a[9] = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
  Compose(m, a);
}

void qeTransform::Translate(double dx, double dy) {
  if (IsPlain(m)) {
    // The first two columns stay; the third is the full product's (its
    // product by one is the number itself).
    for (int i = 0; i < 3; ++i) m[i * 3 + 2] = m[i * 3] * dx + m[i * 3 + 1] * dy + m[i * 3 + 2];
    return;
  }
  const double a[9] = {1, 0, dx, 0, 1, dy, 0, 0, 1};
  Compose(m, a);
}

void qeTransform::SetMatrix(double a, double b, double c, double d, double e, double f) {
  const double n[9] = {a, b, e, c, d, f, 0, 0, 1};
  std::memcpy(m, n, sizeof m);
}

void qeTransform::TransformRect(qeRect& rect) const {
  const qePoint tl = GetTransformedPoint(rect.GetTopLeft());
  const qePoint bl = GetTransformedPoint(rect.GetBottomLeft());
  const qePoint tr = GetTransformedPoint(rect.GetTopRight());
  const qePoint br = GetTransformedPoint(rect.GetBottomRight());
  const double maxX = qeMax(qeMax(tr.x, br.x), qeMax(tl.x, bl.x));
  const double minX = qeMin(qeMin(tr.x, br.x), qeMin(tl.x, bl.x));
  const double maxY = qeMax(qeMax(tr.y, br.y), qeMax(tl.y, bl.y));
  const double minY = qeMin(qeMin(tr.y, br.y), qeMin(tl.y, bl.y));
  rect = qeRect(minX, minY, maxX, maxY);
}

qeRect qeTransform::GetTransformedRect(const qeRect& rect) const {
  qeRect r(rect);
  TransformRect(r);
  return r;
}

qeTransform qeTransform::GetInverse() const {
  qeTransform inv;
  const double det = m[0] * m[4] - m[1] * m[3];
  if (det != 0) {
    inv.m[0] = m[4] / det;
    inv.m[1] = -m[1] / det;
    inv.m[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inv.m[3] = -m[3] / det;
    inv.m[4] = m[0] / det;
    inv.m[5] = (m[2] * m[3] - m[5] * m[0]) / det;
  }
  inv.angle = 360 - angle;
  if (inv.angle > 360) inv.angle -= 360;
  // Reciprocal scales: the inverse must map radii back to where they were.
  inv.scaleX = scaleX != 0 ? 1 / scaleX : scaleX;
  inv.scaleY = scaleY != 0 ? 1 / scaleY : scaleY;
  return inv;
}

void qeTransform::InverseTransformPoint(qePoint* p) const {
  if (p == nullptr) return;
  GetInverse().TransformPoint(p);
}


void qeRotatePoint(qePoint& p, double angle) { qeRotatePointAboutXY(p, angle, 0, 0); }

void qeRotatePointAbout(qePoint& p, double angle, const qePoint& c) {
  qeRotatePointAboutXY(p, angle, c.x, c.y);
}

void qeRotatePointAboutXY(qePoint& p, double angle, double cx, double cy) {
  const double s = qeSinDeg(angle), c = qeCosDeg(angle);
  const double dx = p.x - cx, dy = p.y - cy;
  p.x = dx * c - dy * s + cx;
  p.y = dx * s + dy * c + cy;
}

void qeMovePoint(qePoint& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

}  // namespace qeLibrary
