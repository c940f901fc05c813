// Thick lines, scan-line polygons, circles and the double-precision entries
// of the rasteriser.
#include <algorithm>
#include <cmath>

#include "geometry/qeMath.h"
#include "geometry/qeRectClipper.h"
#include "render/qePainterClip.h"
#include "render/qePainterDC.h"

namespace qeLibrary {
namespace {

constexpr double kDegreesPerRadianThick = 57.29579143313326;  // 180 / 3.141592
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

int32_t WrapDegrees(int64_t a) {
  a %= 360;
  return static_cast<int32_t>(a < 0 ? a + 360 : a);
}

// The point at a whole-degree angle and a distance from p.
qeIntPoint AtAngle(const qeIntPoint& p, int32_t angle, double distance) {
  const int32_t a = WrapDegrees(angle);
  return {qePainterDC::ToPixel(qeCosWholeDeg(a) * distance + p.x),
          qePainterDC::ToPixel(qeSinWholeDeg(a) * distance + p.y)};
}

// Angle step of the round caps and of circles drawn as chords.
int32_t ArcStep(double size) { return size < 5 ? 45 : size < 10 ? 18 : size < 20 ? 6 : 3; }

// First end A, other end B and the start angle a0 of a segment.
void ChooseEnds(const qeIntPoint& p1, const qeIntPoint& p2, qeIntPoint& a, qeIntPoint& b,
                int32_t& a0) {
  int32_t angle;
  if (p1.x == p2.x) {
    a = p1.y >= p2.y ? p1 : p2;
    b = p1.y >= p2.y ? p2 : p1;
    angle = 450;
  } else if (p1.y == p2.y) {
    a = p1.x >= p2.x ? p1 : p2;
    b = p1.x >= p2.x ? p2 : p1;
    angle = 360;
  } else {
    a = p1.x > p2.x ? p1 : p2;
    b = p1.x > p2.x ? p2 : p1;
    const double slope = (static_cast<double>(a.y) - b.y) / (static_cast<double>(a.x) - b.x);
    angle = static_cast<int32_t>(std::trunc(std::atan(slope) * kDegreesPerRadianThick + 0.5));
  }
  a0 = angle - 90;
  if (a0 < 0) a0 += 360;
}

// Sine and cosine of an angle in degrees: the table for whole degrees.
void SinCos(double degrees, double& s, double& c) {
  const double whole = std::trunc(degrees);
  if (std::fabs(degrees - whole) < 4e-6) {
    const int32_t a = WrapDegrees(static_cast<int64_t>(whole));
    s = qeSinWholeDeg(a);
    c = qeCosWholeDeg(a);
  } else {
    s = std::sin(degrees / kDegreesPerRadian);
    c = std::cos(degrees / kDegreesPerRadian);
  }
}


}  // namespace

int32_t qePainterDC::ToPixel(double value) {
  if (!(value == value)) return 0;  // NaN
  return static_cast<int32_t>(std::clamp(value, -static_cast<double>(kPixelLimit),
                                         static_cast<double>(kPixelLimit)));
}

// ------------------------------------------------------------- thick lines

void qePainterDC::XThickOutline(const qeIntPoint& a, const qeIntPoint& b, int32_t a0,
                                double w, int32_t step, bool roundA, bool roundB) {
  m_points.clear();
  m_points.push_back(AtAngle(a, a0, w));
  if (roundA)
    for (int32_t k = a0 / step + 1; k * step < a0 + 180; ++k) m_points.push_back(AtAngle(a, k * step, w));
  m_points.push_back(AtAngle(a, a0 + 180, w));
  m_points.push_back(AtAngle(b, a0 + 180, w));
  if (roundB)
    for (int32_t k = (a0 + 180) / step + 1; k * step < a0 + 360; ++k)
      m_points.push_back(AtAngle(b, k * step, w));
  m_points.push_back(AtAngle(b, a0 + 360, w));
  m_points.push_back(m_points.front());
}

void qePainterDC::XDrawOutlineRing(bool filled) {
  const int32_t n = static_cast<int32_t>(m_points.size());
  if (filled) {
    int32_t xmin = m_points[0].x, xmax = xmin, ymin = m_points[0].y, ymax = ymin;
    for (const qeIntPoint& p : m_points) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
    // The outline is rebuilt for every line, so fill from a copy's view.
    FillPolygon(m_points.data(), n, xmin, ymin, xmax, ymax);
    return;
  }
  const std::vector<qeIntPoint> ring = m_points;
  for (int32_t i = 0; i < n; ++i) {
    const qeIntPoint& p = ring[i];
    const qeIntPoint& q = ring[(i + 1) % n];
    DrawLine(p.x, p.y, q.x, q.y, 0, QE_LINE_CENTER, QE_END_ROUND);
  }
}

void qePainterDC::DrawThickLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double halfWidth,
                                bool filled) {
  const double w = std::min(halfWidth, static_cast<double>(kPixelLimit));
  qeIntPoint a, b;
  int32_t a0;
  ChooseEnds({x1, y1}, {x2, y2}, a, b, a0);
  XThickOutline(a, b, a0, w, ArcStep(w));
  XDrawOutlineRing(filled);
}

