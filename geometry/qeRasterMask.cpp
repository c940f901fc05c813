// The grid itself: sizing, labels and the cell-level drawing steps (cells,
// lines, discs, scan-filled polygons and capsules).
#include "geometry/qeRasterMask.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/qeMsg.h"
#include "geometry/qeGfxThickArc.h"
#include "geometry/qeMath.h"

namespace qeLibrary {

namespace {

constexpr int kCrossingCapacity = 500;
constexpr int kPointCapacity = 1200;
// In test mode a trace stops with the answer no once more than this many
// traced cells lie outside the region.
constexpr int32_t kTestLimit = 10;

// Degrees between the points of a circle or capsule of radius r cells.
int32_t AngleStep(int32_t r) { return r < 5 ? 45 : r < 10 ? 18 : r < 20 ? 6 : 3; }

int32_t FoldDegrees(int32_t a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

// Liang-Barsky clip of a segment to [0, w] x [0, h] in single precision.
bool ClipToGrid(float& x1, float& y1, float& x2, float& y2, float w, float h) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x1, w - x1, y1, h - y1};
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const float r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const float sx = x1, sy = y1;
  x1 = sx + t0 * dx;
  y1 = sy + t0 * dy;
  x2 = sx + t1 * dx;
  y2 = sy + t1 * dy;
  return true;
}

}  // namespace

qeRasterMask::qeRasterMask() = default;

qeRasterMask::qeRasterMask(int32_t w, int32_t h, const qeRect& world) { Reset(w, h, world); }

qeRasterMask::~qeRasterMask() = default;

