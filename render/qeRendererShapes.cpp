// Paths and sized shapes of the draw state. A filled shape draws its voids
// first, stamping them into the painter's mask, then its fill, which skips
// every stamped pixel, then its outline: each pixel is blended once and the
// voids stay open.
#include <algorithm>
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "render/qePainterClip.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

// Arcs whose ends lie this close draw nothing inside a path.
constexpr double kArcEndsNear = 9e-5;

bool OverlapsStrictly(const qePoint& a, const qePoint& b, const qeRect& r) {
  return SegmentBoxOverlapsStrictly(a.x, a.y, b.x, b.y, r);
}

// The first and the last segment of the path that draw anything (counted
// as DrawPath walks them: a straight edge or an arc, its centre and end);
// false when there is none, as for a path of one point.
bool OuterSegments(const qePolygon& path, int32_t& first, int32_t& last) {
  first = last = -1;
  if (path.GetCount() < 2) return false;
  const auto* node = path.GetVertices().GetHead();
  qePoint previous = node->value;
  for (int32_t segment = 0; (node = node->next) != nullptr; ++segment) {
    const qePoint& v = node->value;
    bool draws = false;
    if (!v.IsArc()) {
      draws = !(v.x == previous.x && v.y == previous.y);
      previous = v;
    } else {
      if (node->next == nullptr) break;
      node = node->next;
      draws = !previous.IsNear(kArcEndsNear, node->value);
      previous = node->value;
    }
    if (!draws) continue;
    if (first < 0) first = segment;
    last = segment;
  }
  return first >= 0;
}

// Moves the chosen ends of the segment a-b towards each other by `by`, never
// past its middle (a segment shorter than the width keeps a sliver of it).
void PullInEnds(qePoint& a, qePoint& b, bool atStart, bool atEnd, double by) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  const double room = length / ((atStart && atEnd) ? 2 : 1) * 0.999;
  const double k = std::min(by, room) / length;
  if (atStart) a = qePoint(a.x + dx * k, a.y + dy * k);
  if (atEnd) b = qePoint(b.x - dx * k, b.y - dy * k);
}

bool IsClosedPath(const qePolygon& polygon) {
  return polygon.IsCircle() ||
         (polygon.GetCount() >= 4 && polygon.GetAt(0) == polygon.GetAt(polygon.GetCount() - 1));
}

// The centre of a circle polygon: its one vertex, or the middle of three.
const qePoint* CircleCentre(const qePolygon& polygon) {
  if (polygon.GetCount() == 1) return &polygon.GetAt(0);
  if (polygon.GetCount() == 3) return &polygon.GetAt(1);
  return nullptr;
}

// A closed circle given by its centre alone, or as start, centre, start.
const qePoint* RingCentre(const qePolygon& outline) {
  if (outline.GetCount() == 1 && outline.GetAt(0).IsArc()) return &outline.GetAt(0);
  if (outline.GetCount() == 3 && outline.GetAt(1).IsArc() &&
      outline.GetAt(2).IsNear(QE_TOLERANCE, outline.GetAt(0)))
    return &outline.GetAt(1);
  return nullptr;
}

void MapTrunc(const qeTransform& T, const qePoint& p, double& x, double& y) {
  x = std::trunc(T.m[0] * p.x + T.m[1] * p.y + T.m[2]);
  y = std::trunc(T.m[3] * p.x + T.m[4] * p.y + T.m[5]);
}

qeRect Grown(const qeRect& r, double by) {
  return qeRect(r.GetMinX() - by, r.GetMinY() - by, r.GetMaxX() + by, r.GetMaxY() + by);
}

}  // namespace

// ------------------------------------------------------------------- paths

