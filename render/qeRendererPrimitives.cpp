// Geometry primitives of the draw state: clipped lines, paths, arcs, rings,
// sized shapes with voids, polylines and the conversion to pixels.
//
// Everything is culled and clipped in design coordinates first. A point is
// "mapped" when it goes through T and is truncated to whole pixels; the
// truncation is done in double and the painter's clamped ToPixel and double
// forms take the result, so no conversion to an integer can overflow at any
// zoom.
#include <algorithm>
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeLine.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRectClipper.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

// Pixels around the bitmap inside which clipped points are kept: every
// mapped point stays far inside the painter's limit, and edges the clip
// adds lie far outside the bitmap.
constexpr double kSafeBand = 1 << 20;
// Largest magnitude the pixel forms take without clamping.
constexpr double kNearLimit = static_cast<double>(qePainterDC::kPixelLimit) / 4;

// Segments spanning more pixels than this are clipped in extended
// precision: in double, a clipped end of a segment 1e18 pixels long would be
// off its line by hundreds of pixels.
constexpr double kFarSpan = 1099511627776.0;  // 2^40

// Liang-Barsky of the segment against the rectangle grown by margin, in
// long double; the ends are replaced by the clipped ones.
bool ClipFar(double& x1, double& y1, double& x2, double& y2, const qeRect& r, double margin) {
  using Wide = long double;
  const Wide sx = x1, sy = y1, dx = static_cast<Wide>(x2) - x1, dy = static_cast<Wide>(y2) - y1;
  const Wide p[4] = {-dx, dx, -dy, dy};
  const Wide q[4] = {sx - (static_cast<Wide>(r.GetMinX()) - margin),
                     (static_cast<Wide>(r.GetMaxX()) + margin) - sx,
                     sy - (static_cast<Wide>(r.GetMinY()) - margin),
                     (static_cast<Wide>(r.GetMaxY()) + margin) - sy};
  Wide t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const Wide t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  x1 = static_cast<double>(sx + t0 * dx);
  y1 = static_cast<double>(sy + t0 * dy);
  x2 = static_cast<double>(sx + t1 * dx);
  y2 = static_cast<double>(sy + t1 * dy);
  return true;
}

bool IsFarSegment(double x1, double y1, double x2, double y2, double sx) {
  return std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)) * sx > kFarSpan;
}

struct Mapped {
  double x, y;
};

Mapped MapPoint(const qeTransform& T, double x, double y) {
  return {std::trunc(T.m[0] * x + T.m[1] * y + T.m[2]), std::trunc(T.m[3] * x + T.m[4] * y + T.m[5])};
}

// The box of the circle of radius r about c.
qeRect SquareAbout(const qePoint& c, double r) { return qeRect(c.x - r, c.y - r, c.x + r, c.y + r); }

qeRect Intersect(const qeRect& a, const qeRect& b) {
  return qeRect(std::max(a.GetMinX(), b.GetMinX()), std::max(a.GetMinY(), b.GetMinY()),
                std::min(a.GetMaxX(), b.GetMaxX()), std::min(a.GetMaxY(), b.GetMaxY()));
}

}  // namespace

// ------------------------------------------------------- clip rectangles

qeRect qeRenderer::XWorldRectOf(const qeTransform& T) {
  const int32_t w = static_cast<int32_t>(m_pixelRect.GetWidth());
  const int32_t h = static_cast<int32_t>(m_pixelRect.GetHeight());
  if (w != m_cachedWidth || h != m_cachedHeight ||
      !std::equal(T.m, T.m + 6, m_cachedMatrix)) {
    m_cachedWorld = T.GetInverse().GetTransformedRect(m_pixelRect);
    std::copy(T.m, T.m + 6, m_cachedMatrix);
    m_cachedWidth = w;
    m_cachedHeight = h;
  }
  return m_cachedWorld;
}

qeRect qeRenderer::XClipRect(const qeTransform& T, double width) {
  qeRect r = XWorldRectOf(T);
  r.Inflate(3, 3, 1);
  r.Inflate(width, width, 0);
  return r;
}

qeRect qeRenderer::XSafeRect(const qeTransform& T, const qeRect& clip) {
  const double sx = T.GetScaleX();
  if (!(sx > 0)) return clip;
  qeRect band = XWorldRectOf(T);
  // Scale y may differ from scale x; the smaller of the two keeps the band
  // inside kSafeBand pixels in both directions.
  const double sy = std::fabs(T.scaleY);
  const double grow = kSafeBand / std::max(sx, sy > 0 ? sy : sx);
  band.Inflate(grow, grow, 0);
  return Intersect(clip, band);
}

// --------------------------------------------------------- pixel points

