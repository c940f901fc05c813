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
#include <cstdint>
#include <cstring>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeLine.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRectClipper.h"
#include "render/qeCullIndex.h"
#include "render/qePainterClip.h"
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
                            const qePoint& to, const qeTransform& T, int32_t& count) {
  if (std::fabs(signedRadius) < QE_TOLERANCE) return;
  // A coordinate that is no number (damaged input) gives no chord points.
  if (!std::isfinite(signedRadius) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
      !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) ||
      !std::isfinite(to.y))
    return;
  const double sx = T.GetScaleX();
  const double farRadius = 4.0 * (m_pixelRect.GetWidth() + m_pixelRect.GetHeight());
  if (std::fabs(signedRadius) * sx > farRadius) {
    XAppendFarArc(centre, signedRadius, from, to, T, count);
    return;
  }
  const qePoint c(centre.x, centre.y, 0, signedRadius);
  int k = count;
  c.GetArcPointsByRadius(from, to, sx, m_points, k);
  count = k;
}

// An arc far larger than the bitmap: its fixed chords (at most 180 per
// circle) would stray from it by many pixels where it crosses the bitmap.
// Across the angles under which the bitmap's area is seen from the centre
// the chords are made short enough to stay within a quarter pixel of the
// arc; elsewhere they take 2 degrees, and lying in other angular sectors
// they cannot cross the bitmap. As with the fixed chords, the end points
// themselves are not written.
void qeRenderer::XAppendFarArc(const qePoint& centre, double signedRadius, const qePoint& from,
                               const qePoint& to, const qeTransform& T, int32_t& count) {
  constexpr double kTwoPi = 2 * 3.14159265358979323846;
  constexpr double kCoarse = kTwoPi / 180;
  const double r = std::fabs(signedRadius), dir = signedRadius > 0 ? 1.0 : -1.0;
  const double as = std::atan2(from.y - centre.y, from.x - centre.x);
  const double ae = std::atan2(to.y - centre.y, to.x - centre.x);
  double span = dir * (ae - as);
  while (span <= 0) span += kTwoPi;
  if (from.IsNear(QE_TOLERANCE, to)) span = kTwoPi;
  const qeRect window = XWorldRectOf(T);
  const qePoint mid = window.GetCenter();
  const double m = std::atan2(mid.y - centre.y, mid.x - centre.x);
  double lo = 0, hi = 0;
  const qePoint corners[4] = {window.GetTopLeft(), window.GetTopRight(), window.GetBottomLeft(),
                              window.GetBottomRight()};
  for (const qePoint& k : corners) {
    const double a = std::remainder(std::atan2(k.y - centre.y, k.x - centre.x) - m, kTwoPi);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  const double fine = std::min(kCoarse, std::sqrt(2.0 / (r * T.GetScaleX())));
  if (!(fine > 0) || !(span > 0)) return;
  lo -= fine;
  hi += fine;
  // The window spans at most half a turn and the fine step is at least
  // 1e-9 radians at any radius a double can carry into pixels; the bound
  // only guards the buffer against a transform that is no number.
  constexpr int32_t kMostPoints = 100000;
  for (double t = 0; count < kMostPoints;) {
    const double rel = std::remainder(as + dir * t - m, kTwoPi);
    double step = kCoarse;
    if (rel >= lo && rel <= hi) {
      step = fine;
    } else if (dir > 0 && rel < lo && rel + kCoarse > lo) {
      step = lo - rel;  // land on the window's first angle
    } else if (dir < 0 && rel > hi && rel - kCoarse < hi) {
      step = rel - hi;
    }
    t += std::max(step, fine * 0.5);
    if (t >= span) break;
    const double a = as + dir * t;
    XAppendPoint(centre.x + r * std::cos(a), centre.y + r * std::sin(a), count);
  }
}

int32_t qeRenderer::XBufferCircle(const qePoint& centre, double radius, const qeTransform& T) {
  int32_t count = 0;
  XAppendPoint(centre.x + radius, centre.y, count);
  const qePoint start(centre.x + radius, centre.y);
  XAppendArc(centre, radius, start, start, T, count);
  XAppendPoint(start.x, start.y, count);
  return count;
}

// The polygon's vertices with every arc replaced by its chord points, as
// qePolygon::FlattenArcsByRadius at density sx does, arcs far larger than
// the bitmap excepted (XAppendFarArc).
int32_t qeRenderer::XFlatten(const qePolygon& polygon, const qeTransform& T) {
  constexpr double kPolygonArcEndsNear = 9e-5;
  int32_t count = 0;
  const bool circle = polygon.IsCircle();
  const auto* before = static_cast<const qeNodeLinear<qePoint>*>(nullptr);
  for (const auto* n = polygon.GetVertices().GetHead(); n != nullptr; before = n, n = n->next) {
    const qePoint& v = n->value;
    if (!v.IsArc()) {
      XAppendPoint(v.x, v.y, count);
    } else if (before != nullptr && n->next != nullptr) {
      const qePoint& start = before->value;
      const qePoint& end = n->next->value;
      if (!start.IsNear(kPolygonArcEndsNear, end) || circle) XAppendArc(v, v.r, start, end, T, count);
    }
  }
  return count;
}

// ------------------------------------------------------------------- lines

void qeRenderer::DrawClippedLine(double x1, double y1, double x2, double y2, double width,
                                 int lineType, const qeTransform& T, const qeRect& clip,
                                 int endMode) {
  double line[5];
  if (XMapClippedLine(x1, y1, x2, y2, width, T, clip, line))
    m_painter->DrawLine(line[0], line[1], line[2], line[3], line[4], lineType, endMode);
}

void qeRenderer::XDrawClippedLineOneRoundEnd(double x1, double y1, double x2, double y2, double width,
                                             int lineType, const qeTransform& T, const qeRect& clip,
                                             bool roundFirst) {
  double line[5];
  if (XMapClippedLine(x1, y1, x2, y2, width, T, clip, line))
    m_painter->DrawLineOneRoundEnd(line[0], line[1], line[2], line[3], line[4], lineType, roundFirst);
}

bool qeRenderer::XMapClippedLine(double x1, double y1, double x2, double y2, double width,
                                 const qeTransform& T, const qeRect& clip, double line[5], bool exact) {
  if (m_painter == nullptr || (x1 == x2 && y1 == y2)) return false;
  // An end or a width that is no finite number (damaged input) has no line.
  if (!std::isfinite(x1 + y1 + x2 + y2 + width)) return false;
  const double sx = T.GetScaleX();
  qeLine piece;
  if (IsFarSegment(x1, y1, x2, y2, sx)) {
    if (!ClipFar(x1, y1, x2, y2, clip, width)) return false;
    piece = qeLine(x1, y1, x2, y2);
  } else if (!qeClipSegment(qeLine(x1, y1, x2, y2), clip.GetMinX(), clip.GetMaxX(),
                            clip.GetMinY(), clip.GetMaxY(), width, piece)) {
    return false;
  }
  if (exact) {
    qePoint a(piece.start.x, piece.start.y), b(piece.end.x, piece.end.y);
    T.TransformPoint(a);
    T.TransformPoint(b);
    line[0] = a.x, line[1] = a.y, line[2] = b.x, line[3] = b.y;
    line[4] = sx * width * 0.5;
    return true;
  }
  const Mapped a = MapPoint(T, piece.start.x, piece.start.y);
  const Mapped b = MapPoint(T, piece.end.x, piece.end.y);
  line[0] = a.x;
  line[1] = a.y;
  line[2] = b.x;
  line[3] = b.y;
  line[4] = std::trunc(sx * width * 0.5);
  return true;
}

void qeRenderer::XDrawClippedSegments(const qePackedPathPoint* first, int32_t count, double width, int lineType,
                                      const qeTransform& T, const qeRect& clip) {
  const double sx = T.GetScaleX();
  const double half = std::trunc(sx * width * 0.5);
  // The steps of DrawClippedLine for each segment in their order and
  // arithmetic, without the calls between: a board at fit view is mostly
  // traces of a few pixels, each segment mapped, tested and passed on
  // through several calls otherwise. The mapped ends of a segment are kept
  // for the next one, which mostly starts where it ended.
  const double xMin = clip.GetMinX(), xMax = clip.GetMaxX(), yMin = clip.GetMinY(), yMax = clip.GetMaxY();
  // The design point whose mapping is `mapped`, by its bits.
  uint64_t keptX = 0, keptY = 0;
  bool kept = false;
  Mapped mapped{0, 0};
  const qePackedPathPoint* previous = first;
  for (int32_t k = 1; k < count; ++k) {
    const qePackedPathPoint* v = previous + 1;
    const double x1 = previous->x, y1 = previous->y, x2 = v->x, y2 = v->y;
    previous = v;
    if (!SegmentBoxOverlapsStrictly(x1, y1, x2, y2, clip) || (x1 == x2 && y1 == y2) ||
        !std::isfinite(x1 + y1 + x2 + y2 + width))
      continue;
    if (IsFarSegment(x1, y1, x2, y2, sx)) {
      DrawClippedLine(x1, y1, x2, y2, width, lineType, T, clip, QE_END_ROUND);
      continue;
    }
    qeLine piece;
    if (!qeClipSegment(qeLine(x1, y1, x2, y2), xMin, xMax, yMin, yMax, width, piece)) continue;
    uint64_t bitsX, bitsY;
    std::memcpy(&bitsX, &piece.start.x, sizeof bitsX);
    std::memcpy(&bitsY, &piece.start.y, sizeof bitsY);
    const Mapped a = kept && bitsX == keptX && bitsY == keptY ? mapped : MapPoint(T, piece.start.x, piece.start.y);
    const Mapped b = MapPoint(T, piece.end.x, piece.end.y);
    std::memcpy(&keptX, &piece.end.x, sizeof keptX);
    std::memcpy(&keptY, &piece.end.y, sizeof keptY);
    mapped = b;
    kept = true;
    m_painter->DrawLine(a.x, a.y, b.x, b.y, half, lineType, QE_END_ROUND);
  }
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
    const int32_t count = XBufferCircle(centre, r, T);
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
  const int32_t count = XBufferCircle(centre, r + hw, T);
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
    XAppendArc(centre, centre.r, start, end, T, count);
    XAppendPoint(end.x, end.y, count);
    XDrawBufferPolyline(T, count, false);
    return;
  }
  if (lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE) return;
  XArcOutline(start, centre, end, lineType, hw, T, count);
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
                             int lineType, double hw, const qeTransform& T, int32_t& count) {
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
  XAppendArc(centre, sign * ro, outerS, outerE, T, count);
  XAppendPoint(outerE.x, outerE.y, count);
  if (caps) XAppendArc(end, sign * hw, outerE, innerE, T, count);
  XAppendPoint(innerE.x, innerE.y, count);
  XAppendArc(centre, -sign * ri, innerE, innerS, T, count);
  XAppendPoint(innerS.x, innerS.y, count);
  if (caps) XAppendArc(start, sign * hw, innerS, outerS, T, count);
  XAppendPoint(outerS.x, outerS.y, count);
}

}  // namespace qeLibrary