void qeRenderer::DrawPath(const qePolygon& path, int lineType, const qeColor& color,
                          const qeTransform& T, const qeString* text, double width, bool roundEnds) {
  if (m_painter == nullptr || path.GetCount() == 0) return;
  const double hw = width / 2;
  qeRect clip = XWorldRectOf(T);
  clip.Inflate(hw, hw, 0);
  int32_t grey = 255;
  if (text != nullptr) {
    const int32_t luminance = static_cast<int32_t>(0.11 * color.GetBlue()) +
                              static_cast<int32_t>(0.3 * color.GetRed()) +
                              static_cast<int32_t>(0.59 * color.GetGreen());
    grey = luminance > 127 ? 100 : 255;
  }
  SetPainterColor(color);
  if (lineType == QE_LINE_CENTER) {
    XDrawBufferPolyline(T, XFlatten(path, T), IsClosedPath(path));
    if (text != nullptr && path.GetCount() >= 2) XPathText(path, *text, grey, T, clip, width);
    return;
  }
  if (lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE) return;
  const int endMode = m_structure ? QE_END_SQUARE : QE_END_ROUND;
  // Round outer ends on square joins: only the first and the last segment
  // that draw anything change their outer end. Elsewhere every end is
  // round already.
  const bool rounding = roundEnds && endMode == QE_END_SQUARE;
  int32_t firstSegment = -1, lastSegment = -1;
  if (rounding && !OuterSegments(path, firstSegment, lastSegment)) {
    XDrawDot(path.GetAt(0), lineType, T, clip, width);
    return;
  }
  if (path.GetCount() < 2) return;
  // Square joins reach half the width past every vertex; at the two outer
  // ends of an open path that is half a width too long (a flush path ends at
  // its points, an extended one was lengthened when it was read), so the
  // outer ends are pulled in by as much before they are drawn.
  int32_t flushFirst = -1, flushLast = -1;
  if (!rounding && endMode == QE_END_SQUARE && hw > 0 && !IsClosedPath(path))
    OuterSegments(path, flushFirst, flushLast);
  const auto* node = path.GetVertices().GetHead();
  qePoint previous = node->value;
  for (int32_t segment = 0; (node = node->next) != nullptr; ++segment) {
    const qePoint& v = node->value;
    if (!v.IsArc()) {
      if (OverlapsStrictly(previous, v, clip)) {
        if (segment == flushFirst || segment == flushLast) {
          qePoint a = previous, b = v;
          PullInEnds(a, b, segment == flushFirst, segment == flushLast, hw);
          DrawClippedLine(a.x, a.y, b.x, b.y, width, lineType, T, clip, endMode);
        } else if (segment == firstSegment && segment != lastSegment)
          XDrawClippedLineOneRoundEnd(previous.x, previous.y, v.x, v.y, width, lineType, T, clip, true);
        else if (segment == lastSegment && segment != firstSegment)
          XDrawClippedLineOneRoundEnd(previous.x, previous.y, v.x, v.y, width, lineType, T, clip, false);
        else
          DrawClippedLine(previous.x, previous.y, v.x, v.y, width, lineType, T, clip,
                          segment == firstSegment ? QE_END_ROUND : endMode);
        if (text != nullptr)
          DrawTextAlongLine(*text, previous, v, grey, grey, grey, T, false, *text, width);
      }
      previous = v;
      continue;
    }
    if (node->next == nullptr) break;
    node = node->next;
    const qePoint& end = node->value;
    if (qeIsRectOverlapping(v.GetCircleRect(), clip) && !previous.IsNear(kArcEndsNear, end))
      DrawArc(previous, v, end, lineType, T, width);
    previous = end;
  }
}

// A path that never leaves its first point, drawn round: a dot of its
// width, as its round ends meet.
void qeRenderer::XDrawDot(const qePoint& point, int lineType, const qeTransform& T, const qeRect& clip,
                          double width) {
  if (!qeIsRectOverlapping(qeRect(point.x, point.y, point.x, point.y), clip)) return;
  double x, y;
  MapTrunc(T, point, x, y);
  const int32_t px = qePainterDC::ToPixel(x), py = qePainterDC::ToPixel(y);
  m_painter->DrawLine(px, py, px, py, std::trunc(T.GetScaleX() * width * 0.5), lineType, QE_END_ROUND);
}

void qeRenderer::XPathText(const qePolygon& path, const qeString& text, int32_t grey,
                           const qeTransform& T, const qeRect& clip, double width) {
  const auto* node = path.GetVertices().GetHead();
  qePoint previous = node->value;
  for (node = node->next; node != nullptr; node = node->next) {
    const qePoint& v = node->value;
    if (v.IsArc()) {
      if (node->next == nullptr) break;
      node = node->next;
      previous = node->value;
      continue;
    }
    if (OverlapsStrictly(previous, v, clip))
      DrawTextAlongLine(text, previous, v, grey, grey, grey, T, false, text, width);
    previous = v;
  }
}

// ------------------------------------------------------------------ shapes