int32_t qeRenderer::ToPixelPoints(const qeTransform& T, const qeContainerVector<qePoint>& points,
                                  int32_t count, int32_t& xmin, int32_t& ymin, int32_t& xmax,
                                  int32_t& ymax) {
  xmin = ymin = INT32_MAX;
  xmax = ymax = INT32_MIN;
  count = std::min(count, points.GetCount());
  if (count <= 0) return 0;
  if (m_pixelPoints.GetCount() < count) m_pixelPoints.Allocate(count);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& p = points.GetAt(i);
    const Mapped m = MapPoint(T, p.x, p.y);
    const qeIntPoint q{qePainterDC::ToPixel(m.x), qePainterDC::ToPixel(m.y)};
    if (kept > 0) {
      const qeIntPoint& last = m_pixelPoints.GetAt(kept - 1);
      if (last.x == q.x && last.y == q.y) continue;
    }
    m_pixelPoints.GetAt(kept++) = q;
    xmin = std::min(xmin, q.x);
    ymin = std::min(ymin, q.y);
    xmax = std::max(xmax, q.x);
    ymax = std::max(ymax, q.y);
  }
  return kept;
}

int32_t qeRenderer::ClipPointBuffer(const qeRect& rect, int32_t count) {
  count = std::min(count, m_points.GetCount());
  if (count <= 0) return 0;
  qeRectClipper clipper(rect.GetMinX(), rect.GetMinY(), rect.GetHeight(), rect.GetWidth());
  return clipper.Clip(m_points, count, m_points);
}

void qeRenderer::DrawPolyline(const qeIntPoint* points, int32_t count, bool closed) {
  if (m_painter == nullptr || points == nullptr || count < 2) return;
  for (int32_t i = 0; i + 1 < count; ++i)
    m_painter->DrawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, 0,
                        QE_LINE_CENTER, QE_END_ROUND);
  if (closed)
    m_painter->DrawLine(points[0].x, points[0].y, points[count - 1].x, points[count - 1].y, 0,
                        QE_LINE_CENTER, QE_END_ROUND);
}

