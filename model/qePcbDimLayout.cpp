// Layout of a dimension: where the extension lines, the dimension lines,
// the arrowheads and the value go for two measured points and the cursor
// position.
#include <charconv>
#include <cmath>

#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/qePcbDim.h"

namespace qeLibrary {

namespace {

bool IsAngle(double angle, double value) { return std::fabs(angle - value) < QE_TOLERANCE; }

// A point of the layout frame; the along-x layout runs the along-y steps
// with the axes exchanged.
qePoint At(double a, double b, bool swapAxes) { return swapAxes ? qePoint(b, a) : qePoint(a, b); }

void SetLine(qeGfxLine& line, const qePoint& start, const qePoint& end) {
  line.Set(start.x, start.y, end.x, end.y);
}

// The measured value with three decimals, the same on every locale.
qeString FormatValue(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof(text) - 1, value,
                                    std::chars_format::fixed, 3);
  *result.ptr = '\0';
  return qeString(result.ec == std::errc() ? text : "0.000");
}

// The larger of the width and the height of the text as stroked.
double TextExtent(const qeGfxLabel& text) {
  const qeRect rect = text.GetBoundRect();
  return std::max(rect.GetWidth(), rect.GetHeight());
}

// A closed triangle: tip, the two back corners, tip again.
void SetArrow(qeGfxShape& arrow, const qePoint& tip, const qePoint& left, const qePoint& right) {
  qePolygon* outline = arrow.GetOutline();
  if (outline == nullptr) {
    outline = new qePolygon;
    arrow.SetOutline(outline);
  }
  outline->RemoveAll();
  for (const qePoint& p : {tip, left, right, tip}) outline->AddPoint(p, true);
}

}  // namespace

void qePcbDim::Layout(double x1, double y1, double x2, double y2, double px, double py,
                      double angle, const qeDimSizes& sizes) {
  if (IsIncomplete()) return;
  if (IsAngle(angle, 0) || IsAngle(angle, 180))
    XLayoutAlongAxis(x1, y1, y2, px, py, sizes, false);
  else if (IsAngle(angle, 90) || IsAngle(angle, 270))
    XLayoutAlongAxis(y1, x1, x2, py, px, sizes, true);
  else
    XLayoutAligned(x1, y1, x2, y2, px, py, sizes);
  XUpdateBoundBox();
}

// The measurement along the frame's second axis (b): the points sit at
// a = a1 and b = b1, b2; the dimension line runs at a = pa. With swapAxes
// the frame's (a, b) are the design's (y, x).
void qePcbDim::XLayoutAlongAxis(double a1, double b1, double b2, double pa, double pb,
                                const qeDimSizes& sizes, bool swapAxes) {
  const double g = sizes.gap;
  const double L = sizes.arrowLength;
  const double A = sizes.arrowWidth;
  SetLine(*m_lines[LEADER], qePoint(0, 0), qePoint(0, 0));
  *m_pPoint1 = At(a1, b1, swapAxes);
  *m_pPoint2 = At(a1, b2, swapAxes);

  const double ae = qeIsGreaterOrEqual(pa, a1) ? pa + g : pa - g;
  SetLine(*m_lines[EXT1], At(a1, b1, swapAxes), At(ae, b1, swapAxes));
  SetLine(*m_lines[EXT2], At(a1, b2, swapAxes), At(ae, b2, swapAxes));

  const double v = std::fabs(b1 - b2);
  static_cast<qeString&>(*m_pText) = FormatValue(v);
  m_pText->angle = 0;
  m_pText->BuildStrokes(nullptr);
  const double t = TextExtent(*m_pText);

  const double lo = std::min(b1, b2);
  const double hi = std::max(b1, b2);
  const double mid = (b1 + b2) / 2;
  const double reach = t + L + g;
  double tb = pb;
  if (pb > lo - reach && pb < hi + reach) {
    if (2 * reach <= v)
      tb = mid;
    else
      tb = mid > pb ? lo - reach : hi + reach;
  }
  m_pText->position = At(pa, tb, swapAxes);
  m_pText->BuildStrokes(nullptr);
  const double tlo = tb - t / 2;
  const double thi = tb + t / 2;

  const bool below = lo > thi;
  const bool above = tlo > hi;
  if (below) {
    SetLine(*m_lines[DIM1], At(pa, thi + g, swapAxes), At(pa, lo, swapAxes));
    SetLine(*m_lines[DIM2], At(pa, hi + g + L, swapAxes), At(pa, hi, swapAxes));
  } else if (above) {
    SetLine(*m_lines[DIM1], At(pa, tlo - g, swapAxes), At(pa, hi, swapAxes));
    SetLine(*m_lines[DIM2], At(pa, lo - g - L, swapAxes), At(pa, lo, swapAxes));
  } else {
    SetLine(*m_lines[DIM1], At(pa, tlo - g, swapAxes), At(pa, lo, swapAxes));
    SetLine(*m_lines[DIM2], At(pa, thi + g, swapAxes), At(pa, hi, swapAxes));
  }

  // Between the arrows the heads point outwards to the extension lines;
  // with the text outside they sit outside and point inwards.
  const double back = below || above ? -L : L;
  SetArrow(*m_pArrow1, At(pa, lo, swapAxes), At(pa + A / 2, lo + back, swapAxes),
           At(pa - A / 2, lo + back, swapAxes));
  SetArrow(*m_pArrow2, At(pa, hi, swapAxes), At(pa + A / 2, hi - back, swapAxes),
           At(pa - A / 2, hi - back, swapAxes));
}