void qeRenderer::DrawGfxShape(const qeGfxShape& shape, bool filled, int lineType,
                              const qeColor& fillColor, const qeColor& lineColor,
                              const qeTransform& T, bool roundEnds, bool area) {
  if (m_painter == nullptr) return;
  const double width = shape.width, sx = T.GetScaleX();
  const qeRect clip = XClipRect(T, width);
  const qePolygon* outline = shape.GetOutline();
  const bool previousStamp = m_painter->GetStampMode();
  if (outline == nullptr || outline->GetCount() == 0) {
    SetPainterColor(lineColor);
    m_painter->SetStampMode(true);
    for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i)
      if (const qePolygon* hole = shape.GetVoids().GetAt(i))
        XBareVoid(*hole, lineType, width, lineColor, T, clip, sx);
    m_painter->SetStampMode(previousStamp);
    return;
  }
  if (const qePoint* centre = RingCentre(*outline); centre != nullptr && !filled) {
    SetPainterColor(lineColor);
    DrawRing(lineType, T, *centre, width);
    return;
  }
  m_painter->SetStampMode(true);
  m_painter->NextStamp();
  SetPainterColor(lineColor);
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i)
    if (const qePolygon* hole = shape.GetVoids().GetAt(i))
      XShapeVoid(*hole, filled, lineType, width, lineColor, T, clip, sx);
  bool painted = false;
  if (filled) {
    SetPainterColor(fillColor);
    painted = XFillBuffer(T, XFlatten(*outline, T), outline->GetBounds(), clip, kXFillStamped);
  }
  SetPainterColor(lineColor);
  if (lineType == QE_LINE_CENTER && !filled) {
    XDrawBufferPolyline(T, XFlatten(*outline, T), area || IsClosedPath(*outline));
  } else if ((lineType == QE_LINE_FILLED || lineType == QE_LINE_OUTLINE) &&
             (!filled || width != 0 || !painted)) {
    DrawPath(*outline, lineType, lineColor, T, nullptr, width, roundEnds);
  }
  m_painter->SetStampMode(previousStamp);
}

// A void that needs no drawing of its own: outside the clip, or under two
// pixels across, when a stamp at its centre stands for it.
bool qeRenderer::XVoidSettled(const qePolygon& hole, double hw, const qeTransform& T, const qeRect& clip, double sx) {
  const qeRect box = Grown(hole.GetBounds(), hw);
  if (!qeIsRectOverlapping(box, clip)) return true;
  if (!(box.GetWidth() * sx < 2 && box.GetHeight() * sx < 2)) return false;
  double px, py;
  MapTrunc(T, box.GetCenter(), px, py);
  m_painter->MarkStamp(qePainterDC::ToPixel(px), qePainterDC::ToPixel(py));
  return true;
}

// One void of a shape with an outline: drawn with the shape's width in the
// line colour and, for a filled shape, stamped out of the fill to come.
void qeRenderer::XShapeVoid(const qePolygon& hole, bool filled, int lineType, double width,
                            const qeColor& lineColor, const qeTransform& T, const qeRect& clip,
                            double sx) {
  const double hw = width / 2;
  if (XVoidSettled(hole, hw, T, clip, sx)) return;
  double px, py;
  const bool stroked = !(filled && width == 0);
  if (!hole.IsCircle()) {
    if (lineType == QE_LINE_CENTER && !filled) {
      XDrawBufferPolyline(T, XFlatten(hole, T), hole.IsClosed());
    } else if ((lineType == QE_LINE_FILLED || lineType == QE_LINE_OUTLINE) && stroked) {
      DrawPath(hole, lineType, lineColor, T, nullptr, width);
    }
    if (filled) XFillBuffer(T, XFlatten(hole, T), hole.GetBounds(), clip, kXMark);
    return;
  }
  const qePoint* centre = CircleCentre(hole);
  if (centre == nullptr) return;
  const double r = std::fabs(centre->r);
  MapTrunc(T, *centre, px, py);
  if (filled) m_painter->MarkCircle(px, py, std::trunc((r - hw) * sx));
  if (lineType == QE_LINE_CENTER && !filled) {
    m_painter->DrawCircleOutline(px, py, std::trunc(r * sx));
  } else if ((lineType == QE_LINE_FILLED || lineType == QE_LINE_OUTLINE) && stroked) {
    XRingCircles(lineType, T, *centre, r, hw, sx, false);
  }
}

// One void of a shape without outline: drawn alone, nothing is cut.
void qeRenderer::XBareVoid(const qePolygon& hole, int lineType, double width,
                           const qeColor& lineColor, const qeTransform& T, const qeRect& clip,
                           double sx) {
  const double hw = width / 2;
  if (XVoidSettled(hole, hw, T, clip, sx)) return;
  double px, py;
  if (!hole.IsCircle()) {
    if (lineType == QE_LINE_CENTER || width == 0)
      XDrawBufferPolyline(T, XFlatten(hole, T), hole.IsClosed());
    else if (lineType == QE_LINE_OUTLINE)
      DrawPath(hole, lineType, lineColor, T, nullptr, width);
    return;
  }
  const qePoint* centre = CircleCentre(hole);
  if (centre == nullptr) return;
  const double r = std::fabs(centre->r);
  if (lineType != QE_LINE_CENTER && width != 0) {
    if (lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE) return;
    XRingCircles(lineType, T, *centre, r, hw, sx, true);
    return;
  }
  MapTrunc(T, *centre, px, py);
  m_painter->DrawCircleOutline(px, py, std::trunc(r * sx));
}

}  // namespace qeLibrary