void qePainterDC::DrawThickLineByAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       double halfWidth, bool filled) {
  const double w = std::min(halfWidth, static_cast<double>(kPixelLimit));
  double s, c;
  SinCos(std::atan2(static_cast<double>(y1) - y2, static_cast<double>(x1) - x2) * kDegreesPerRadian, s, c);
  const qeIntPoint p{ToPixel(w * c + x1), ToPixel(w * s + y1)};
  SinCos(std::atan2(static_cast<double>(y2) - p.y, static_cast<double>(x2) - p.x) * kDegreesPerRadian, s, c);
  const qeIntPoint q{ToPixel(w * c + x2), ToPixel(w * s + y2)};
  qeIntPoint a, b;
  int32_t a0;
  ChooseEnds(p, q, a, b, a0);
  m_points.clear();
  m_points.push_back(AtAngle(a, a0, w));
  m_points.push_back(AtAngle(a, a0 + 180, w));
  m_points.push_back(AtAngle(b, a0 + 180, w));
  m_points.push_back(AtAngle(b, a0 + 360, w));
  m_points.push_back(m_points.front());
  XDrawOutlineRing(filled);
}

void qePainterDC::XThickLineOneRoundEnd(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        double halfWidth, bool filled, bool roundFirst) {
  if (x1 == x2 && y1 == y2) {
    DrawThickLine(x1, y1, x2, y2, halfWidth, filled);
    return;
  }
  const double w = std::min(halfWidth, static_cast<double>(kPixelLimit));
  // Only the square end moves outwards, by the same steps as in
  // DrawThickLineByAngle, so it meets the next segment as a square end would.
  qeIntPoint p{x1, y1}, q{x2, y2};
  double s, c;
  if (roundFirst) {
    SinCos(std::atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1) * kDegreesPerRadian, s, c);
    q = {ToPixel(w * c + x2), ToPixel(w * s + y2)};
  } else {
    SinCos(std::atan2(static_cast<double>(y1) - y2, static_cast<double>(x1) - x2) * kDegreesPerRadian, s, c);
    p = {ToPixel(w * c + x1), ToPixel(w * s + y1)};
  }
  qeIntPoint a, b;
  int32_t a0;
  ChooseEnds(p, q, a, b, a0);
  const bool roundA = (a.x == p.x && a.y == p.y) == roundFirst;
  XThickOutline(a, b, a0, w, ArcStep(w), roundA, !roundA);
  XDrawOutlineRing(filled);
}

// ----------------------------------------------------------------- polygons