bool qeRasterMask::Reset(int32_t w, int32_t h, const qeRect& world) {
  if (w == 0 || h == 0) return false;
  if (w < 0 || h < 0 || w > MAX_SIDE || h > MAX_SIDE ||
      static_cast<int64_t>(w) * h > MAX_CELLS) {
    qeMsgReport(QE_LEVEL_ERROR, "QEMSG_COMMON_MEMORYOVER");
    return false;
  }
  const double scale = std::min(w / world.GetWidth(), h / world.GetHeight());
  if (!std::isfinite(scale) || scale <= 0) return false;

  if (w != m_nWidth || h != m_nHeight) {
    try {
      std::vector<uint8_t> cells(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      m_cells.swap(cells);
    } catch (const std::bad_alloc&) {
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_COMMON_MEMORYOVER");
      return false;
    }
    m_nWidth = w;
    m_nHeight = h;
  } else {
    std::fill(m_cells.begin(), m_cells.end(), 0);
  }

  m_label = 2;
  m_nTestMode = 0;
  m_nTestCounter = 0;
  m_bTestStopped = false;
  m_crossings.clear();
  m_crossings.reserve(kCrossingCapacity);
  m_points.RemoveAll();
  m_points.SetCapacity(kPointCapacity);
  m_nPoints = 0;

  m_scale = scale;
  const qePoint centre = world.GetCenter();
  m_transform = qeTransform();
  m_transform.Scale(scale, scale);
  m_transform.Translate(w / 2.0 / scale - centre.x, h / 2.0 / scale - centre.y);
  m_area = m_transform.GetInverse().GetTransformedRect(qeRect(0, h, w, 0));
  return true;
}

uint8_t qeRasterMask::BeginRegion() {
  // Holes take label + 1, so the last usable label is 254; past it the
  // grid starts over rather than letting a label wrap to the unpainted 0.
  if (m_label + 2 > 254) {
    std::fill(m_cells.begin(), m_cells.end(), 0);
    m_label = 0;
  }
  m_label = static_cast<uint8_t>(m_label + 2);
  return m_label;
}

bool qeRasterMask::SetLabel(uint8_t label) {
  if (label < 2 || label > 254 || label % 2 != 0) return false;
  m_label = label;
  return true;
}

uint8_t qeRasterMask::GetCell(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
  return m_cells[static_cast<size_t>(x) + static_cast<size_t>(m_nWidth) * y];
}

void qeRasterMask::SetCell(int32_t x, int32_t y, bool hole) {
  if (m_bTestStopped || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
  uint8_t& cell = m_cells[static_cast<size_t>(x) + static_cast<size_t>(m_nWidth) * y];
  const uint8_t holeLabel = static_cast<uint8_t>(m_label + 1);
  if (hole) {
    cell = holeLabel;
  } else if (m_nTestMode == 0) {
    // Holes of the region stay holes.
    if (cell != holeLabel) cell = m_label;
  } else {
    m_nTestCounter += cell == m_label ? -1 : 1;
    if (m_nTestCounter > kTestLimit) m_bTestStopped = true;
  }
}

void qeRasterMask::DrawLine(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (x1 == x2 && y1 == y2) {
    if (std::fabs(x1) < 1e9 && std::fabs(y1) < 1e9)
      SetCell(static_cast<int32_t>(x1), static_cast<int32_t>(y1), false);
    return;
  }
  float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  float fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  if (!ClipToGrid(fx1, fy1, fx2, fy2, static_cast<float>(m_nWidth), static_cast<float>(m_nHeight)))
    return;
  int32_t x = static_cast<int32_t>(fx1), y = static_cast<int32_t>(fy1);
  const int32_t dx = static_cast<int32_t>(fx2) - x, dy = static_cast<int32_t>(fy2) - y;
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int32_t adx = std::abs(dx), ady = std::abs(dy);
  const bool alongX = adx >= ady;
  const int32_t major = alongX ? adx : ady, minor = alongX ? ady : adx;
  int32_t error = 2 * minor - major;
  for (int32_t i = 0; i < major; ++i) {
    SetCell(x, y, false);
    if (error >= 0) {
      if (alongX)
        y += sy;
      else
        x += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (alongX)
      x += sx;
    else
      y += sy;
  }
}

// The cells [from, to) of row y of the disc of radius r about column
// cx + 1, row cy, clipped to the grid's columns.
bool qeRasterMask::IRowSpan(int32_t y, int32_t cx, int32_t cy, int32_t r, int32_t& from,
                            int32_t& to) const {
  const double dy = static_cast<double>(y) - cy;
  const double under = static_cast<double>(r) * r - dy * dy;
  if (under < 0) return false;
  const double q = std::sqrt(under) + 0.5;
  const double centre = static_cast<double>(cx) + 1;
  // Clamped as doubles first: far outside the grid the sums leave int32.
  from = static_cast<int32_t>(std::max(centre - q, -1.0));
  to = static_cast<int32_t>(std::min(centre + q, static_cast<double>(m_nWidth)));
  from = std::max(from, 0);
  return true;
}

void qeRasterMask::DrawCircle(int32_t cx, int32_t cy, int32_t r, bool filled, bool hole) {
  if (r < 1) {
    SetCell(cx, cy, hole);
    return;
  }
  // The shape sits one column to the right of the given centre.
  const int64_t ccx = static_cast<int64_t>(cx) + 1;
  if (ccx + r < 0 || ccx - r >= m_nWidth || static_cast<int64_t>(cy) + r < 0 ||
      static_cast<int64_t>(cy) - r >= m_nHeight)
    return;

  if (!filled) {
    const int32_t step = AngleStep(r);
    double px = ccx + r, py = cy;
    for (int32_t a = step; a <= 360; a += step) {
      const double nx = ccx + r * qeCosWholeDeg(a), ny = cy + r * qeSinWholeDeg(a);
      DrawLine(px, py, nx, ny);
      px = nx;
      py = ny;
    }
    return;
  }

  const int64_t first = std::max<int64_t>(static_cast<int64_t>(cy) - r, 0);
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(cy) + r, m_nHeight - 1);
  int32_t from, to;
  for (int64_t y = first; y <= last; ++y) {
    if (!IRowSpan(static_cast<int32_t>(y), cx, cy, r, from, to) || to - from < 2) continue;
    for (int32_t x = from; x < to; ++x) SetCell(x, static_cast<int32_t>(y), hole);
  }
  // Small discs would come out with flat one-cell caps: the top and bottom
  // rows get their inner neighbour's span, shortened by 35 % at each end.
  if (r >= 40) return;
  const int64_t ends[2][2] = {{static_cast<int64_t>(cy) - r, static_cast<int64_t>(cy) - r + 1},
                              {static_cast<int64_t>(cy) + r, static_cast<int64_t>(cy) + r - 1}};
  for (const auto& row : ends) {
    if (row[0] < 0 || row[0] >= m_nHeight) continue;
    if (!IRowSpan(static_cast<int32_t>(row[1]), cx, cy, r, from, to)) continue;
    const int32_t cut = static_cast<int32_t>(0.35 * (to - from));
    for (int32_t x = from + cut; x < to - cut; ++x) SetCell(x, static_cast<int32_t>(row[0]), hole);
  }
}

void qeRasterMask::FillPolygon(const qeContainerVector<qePoint>& points, int32_t count, int32_t left,
                               int32_t bottom, int32_t right, int32_t top, bool hole) {
  if (count < 1) return;
  if (left == right && bottom == top) {
    SetCell(left, bottom, hole);
    return;
  }
  const int32_t limit = std::min(right, m_nWidth);
  const float gridTop = static_cast<float>(m_nHeight);
  // Edges from the previous point to the current one, starting with the
  // closing edge; those wholly above the grid or below row 0 never cross.
  struct Edge {
    float xPrev, yPrev, xCur, yCur;
  };
  std::vector<Edge> edges;
  edges.reserve(static_cast<size_t>(count));
  const qePoint* prev = &points.GetAt(count - 1);
  for (int32_t i = 0; i < count; ++i) {
    const qePoint& cur = points.GetAt(i);
    const Edge e{static_cast<float>(prev->x), static_cast<float>(prev->y), static_cast<float>(cur.x),
                 static_cast<float>(cur.y)};
    prev = &cur;
    if ((e.yPrev >= gridTop && e.yCur >= gridTop) || (e.yPrev < 0 && e.yCur < 0)) continue;
    edges.push_back(e);
  }

  const int32_t rowEnd = std::min(top, m_nHeight);
  for (int32_t y = std::max(bottom, 0); y < rowEnd; ++y) {
    const float fy = static_cast<float>(y);
    m_crossings.clear();
    for (const Edge& e : edges) {
      if (!((e.yPrev < fy && e.yCur >= fy) || (e.yCur < fy && e.yPrev >= fy))) continue;
      float x = e.xCur + (fy - e.yCur) * (e.xPrev - e.xCur) / (e.yPrev - e.yCur);
      // Pulled into the grid's reach (a NaN too) before the conversion.
      if (!(x > -1.0f))
        x = -1.0f;
      else if (x > static_cast<float>(m_nWidth) + 1)
        x = static_cast<float>(m_nWidth) + 1;
      m_crossings.push_back(static_cast<int32_t>(x));
    }
    std::sort(m_crossings.begin(), m_crossings.end());
    for (size_t j = 0; j + 1 < m_crossings.size(); j += 2) {
      if (m_crossings[j] >= limit) break;
      const int32_t end = std::min(m_crossings[j + 1], limit);
      for (int32_t x = std::max(m_crossings[j], 0); x < end; ++x) SetCell(x, y, hole);
    }
  }
}

void qeRasterMask::DrawCapsule(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t k,
                               bool filled) {
  const int32_t r = k + 1;
  const int32_t step = AngleStep(r);
  int32_t direction;
  if (x1 == x2)
    direction = 90;
  else if (y1 == y2)
    direction = 0;
  else {
    const bool firstLeft = x1 < x2;
    const double dx = firstLeft ? static_cast<double>(x2) - x1 : static_cast<double>(x1) - x2;
    const double dy = firstLeft ? static_cast<double>(y2) - y1 : static_cast<double>(y1) - y2;
    direction = static_cast<int32_t>(std::floor(std::atan(dy / dx) * 180.0 / 3.14159265358979323846 + 0.5));
  }
  const int32_t v = direction - 90 < 0 ? direction + 270 : direction - 90;
  // The right end (the upper end of a vertical segment) takes the first
  // half circle.
  const bool firstIsRight = x1 == x2 ? y1 > y2 : x1 > x2;
  const int32_t ax = firstIsRight ? x1 : x2, ay = firstIsRight ? y1 : y2;
  const int32_t bx = firstIsRight ? x2 : x1, by = firstIsRight ? y2 : y1;

  int32_t n = 0;
  auto halfCircle = [&](int32_t cx, int32_t cy, int32_t from, int32_t to) {
    auto put = [&](int32_t a) {
      const int32_t f = FoldDegrees(a);
      qePutPoint(m_points, n, cx + r * qeCosWholeDeg(f), cy + r * qeSinWholeDeg(f));
    };
    put(from);
    for (int32_t a = (from / step + 1) * step; a < to; a += step) put(a);
    put(to);
  };
  halfCircle(ax, ay, v, v + 180);
  halfCircle(bx, by, v + 180, v + 360);
  const qePoint firstPoint = m_points.GetAt(0);
  qePutPoint(m_points, n, firstPoint.x, firstPoint.y);
  m_nPoints = n;
  if (filled)
    IFillPoints(n, false);
  else
    IDrawChain(n, false);
}

}  // namespace qeLibrary