void qeRenderer::XDrawBufferPolyline(const qeTransform& T, int32_t count, bool closed) {
  if (m_painter == nullptr || count < 2) return;
  count = std::min(count, m_points.GetCount());
  bool near = true;
  for (int32_t i = 0; i < count && near; ++i) {
    const Mapped m = MapPoint(T, m_points.GetAt(i).x, m_points.GetAt(i).y);
    near = std::fabs(m.x) <= kNearLimit && std::fabs(m.y) <= kNearLimit;
  }
  if (near) {
    int32_t x0, y0, x1, y1;
    const int32_t n = ToPixelPoints(T, m_points, count, x0, y0, x1, y1);
    if (n > 0) DrawPolyline(&m_pixelPoints.GetAt(0), n, closed);
    return;
  }
  // Far points would be clamped and bend the segments: each segment is
  // clipped in design coordinates first, then by the painter in double.
  const qeRect clip = XClipRect(T, 0);
  const double sx = T.GetScaleX();
  auto segment = [&](int32_t a, int32_t b) {
    double x1 = m_points.GetAt(a).x, y1 = m_points.GetAt(a).y;
    double x2 = m_points.GetAt(b).x, y2 = m_points.GetAt(b).y;
    if (IsFarSegment(x1, y1, x2, y2, sx) && !ClipFar(x1, y1, x2, y2, clip, 0)) return;
    const Mapped p = MapPoint(T, x1, y1), q = MapPoint(T, x2, y2);
    if (p.x != q.x || p.y != q.y)
      m_painter->DrawLine(p.x, p.y, q.x, q.y, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  };
  for (int32_t i = 0; i + 1 < count; ++i) segment(i, i + 1);
  if (closed) segment(0, count - 1);
}

bool qeRenderer::XFillBuffer(const qeTransform& T, int32_t count, const qeRect& box,
                             const qeRect& clip, int mode) {
  if (m_painter == nullptr) return false;
  const qeRect safe = XSafeRect(T, clip);
  if (!qeIsRectInRect(box, safe)) count = ClipPointBuffer(safe, count);
  if (count <= 0) return false;
  int32_t x0, y0, x1, y1;
  const int32_t n = ToPixelPoints(T, m_points, count, x0, y0, x1, y1);
  if (n <= 0) return false;
  const qeIntPoint* p = &m_pixelPoints.GetAt(0);
  switch (mode) {
    case kXFillStamped:
      return m_painter->FillPolygonStamped(p, n, x0, y0, x1, y1);
    case kXMark:
      m_painter->MarkPolygon(p, n, x0, y0, x1, y1);
      return false;
    default:
      m_painter->FillPolygon(p, n, x0, y0, x1, y1);
      return false;
  }
}

// ------------------------------------------------------------ point buffer

void qeRenderer::XAppendPoint(double x, double y, int32_t& count) {
  if (count < m_points.GetCount()) {
    qePoint& slot = m_points.GetAt(count);
    slot.x = x;
    slot.y = y;
  } else {
    m_points.Add(qePoint(x, y));
  }
  ++count;
}

void qeRenderer::XAppendArc(const qePoint& centre, double signedRadius, const qePoint& from,
                            const qePoint& to, double sx, int32_t& count) {
  if (std::fabs(signedRadius) < QE_TOLERANCE) return;
  const qePoint c(centre.x, centre.y, 0, signedRadius);
  int k = count;
  c.GetArcPointsByRadius(from, to, sx, m_points, k);
  count = k;
}

int32_t qeRenderer::XBufferCircle(const qePoint& centre, double radius, double density) {
  int32_t count = 0;
  XAppendPoint(centre.x + radius, centre.y, count);
  const qePoint start(centre.x + radius, centre.y);
  XAppendArc(centre, radius, start, start, density, count);
  XAppendPoint(start.x, start.y, count);
  return count;
}

int32_t qeRenderer::XFlatten(const qePolygon& polygon, double sx) {
  int32_t count = 0;
  polygon.FlattenArcsByRadius(sx, &m_points, count);
  return count;
}

// ------------------------------------------------------------------- lines

void qeRenderer::DrawClippedLine(double x1, double y1, double x2, double y2, double width,
                                 int lineType, const qeTransform& T, const qeRect& clip,
                                 int endMode) {
  if (m_painter == nullptr || (x1 == x2 && y1 == y2)) return;
  const double sx = T.GetScaleX();
  qeLine piece;
  if (IsFarSegment(x1, y1, x2, y2, sx)) {
    if (!ClipFar(x1, y1, x2, y2, clip, width)) return;
    piece = qeLine(x1, y1, x2, y2);
  } else if (!qeClipSegment(qeLine(x1, y1, x2, y2), clip.GetMinX(), clip.GetMaxX(),
                            clip.GetMinY(), clip.GetMaxY(), width, piece)) {
    return;
  }
  const Mapped a = MapPoint(T, piece.start.x, piece.start.y);
  const Mapped b = MapPoint(T, piece.end.x, piece.end.y);
  const double half = std::trunc(sx * width * 0.5);
  m_painter->DrawLine(a.x, a.y, b.x, b.y, half, lineType, endMode);
}

void qeRenderer::DrawRectOutline(const qeRect& rect, double penWidth) {
  if (m_painter == nullptr) return;
  const qeRect r = m_toPixel.GetTransformedRect(rect);
  const double half = std::trunc(m_zoom * penWidth * 0.5);
  const int type = half < 2 ? QE_LINE_CENTER : QE_LINE_FILLED;
  const double x1 = std::trunc(r.x1), y1 = std::trunc(r.y1), x2 = std::trunc(r.x2),
               y2 = std::trunc(r.y2);
  m_painter->DrawLine(x1, y1, x2, y1, half, type, QE_END_ROUND);
  m_painter->DrawLine(x2, y1, x2, y2, half, type, QE_END_ROUND);
  m_painter->DrawLine(x2, y2, x1, y2, half, type, QE_END_ROUND);
  m_painter->DrawLine(x1, y2, x1, y1, half, type, QE_END_ROUND);
}

// ------------------------------------------------------------- rings, arcs

void qeRenderer::DrawRing(int lineType, const qeTransform& T, const qePoint& centre,
                          double width) {
  if (m_painter == nullptr) return;
  const double r = std::fabs(centre.r), hw = width / 2, sx = T.GetScaleX();
  const qeRect clip = XClipRect(T, width);
  if (!qeIsRectOverlapping(SquareAbout(centre, r + hw), clip)) return;
  const bool centreLine = lineType == QE_LINE_CENTER || sx * width < 2;
  if (!centreLine && lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE) return;
  // A ring far larger than the bitmap is a true circle through the painter:
  // its chords would stray from it by pixels, and its points overflow.
  const double farRadius = 4.0 * (m_pixelRect.GetWidth() + m_pixelRect.GetHeight());
  const bool far = (r + hw) * sx > farRadius;
  if (centreLine) {
    if (far) {
      const Mapped c = MapPoint(T, centre.x, centre.y);
      m_painter->DrawCircleOutline(c.x, c.y, std::trunc(r * sx));
      return;
    }
    const int32_t count = XBufferCircle(centre, r, sx);
    XDrawBufferPolyline(T, count, true);
    return;
  }
  if (lineType == QE_LINE_OUTLINE || far) {
    XRingCircles(lineType, T, centre, r, hw, sx, true);
    return;
  }
  m_painter->NextStamp();
  const Mapped c = MapPoint(T, centre.x, centre.y);
  m_painter->MarkCircle(c.x, c.y, std::trunc((r - hw) * sx));
  const int32_t count = XBufferCircle(centre, r + hw, sx);
  XFillBuffer(T, count, SquareAbout(centre, r + hw), clip, kXFillStamped);
}

// Two circles about the mapped centre: outlines for type 3, or the stamped
// inner disc and the filled outer disc for type 1.
void qeRenderer::XRingCircles(int lineType, const qeTransform& T, const qePoint& centre,
                              double r, double hw, double sx, bool stampInner) {
  const Mapped c = MapPoint(T, centre.x, centre.y);
  const double inner = std::trunc((r - hw) * sx), outer = std::trunc((r + hw) * sx);
  if (lineType == QE_LINE_OUTLINE) {
    m_painter->DrawCircleOutline(c.x, c.y, inner);
    m_painter->DrawCircleOutline(c.x, c.y, outer);
    return;
  }
  if (stampInner) m_painter->NextStamp();
  m_painter->MarkCircle(c.x, c.y, inner);
  const bool previous = m_painter->GetStampMode();
  m_painter->SetStampMode(true);
  m_painter->DrawCircle(c.x, c.y, outer, true);
  m_painter->SetStampMode(previous);
}

void qeRenderer::DrawArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                         int lineType, const qeTransform& T, double width) {
  if (m_painter == nullptr) return;
  if (start.IsNear(QE_TOLERANCE, end)) {
    DrawRing(lineType, T, centre, width);
    return;
  }
  const double r = std::fabs(centre.r), hw = width / 2, sx = T.GetScaleX();
  const qeRect clip = XClipRect(T, width);
  int32_t count = 0;
  if (lineType == QE_LINE_CENTER || sx * width < 2) {
    XAppendPoint(start.x, start.y, count);
    XAppendArc(centre, centre.r, start, end, sx, count);
    XAppendPoint(end.x, end.y, count);
    XDrawBufferPolyline(T, count, false);
    return;
  }
  if (lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE) return;
  XArcOutline(start, centre, end, lineType, hw, sx, count);
  const qeRect box = SquareAbout(centre, r + hw);
  if (lineType == QE_LINE_FILLED) {
    XFillBuffer(T, count, box, clip, kXFill);
    const double disc = std::trunc(sx * hw);
    const Mapped s = MapPoint(T, start.x, start.y), e = MapPoint(T, end.x, end.y);
    m_painter->DrawCircle(s.x, s.y, disc, true);
    m_painter->DrawCircle(e.x, e.y, disc, true);
    return;
  }
  if (!qeIsRectInRect(box, clip)) count = ClipPointBuffer(XSafeRect(T, clip), count);
  if (count > 0) XDrawBufferPolyline(T, count, true);
}