void qePainterDC::XScanPolygon(const qeIntPoint* pts, int32_t count, int32_t xmin, int32_t ymin,
                               int32_t xmax, int32_t ymax, bool roundHalf, SpanMode mode,
                               bool& any) {
  (void)xmin;
  if (pts == nullptr || count < 2 || !HasPixels()) return;
  ymin = std::max(ymin, 0);
  xmax = std::min(xmax, m_width);
  ymax = std::min(ymax, m_height);
  if (ymin >= ymax) return;
  // Edge table: an edge crosses the rows top < y <= bottom; horizontal
  // edges and edges wholly outside the scanned rows never cross.
  m_edges.clear();
  for (int32_t k = 0; k < count; ++k) {
    const qeIntPoint& pk = pts[k];
    const qeIntPoint& pp = pts[k == 0 ? count - 1 : k - 1];
    if (pk.y == pp.y) continue;
    const int32_t top = std::min(pk.y, pp.y), bottom = std::max(pk.y, pp.y);
    if (bottom < ymin || top >= ymax - 1) continue;
    m_edges.push_back({pk.x, pk.y, pp.x, pp.y, top, bottom});
  }
  if (m_edges.empty()) return;
  std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
  m_active.clear();
  size_t next = 0;
  const double half = roundHalf ? 0.5 : 0.0;
  for (int32_t y = ymin; y < ymax; ++y) {
    while (next < m_edges.size() && m_edges[next].top < y) m_active.push_back(static_cast<int32_t>(next++));
    m_crossings.clear();
    size_t keep = 0;
    // The first two crossings are kept in hand too: most rows of a board's
    // shapes cross two edges, and reading the pair back from the list just
    // written, as one wide load over two narrow stores, stalled every row.
    int32_t first = 0, second = 0;
    for (size_t i = 0; i < m_active.size(); ++i) {
      const Edge& e = m_edges[m_active[i]];
      if (e.bottom < y) continue;  // finished: drop from the active list
      m_active[keep++] = m_active[i];
      const double x = e.x0 + (static_cast<double>(e.x1) - e.x0) * (static_cast<double>(y) - e.y0) /
                                  (static_cast<double>(e.y1) - e.y0);
      const int32_t crossing = ToPixel(x + half);
      if (m_crossings.empty())
        first = crossing;
      else if (m_crossings.size() == 1)
        second = crossing;
      m_crossings.push_back(crossing);
    }
    m_active.resize(keep);
    if (next >= m_edges.size() && m_active.empty()) break;
    const size_t n = m_crossings.size();
    if (n < 2) continue;
    if (n == 2) {
      int32_t left = std::min(first, second), right = std::max(first, second);
      if (left >= xmax || right <= 0) continue;
      left = std::max(left, 0);
      right = std::min(right, xmax);
      if (left < right) any = true;
      XSpan(y, left, right, mode);
      continue;
    }
    // Insertion moves each crossing once into its place: swapping
    // neighbours made the compiler move them in pairs, each pair read back
    // half over the one just written.
    int32_t* c = m_crossings.data();
    if (n <= 16) {
      for (size_t i = 1; i < n; ++i) {
        const int32_t v = c[i];
        size_t j = i;
        for (; j > 0 && c[j - 1] > v; --j) c[j] = c[j - 1];
        c[j] = v;
      }
    } else {
      std::sort(m_crossings.begin(), m_crossings.end());
    }
    for (size_t i = 0; i + 1 < n; i += 2) {
      int32_t left = m_crossings[i], right = m_crossings[i + 1];
      if (left >= xmax) break;
      if (right <= 0) continue;
      left = std::max(left, 0);
      right = std::min(right, xmax);
      if (left < right) any = true;
      XSpan(y, left, right, mode);
    }
  }
}

void qePainterDC::FillPolygon(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                              int32_t xmax, int32_t ymax) {
  if (std::max(xmin, 0) == std::min(xmax, m_width) && std::max(ymin, 0) == std::min(ymax, m_height)) {
    BlendPixel(std::max(xmin, 0), std::max(ymin, 0));
    return;
  }
  bool any = false;
  XScanPolygon(points, count, xmin, ymin, xmax, ymax, false, SpanMode::kBlend, any);
}

bool qePainterDC::FillPolygonStamped(const qeIntPoint* points, int32_t count, int32_t xmin,
                                     int32_t ymin, int32_t xmax, int32_t ymax) {
  const bool previous = m_stampMode;
  m_stampMode = true;
  bool any = false;
  XScanPolygon(points, count, xmin, ymin, xmax, ymax, true, SpanMode::kBlendStamped, any);
  m_stampMode = previous;
  return any;
}

void qePainterDC::MarkPolygon(const qeIntPoint* points, int32_t count, int32_t xmin, int32_t ymin,
                              int32_t xmax, int32_t ymax) {
  bool any = false;
  XScanPolygon(points, count, xmin, ymin, xmax, ymax, true, SpanMode::kMark, any);
}

// ------------------------------------------------------------------ circles