void qePcbDim::XLayoutAligned(double x1, double y1, double x2, double y2, double px, double py,
                              const qeDimSizes& sizes) {
  // The line from the point with the smaller x to the other one (from the
  // first to the second when their x are equal).
  const bool firstIsLeft = x1 <= x2;
  const qePoint left = firstIsLeft ? qePoint(x1, y1) : qePoint(x2, y2);
  const qePoint right = firstIsLeft ? qePoint(x2, y2) : qePoint(x1, y1);
  const qeLine measured(left, right);
  const double a = measured.GetAngle(QE_ANGLE_DEGREE);
  const double yl = measured.IsVertical() ? left.y : measured.GetYAtX(px);
  const bool positionAbove = qeIsGreaterOrEqual(py, yl);
  const qePoint origin = positionAbove ? right : left;
  const double frameAngle = positionAbove ? a + 90 : a - 90;

  qeTransform toDesign;
  toDesign.Translate(origin.x, origin.y);
  toDesign.Rotate(frameAngle);
  const qeTransform toFrame = toDesign.GetInverse();
  qePoint p1(x1, y1), p2(x2, y2), pos(px, py);
  toFrame.TransformPoint(p1);
  toFrame.TransformPoint(p2);
  toFrame.TransformPoint(pos);

  XLayoutAlongAxis(p1.x, p1.y, p2.y, pos.x, pos.y, sizes, false);

  // Back to the design. The measured points are kept as given.
  *m_pPoint1 = qePoint(x1, y1);
  *m_pPoint2 = qePoint(x2, y2);
  toDesign.TransformPolygon(m_pArrow1->GetOutline());
  toDesign.TransformPolygon(m_pArrow2->GetOutline());
  for (int i = DIM1; i <= EXT2; ++i) {
    toDesign.TransformPoint(m_lines[i]->start);
    toDesign.TransformPoint(m_lines[i]->end);
  }
  toDesign.TransformPoint(m_pText->position);
  m_pText->angle = 0;
  XPlaceLeader(sizes.gap);
}

// A text beyond the ends of an aligned dimension gets a short horizontal
// leader from the nearer dimension line and stays clear of it.
void qePcbDim::XPlaceLeader(double gap) {
  qeGfxLine* lineLeft = m_lines[DIM1];
  qeGfxLine* lineRight = m_lines[DIM2];
  if (lineLeft->end.x > lineRight->end.x) std::swap(lineLeft, lineRight);
  const double tx = m_pText->position.x;
  const double w = m_pText->GetBoundRect().GetWidth();
  qeGfxLine& leader = *m_lines[LEADER];
  if (tx > lineRight->end.x) {
    const qePoint s = lineRight->start;
    SetLine(leader, s, qePoint(s.x + gap, s.y));
    m_pText->position = qePoint(s.x + gap + w, s.y);
  } else if (tx < lineLeft->end.x) {
    const qePoint s = lineLeft->start;
    SetLine(leader, s, qePoint(s.x - gap, s.y));
    m_pText->position = qePoint(s.x - gap - w, s.y);
  } else {
    SetLine(leader, qePoint(0, 0), qePoint(0, 0));
  }
  m_pText->BuildStrokes(nullptr);
}

}  // namespace qeLibrary