// The outline of a thick arc in the point buffer: the outer arc from the
// start's angle to the end's, across the end (a round cap for outlines),
// the inner arc back, across the start. An inner radius below zero closes
// on the centre.
void qeRenderer::XArcOutline(const qePoint& start, const qePoint& centre, const qePoint& end,
                             int lineType, double hw, double sx, int32_t& count) {
  const double r = std::fabs(centre.r), sign = centre.r < 0 ? -1.0 : 1.0;
  const double as = qeLine(centre, start).GetAngle(QE_ANGLE_DEGREE);
  const double ae = qeLine(centre, end).GetAngle(QE_ANGLE_DEGREE);
  const double ro = r + hw, ri = std::max(r - hw, 0.0);
  auto at = [&](double radius, double angle) {
    return qePoint(centre.x + radius * qeCosDeg(angle), centre.y + radius * qeSinDeg(angle));
  };
  const qePoint outerS = at(ro, as), outerE = at(ro, ae), innerS = at(ri, as), innerE = at(ri, ae);
  const bool caps = lineType == QE_LINE_OUTLINE;
  count = 0;
  XAppendPoint(outerS.x, outerS.y, count);
  XAppendArc(centre, sign * ro, outerS, outerE, sx, count);
  XAppendPoint(outerE.x, outerE.y, count);
  if (caps) XAppendArc(end, sign * hw, outerE, innerE, sx, count);
  XAppendPoint(innerE.x, innerE.y, count);
  XAppendArc(centre, -sign * ri, innerE, innerS, sx, count);
  XAppendPoint(innerS.x, innerS.y, count);
  if (caps) XAppendArc(start, sign * hw, innerS, outerS, sx, count);
  XAppendPoint(outerS.x, outerS.y, count);
}

}  // namespace qeLibrary