void qePainterDC::XDisc(int32_t cx, int32_t cy, int32_t r, SpanMode mode) {
  const int64_t ccx = static_cast<int64_t>(cx) + 1;
  if (ccx - r > m_width || ccx + r < 0 || static_cast<int64_t>(cy) - r > m_height ||
      static_cast<int64_t>(cy) + r < 0)
    return;
  const int64_t first = std::max<int64_t>(static_cast<int64_t>(cy) - r, 0);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(cy) + r, static_cast<int64_t>(m_height) + 1);
  const bool clipped = first != static_cast<int64_t>(cy) - r || last != static_cast<int64_t>(cy) + r;
  const double rr = static_cast<double>(r) * r;
  auto span = [&](int64_t y, int64_t& left, int64_t& right) {
    const double d = static_cast<double>(y - cy);
    if (d * d > rr) {  // a row beyond the disc (the row above a radius-0 disc)
      left = right = 0;
      return;
    }
    const double h = std::sqrt(rr - d * d) + 0.5;
    left = static_cast<int64_t>(std::max(std::trunc(ccx - h), 0.0));
    right = static_cast<int64_t>(std::min(std::trunc(ccx + h), static_cast<double>(m_width)));
  };
  const bool complete = r < 40 && !clipped;
  for (int64_t y = first; y <= last && y < m_height; ++y) {
    int64_t left, right;
    span(y, left, right);
    if (right - left > 1) XSpan(static_cast<int32_t>(y), static_cast<int32_t>(left), static_cast<int32_t>(right), mode);
    if (!complete) continue;
    if (y == first + 1) {
      const int64_t k = static_cast<int64_t>((right - left) * 0.35);
      XSpan(static_cast<int32_t>(first), static_cast<int32_t>(left + k), static_cast<int32_t>(right - k), mode);
    }
    if (y == last) {
      int64_t l2, r2;
      span(y - 1, l2, r2);
      const int64_t k = static_cast<int64_t>((r2 - l2) * 0.35);
      XSpan(static_cast<int32_t>(y), static_cast<int32_t>(l2 + k), static_cast<int32_t>(r2 - k), mode);
    }
  }
}

void qePainterDC::DrawCircle(int32_t cx, int32_t cy, int32_t radius, bool filled) {
  if (radius < 1) BlendPixel(cx, cy);
  const int32_t ccx = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(cx) + 1, INT32_MAX));
  if (filled)
    XDisc(cx, cy, radius, SpanMode::kBlend);
  else
    DrawCircleOutline(ccx, cy, radius);
}

void qePainterDC::MarkCircle(int32_t cx, int32_t cy, int32_t radius) {
  if (radius < 1) MarkStamp(cx, cy);
  XDisc(cx, cy, radius, SpanMode::kMark);
}

void qePainterDC::DrawCircleOutline(int32_t cx, int32_t cy, int32_t r) {
  // A circle wholly beside the bitmap draws nothing; past this test every
  // point of a small circle is a small number.
  const int64_t ar = r < 0 ? -static_cast<int64_t>(r) : r;
  if (static_cast<int64_t>(cx) - ar > m_width || static_cast<int64_t>(cx) + ar < 0 ||
      static_cast<int64_t>(cy) - ar > m_height || static_cast<int64_t>(cy) + ar < 0)
    return;
  if (r < m_width) {
    int32_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
      const int32_t px[8] = {cx + x, cx - x, cx + x, cx - x, cx + y, cx - y, cx + y, cx - y};
      const int32_t py[8] = {cy + y, cy + y, cy - y, cy - y, cy + x, cy + x, cy - x, cy - x};
      for (int i = 0; i < 8; ++i) BlendPixel(px[i], py[i]);
      ++x;
      if (d >= 0) {
        --y;
        d += 2 * (x - y) + 1;
      } else {
        d += 2 * x + 1;
      }
    }
    return;
  }
  // Far larger than the bitmap: chords. Up to a few bitmap sizes the whole
  // circle in fixed steps; beyond that only the arc that can reach the
  // bitmap, in at most 120 chords, so deep zoom costs no more pieces and the
  // chords stay within a pixel of the circle.
  const double rr = r;
  const int32_t step = ArcStep(rr);
  if (rr <= 4.0 * (static_cast<double>(m_width) + m_height)) {
    const qeIntPoint c{cx, cy};
    for (int32_t i = 0; i < 360; i += step) {
      const qeIntPoint p = AtAngle(c, i, rr), q = AtAngle(c, i + step, rr);
      DrawThinLine(p.x, p.y, q.x, q.y);
    }
    return;
  }
  XArcChords(cx, cy, rr);
}

void qePainterDC::XArcChords(double cx, double cy, double rr) {
  // The bitmap seen from the centre (which lies outside it, or the circle
  // could not reach it) spans less than half a turn.
  const double corners[4][2] = {{-1.0, -1.0}, {m_width + 1.0, -1.0}, {-1.0, m_height + 1.0},
                                {m_width + 1.0, m_height + 1.0}};
  const double mid = std::atan2(m_height / 2.0 - cy, m_width / 2.0 - cx);
  double lo = 0, hi = 0, farthest = 0;
  for (const auto& k : corners) {
    const double a = std::remainder(std::atan2(k[1] - cy, k[0] - cx) - mid, 2 * kPi);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
    farthest = std::max(farthest, std::hypot(k[0] - cx, k[1] - cy));
  }
  const double nearest = std::hypot(cx - std::clamp<double>(cx, -1, m_width + 1),
                                    cy - std::clamp<double>(cy, -1, m_height + 1));
  if (rr < nearest - 1 || rr > farthest + 1) return;
  const int kChords = 120;
  double px = cx + rr * std::cos(mid + lo), py = cy + rr * std::sin(mid + lo);
  for (int i = 1; i <= kChords; ++i) {
    const double a = mid + lo + (hi - lo) * i / kChords;
    const double qx = cx + rr * std::cos(a), qy = cy + rr * std::sin(a);
    double x1 = px, y1 = py, x2 = qx, y2 = qy;
    if (ClipDouble(x1, y1, x2, y2, -1, -1, m_width + 1.0, m_height + 1.0))
      DrawThinLine(ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2));
    px = qx;
    py = qy;
  }
}

// ------------------------------------------------------- double-precision

void qePainterDC::DrawLine(double x1, double y1, double x2, double y2, double halfWidth, int type,
                           int endMode) {
  if (!(halfWidth == halfWidth)) return;
  const double w = std::clamp(halfWidth, 0.0, static_cast<double>(kPixelLimit) / 4);
  if ((endMode == QE_END_ROUND || endMode == QE_END_SQUARE) && !XIsThick(w, type) && ThinLineIfInside(x1, y1, x2, y2))
    return;
  const double margin = w + 2;
  // Whole-pixel ends a pixel or more inside the clip box are what the clip
  // gives back unchanged (no edge cuts, and an end moved by a zero ratio of
  // a whole-pixel difference stays where it is): the usual case of a label
  // stroke or a short trace, spared the clip.
  const double left = 1 - margin, right = m_width + margin - 1, bottom = m_height + margin - 1;
  const bool inside = x1 >= left && x1 <= right && x2 >= left && x2 <= right && y1 >= left && y1 <= bottom &&
                      y2 >= left && y2 <= bottom && x1 == std::trunc(x1) && y1 == std::trunc(y1) &&
                      x2 == std::trunc(x2) && y2 == std::trunc(y2);
  if (!inside && !ClipDouble(x1, y1, x2, y2, -margin, -margin, m_width + margin, m_height + margin)) return;
  DrawLine(ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2), w, type, endMode);
}

// Whether a circle in double coordinates is small and near enough for the
// integer forms; beyond that it is drawn in double.
bool qePainterDC::XIsNearCircle(double cx, double cy, double r) {
  const double limit = static_cast<double>(kPixelLimit) / 4;
  return r <= limit && std::fabs(cx) <= limit && std::fabs(cy) <= limit;
}

bool qePainterDC::XMissesCircle(double cx, double cy, double r) const {
  return !(cx == cx && cy == cy && r == r) || cx + 1 - r > m_width + 1 || cx + 1 + r < -1 ||
         cy - r > m_height + 1 || cy + r < -1;
}

void qePainterDC::DrawCircle(double cx, double cy, double radius, bool filled) {
  const double r = std::max(radius, 0.0);
  if (XMissesCircle(cx, cy, r)) return;
  if (XIsNearCircle(cx, cy, r)) {
    DrawCircle(ToPixel(cx), ToPixel(cy), ToPixel(r), filled);
    return;
  }
  if (!filled) {
    XArcChords(cx + 1, cy, r);
    return;
  }
  XDiscRows(cx, cy, r, SpanMode::kBlend);
}

void qePainterDC::DrawCircleOutline(double cx, double cy, double radius) {
  const double r = std::fabs(radius);
  if (XMissesCircle(cx - 1, cy, r)) return;
  if (XIsNearCircle(cx, cy, r)) {
    DrawCircleOutline(ToPixel(cx), ToPixel(cy), ToPixel(radius));
    return;
  }
  XArcChords(cx, cy, r);
}

void qePainterDC::MarkCircle(double cx, double cy, double radius) {
  if (!(radius == radius)) return;
  if (XIsNearCircle(cx, cy, std::fabs(radius))) {
    MarkCircle(ToPixel(cx), ToPixel(cy), ToPixel(radius));
    return;
  }
  if (radius < 0 || XMissesCircle(cx, cy, radius)) return;
  XDiscRows(cx, cy, radius, SpanMode::kMark);
}

// Rows of a disc in double, clipped to the bitmap: the far form of XDisc.
void qePainterDC::XDiscRows(double cx, double cy, double r, SpanMode mode) {
  for (int32_t y = 0; y < m_height; ++y) {
    const double d = y - cy;
    if (std::fabs(d) > r) continue;
    const double h = std::sqrt(r * r - d * d) + 0.5;
    const double left = std::max(std::trunc(cx + 1 - h), 0.0);
    const double right = std::min(std::trunc(cx + 1 + h), static_cast<double>(m_width));
    if (right - left <= 1) continue;
    XSpan(y, static_cast<int32_t>(left), static_cast<int32_t>(right), mode);
  }
}

void qePainterDC::FillPolygon(const qeContainerVector<qePoint>& points, int32_t count) {
  count = std::min(count, points.GetCount());
  if (count < 3 || !HasPixels()) return;
  // A square around the bitmap keeps every vertex a small integer; edges
  // the clip adds lie outside the bitmap, so the fill inside is unchanged.
  const double margin = 2;
  const double side = std::max(m_width, m_height) + 2 * margin;
  qeRectClipper clipper(-margin, -margin, side, side);
  const int32_t n = clipper.Clip(points, count, m_clipped);
  if (n < 3) return;
  m_converted.resize(static_cast<size_t>(n));
  int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
  for (int32_t i = 0; i < n; ++i) {
    const qePoint& p = m_clipped.GetAt(i);
    const qeIntPoint q{ToPixel(p.x), ToPixel(p.y)};
    m_converted[static_cast<size_t>(i)] = q;
    xmin = std::min(xmin, q.x);
    ymin = std::min(ymin, q.y);
    xmax = std::max(xmax, q.x);
    ymax = std::max(ymax, q.y);
  }
  FillPolygon(m_converted.data(), n, xmin, ymin, xmax, ymax);
}

// ------------------------------------------------------ pixel-centre fills

namespace {

// The first and the one past the last pixel whose centre lies in [lo, hi).
void CentreRange(double lo, double hi, double limit, int32_t& first, int32_t& end) {
  first = static_cast<int32_t>(std::clamp(std::ceil(lo - 0.5), 0.0, limit));
  end = static_cast<int32_t>(std::clamp(std::ceil(hi - 0.5), 0.0, limit));
}

}  // namespace

void qePainterDC::FillCapsule(double x1, double y1, double x2, double y2, double radius) {
  if (!HasPixels() || !(radius > 0) || !std::isfinite(x1 + y1 + x2 + y2 + radius)) return;
  int32_t row, rowEnd;
  CentreRange(std::min(y1, y2) - radius, std::max(y1, y2) + radius, m_height, row, rowEnd);
  const double dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  // The unit normal and the band's four corners: the capsule is the band
  // with a disc at each end, and on each row the union of the three
  // intervals (the capsule is convex).
  const double nx = length > 0 ? -dy / length * radius : 0, ny = length > 0 ? dx / length * radius : 0;
  const double ends[2][2] = {{x1, y1}, {x2, y2}};
  const double band[4][2] = {{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  for (; row < rowEnd; ++row) {
    const double y = row + 0.5;
    double lo = INFINITY, hi = -INFINITY;
    for (const double* c : ends) {
      const double d = y - c[1];
      if (std::fabs(d) > radius) continue;
      const double h = std::sqrt(radius * radius - d * d);
      lo = std::min(lo, c[0] - h);
      hi = std::max(hi, c[0] + h);
    }
    if (length > 0) {
      for (int k = 0; k < 4; ++k) {
        const double* a = band[k];
        const double* b = band[(k + 1) % 4];
        if ((a[1] - y) * (b[1] - y) > 0 || a[1] == b[1]) continue;
        const double x = a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
    if (!(lo < hi)) continue;
    int32_t first, end;
    CentreRange(lo, hi, m_width, first, end);
    XSpan(row, first, end, SpanMode::kBlend);
  }
}

void qePainterDC::FillRectByCentres(double x1, double y1, double x2, double y2) {
  if (!HasPixels() || !std::isfinite(x1 + y1 + x2 + y2)) return;
  int32_t row, rowEnd, first, end;
  CentreRange(std::min(y1, y2), std::max(y1, y2), m_height, row, rowEnd);
  CentreRange(std::min(x1, x2), std::max(x1, x2), m_width, first, end);
  for (; row < rowEnd; ++row) XSpan(row, first, end, SpanMode::kBlend);
}

}  // namespace qeLibrary
