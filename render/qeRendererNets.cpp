// Drawers of the conductive objects: segments, arcs, traces, copper fills
// with their ties and hatching, and Gerber draws and flashes.
#include <algorithm>
#include <cmath>

#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrApertureShape.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"
#include "render/qeCullIndex.h"
#include "render/qePainterClip.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

// Net names are laid along lines from this pixel width on.
constexpr int32_t kLabelMinPixels = 14;
// Arc ends closer than this in x, y and z are one point: nothing to draw.
constexpr double kArcEndTolerance = 9e-5;
// Layer id of the bottom side; its label shows the conductor count.
constexpr int32_t kBottomLayer = 4094;
// Design kind of BoardStation boards, whose unfilled net shapes are left
// out of the copper.
constexpr int32_t kKindBoardStation = 0x20000;

// Range-for over a vector of pointers.
template <class T>
class Items {
 public:
  explicit Items(const qeContainerVector<T*>& v) : m_v(v) {}
  struct It {
    const qeContainerVector<T*>* v;
    int32_t i;
    const T* operator*() const { return v->GetAt(i); }
    It& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const It& o) const { return i != o.i; }
  };
  It begin() const { return {&m_v, 0}; }
  It end() const { return {&m_v, m_v.GetCount()}; }

 private:
  const qeContainerVector<T*>& m_v;
};

bool NetLabelsShown(const qeDisplayDB* display) {
  return display != nullptr && display->IsNetLabelOn() &&
         display->GetOption(QE_OPT_NET_LABEL_KIND) == 0;
}

// A disc of this radius in pixels covers the centre of at least one pixel
// wherever it lies: the smallest a flash is drawn, so that no pad vanishes.
constexpr double kLeastFlashRadius = 0.7072;

}  // namespace

int32_t qeRenderer::XPixelSize(const qeTransform& T, double length) {
  const double v = T.GetScaleX() * length;
  // Saturate instead of overflowing: only comparisons with small numbers
  // and label heights follow.
  if (!(v < 1e9)) return v > 0 ? 1000000000 : 0;
  if (!(v > -1e9)) return -1000000000;
  return static_cast<int32_t>(v);
}

bool qeRenderer::XDrawTiny(const qeRect& box, const qePoint& start, const qeColor& color,
                           const qeTransform& T) {
  const double sx = T.GetScaleX();
  if (!(box.GetWidth() * sx < 2.0 && box.GetHeight() * sx < 2.0)) return false;
  if (m_painter == nullptr) return true;
  SetPainterColor(color);
  qePoint p = start;
  T.TransformPoint(p);
  m_painter->BlendPixel(qePainterDC::ToPixel(p.x), qePainterDC::ToPixel(p.y));
  return true;
}

void qeRenderer::DrawSegment(const qeNetSeg& segment, int lineType, const qeColor& color,
                             const qeTransform& T) {
  if (m_painter == nullptr) return;
  if (XDrawTiny(segment.GetBoundBox(), segment.start, color, T)) return;
  SetPainterColor(color);
  DrawClippedLine(segment.start.x, segment.start.y, segment.end.x, segment.end.y, segment.width,
                  lineType, T, XWorldRectOf(T), segment.style);
  if (XPixelSize(T, segment.width) >= kLabelMinPixels && NetLabelsShown(m_display))
    XSegmentLabel(segment, lineType, color, T);
}

void qeRenderer::XSegmentLabel(const qeNetSeg& segment, int lineType, const qeColor& color,
                               const qeTransform& T) {
  // Dark text on a light filled line, white otherwise.
  const int32_t grey = color.GetLuminance() > 127 && lineType == QE_LINE_FILLED ? 100 : 255;
  const qeString& name = segment.GetNetName();
  const uint32_t flags = segment.GetFlags();
  const auto* owner = dynamic_cast<const qeObjCad*>(segment.GetOwner());
  const bool marked = (flags & (qeObjCad::FLAG_SELECTED | qeObjCad::FLAG_HIGHLIGHTED)) != 0 ||
                      segment.IsOwnerHighlighted() ||
                      (owner != nullptr && (owner->GetFlags() & qeObjCad::FLAG_SELECTED) != 0);
  qeString text = name;
  if (m_overlay && marked) {
    int32_t layer = segment.GetLayer();
    if (layer == kBottomLayer) {
      const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
      layer = layers != nullptr ? layers->GetConductorLayerCount() : -1;
    } else if (m_view != nullptr) {
      const int32_t mapped = m_view->GetMappedLayer(static_cast<uint32_t>(layer));
      if (mapped != 0) layer = mapped;
    }
    text.Format("(L%d) : %s", static_cast<int>(layer), static_cast<const char*>(name));
  }
  DrawTextAlongLine(text, segment.start, segment.end, grey, grey, grey, T, true, name,
                    segment.width);
}

void qeRenderer::DrawSegmentArc(const qeNetSegArc& arc, int lineType, const qeColor& color,
                                const qeTransform& T) {
  if (m_painter == nullptr) return;
  if (XDrawTiny(arc.GetBoundBox(), arc.start, color, T)) return;
  SetPainterColor(color);
  if (arc.start.IsNear(kArcEndTolerance, arc.end)) return;
  DrawArc(arc.start, arc.GetCenter(), arc.end, lineType, T, arc.width);
}

void qeRenderer::DrawTrace(const qeNetTrace& trace, int lineType, const qeColor& color,
                           const qeTransform& T) {
  if (m_painter == nullptr || trace.GetWidth() == 0) return;
  SetPainterColor(color);
  const bool label =
      NetLabelsShown(m_display) && XPixelSize(T, trace.GetWidth()) > kLabelMinPixels - 1;
  DrawPath(trace, lineType, color, T, label ? &trace.GetNetName() : nullptr, trace.GetWidth());
}

bool qeRenderer::XDrawTracePath(const qePackedPathPoint* path, int lineType, const qeColor& color) {
  if (m_structure || (lineType != QE_LINE_FILLED && lineType != QE_LINE_OUTLINE)) return false;
  const qeTransform& T = m_toPixel;
  const double width = path[0].x;
  if (m_painter == nullptr || width == 0) return true;
  // The width first: at fit view no trace is wide enough for its name,
  // and the display's options are looked up for each trace otherwise.
  if (XPixelSize(T, width) > kLabelMinPixels - 1 && NetLabelsShown(m_display)) return false;
  // The steps of DrawTrace and DrawPath for a path of straight segments
  // with round ends, in the same order and arithmetic.
  SetPainterColor(color);
  const auto count = static_cast<int32_t>(path[0].y);
  const double hw = width / 2;
  qeRect clip = XWorldRectOf(T);
  clip.Inflate(hw, hw, 0);
  XDrawClippedSegments(path + 1, count, width, lineType, T, clip);
  return true;
}

void qeRenderer::DrawFill(const qeNetFill& fill, bool filled, int lineType, const qeColor& color,
                          const qeTransform& T) {
  if (m_painter == nullptr) return;
  if (m_display != nullptr && m_display->IsPickByOutline()) {
    DrawFillEdge(fill, color, T);
    return;
  }
  SetPainterColor(color);
  const qeRect clip = XWorldRectOf(T);
  const bool boardStation = m_board != nullptr && m_board->GetDesignKind() == kKindBoardStation;
  for (const qeNetShape* shape : Items(fill.GetShapes())) {
    const qeGfxShape& geometry = *shape;
    if (!qeIsRectOverlapping(geometry.GetBoundRect(), clip)) continue;
    if (boardStation && geometry.filled == 0) continue;
    DrawGfxShape(geometry, geometry.filled != 0 && filled, lineType, color, color, T);
    for (const qeNetTie* tie : Items(shape->GetTies())) DrawLineSet(*tie, lineType, T);
  }
  for (const qeNetTie* tie : Items(fill.GetTies()))
    if (qeIsRectOverlapping(tie->GetBoundBox(), clip)) DrawLineSet(*tie, lineType, T);
  XDrawHatch(fill, lineType, color, T, clip);
  // A pour that was never flooded (a PADS pour outline with no poured
  // copper, as pcb-rnd writes its polygons) has nothing above to show: its
  // outline is drawn as an edge, as the layout tool shows it, so the area is
  // not lost from sight. It is not filled: the copper, its clearances and
  // thermals are not in the file.
  const qeNetHatch* hatch = fill.GetHatch();
  const bool empty = fill.GetShapes().GetCount() == 0 && fill.GetTies().GetCount() == 0 &&
                     (hatch == nullptr || (hatch->GetLines().GetCount() == 0 && hatch->GetShapes().GetCount() == 0));
  if (empty) DrawFillEdge(fill, color, T);
}

void qeRenderer::DrawFillEdge(const qeNetFill& fill, const qeColor& color, const qeTransform& T) {
  // A fill is an area: its edge runs all the way round, back to the first
  // point, also where the file did not repeat that point at the end (the
  // exchange format's fills do not), or the edge from the last point to
  // the first is missing from the mark.
  DrawGfxShape(fill, false, QE_LINE_CENTER, color, color, T, false, true);
}

void qeRenderer::XDrawHatch(const qeNetFill& fill, int lineType, const qeColor& color,
                            const qeTransform& T, const qeRect& clip) {
  const qeNetHatch* hatch = fill.GetHatch();
  if (hatch == nullptr) return;
  for (const qeGfxLine* line : Items(hatch->GetLines())) {
    qeRect box = line->GetRect();
    box.Inflate(line->width / 2, line->width / 2, 0);
    if (!qeIsRectOverlapping(box, clip)) continue;
    DrawClippedLine(line->start.x, line->start.y, line->end.x, line->end.y, line->width, lineType,
                    T, clip, line->style);
  }
  for (const qeGfxShape* shape : Items(hatch->GetShapes())) {
    const qePolygon* outline = shape->GetOutline();
    if (outline == nullptr) continue;
    qeRect box = outline->GetBounds();
    box.Inflate(shape->width / 2, shape->width / 2, 0);
    if (qeIsRectOverlapping(box, clip))
      DrawPath(*outline, lineType, color, T, nullptr, shape->width);
  }
}

void qeRenderer::XDrawGfxLines(const qeContainerVector<qeGfxLine*>& lines, int lineType,
                               const qeTransform& T, const qeRect& clip) {
  for (const qeGfxLine* line : Items(lines))
    DrawClippedLine(line->start.x, line->start.y, line->end.x, line->end.y, line->width, lineType,
                    T, clip, line->style);
}

void qeRenderer::DrawLineSet(const qeNetTie& tie, int lineType, const qeTransform& T) {
  if (m_painter == nullptr) return;
  XDrawGfxLines(tie.GetSpokes(), lineType, T, XWorldRectOf(T));
}

void qeRenderer::DrawGerberLine(const qeGbrLine& line, int lineType, const qeColor& color,
                                const qeTransform& T) {
  if (m_painter == nullptr) return;
  if (XDrawTiny(line.GetBoundBox(), line.start, color, T)) return;
  SetPainterColor(color);
  // The photoplotter's picture: a round aperture swept along the draw. Its
  // pixels are those whose centres the stroke covers, so that a stroke of
  // 2.7 pixels is 2 or 3 wide as the film would have it, across as along,
  // and not moved half a pixel by truncated ends.
  const bool film = line.style == QE_END_ROUND && lineType == QE_LINE_FILLED && T.GetScaleX() * line.width >= 1;
  if (line.start.x == line.end.x && line.start.y == line.end.y) {
    // A draw that ends where it starts is a dot of the round aperture.
    if (line.style != QE_END_ROUND || !(line.width > 0)) return;
    qePoint c(line.start.x, line.start.y, 0, line.width / 2);
    T.TransformPoint(c);
    if (film)
      m_painter->FillCapsule(c.x, c.y, c.x, c.y, std::fabs(c.r));
    else
      m_painter->DrawCircle(c.x, c.y, std::fabs(c.r), lineType != QE_LINE_OUTLINE && lineType != QE_LINE_CENTER);
    return;
  }
  if (!film) {
    DrawClippedLine(line.start.x, line.start.y, line.end.x, line.end.y, line.width, lineType, T, XWorldRectOf(T),
                    line.style);
    return;
  }
  double mapped[5];
  if (XMapClippedLine(line.start.x, line.start.y, line.end.x, line.end.y, line.width, T, XWorldRectOf(T), mapped,
                      true))
    m_painter->FillCapsule(mapped[0], mapped[1], mapped[2], mapped[3], mapped[4]);
}

void qeRenderer::DrawGerberFlash(const qeGbrShape& flash, bool filled, int lineType,
                                 const qeColor& color, const qeTransform& T) {
  const qeGbrAperture* aperture = flash.GetPlacedAperture();
  const qePolygon* outline = flash.GetOutline();
  if (m_painter == nullptr || aperture == nullptr || outline == nullptr || outline->GetCount() == 0)
    return;
  const bool F = filled && flash.filled != 0;
  const qePoint& P = outline->GetAt(0);
  if (flash.IsCircle()) {
    SetPainterColor(color);
    qePoint c = P;
    m_toPixel.TransformPoint(c);
    // As the round aperture's draws: the pixels whose centres the disc
    // covers, and at least the one nearest its centre.
    if (F)
      m_painter->FillCapsule(c.x, c.y, c.x, c.y, std::max(std::fabs(c.r), kLeastFlashRadius));
    else
      m_painter->DrawCircle(c.x, c.y, std::fabs(c.r), F);
  } else if (flash.IsRectangle()) {
    SetPainterColor(color);
    const double hw = aperture->sizeX / 2;
    const double hh = aperture->sizeY / 2;
    const qeRect rect(P.x - hw, P.y - hh, P.x + hw, P.y + hh);
    if (F) {
      qePoint a(rect.x1, rect.y1);
      qePoint b(rect.x2, rect.y2);
      m_toPixel.TransformPoint(a);
      m_toPixel.TransformPoint(b);
      // The pixels whose centres the pad covers, as the draws beside it; a
      // pad narrower than that on either axis keeps the pixel row or column
      // its middle falls in, so that no pad vanishes.
      double x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y), x2 = std::max(a.x, b.x), y2 = std::max(a.y, b.y);
      if (std::ceil(x1 - 0.5) >= std::ceil(x2 - 0.5)) x1 = std::floor((x1 + x2) / 2), x2 = x1 + 1;
      if (std::ceil(y1 - 0.5) >= std::ceil(y2 - 0.5)) y1 = std::floor((y1 + y2) / 2), y2 = y1 + 1;
      m_painter->FillRectByCentres(x1, y1, x2, y2);
    } else {
      DrawRectOutline(rect, 0);
    }
  } else if (flash.IsObround()) {
    // An obround is a round aperture's stroke across its long side: drawn
    // filled, its pixels are the stroke's, when the outline lies along the
    // axes as the aperture does.
    const qeRect box = outline->GetBounds();
    const double w = box.GetWidth(), h = box.GetHeight(), r = std::min(w, h) / 2;
    const bool alongAxes = std::fabs(std::max(w, h) - std::max(aperture->sizeX, aperture->sizeY)) < 1e-6 * (w + h) &&
                           std::fabs(2 * r - std::min(aperture->sizeX, aperture->sizeY)) < 1e-6 * (w + h);
    if (F && alongAxes) {
      SetPainterColor(color);
      const double cx = (box.GetMinX() + box.GetMaxX()) / 2, cy = (box.GetMinY() + box.GetMaxY()) / 2;
      qePoint a(w > h ? box.GetMinX() + r : cx, w > h ? cy : box.GetMinY() + r);
      qePoint b(w > h ? box.GetMaxX() - r : cx, w > h ? cy : box.GetMaxY() - r);
      T.TransformPoint(a);
      T.TransformPoint(b);
      m_painter->FillCapsule(a.x, a.y, b.x, b.y, std::max(T.GetScaleX() * r, kLeastFlashRadius));
    } else {
      DrawGfxShape(flash, F, lineType, color, color, T);
    }
  } else if (flash.IsPolygon()) {
    const auto& shapes = aperture->shapes;
    bool clears = false;
    for (const qeGbrApertureShape* shape : Items(shapes)) clears = clears || (shape != nullptr && shape->IsClear());
    if (!clears || !F) {
      for (const qeGbrApertureShape* shape : Items(shapes))
        if (shape != nullptr && !shape->IsClear()) DrawGfxShape(*shape, F, lineType, color, color, T);
      return;
    }
    // Walked from the last shape back: a clearing shape marks its pixels
    // and a dark one fills only what no later clearing shape marked, so
    // each shape covers the ones before it as the aperture is exposed.
    const bool previousStamp = m_painter->GetStampMode();
    m_painter->SetStampMode(true);
    m_painter->NextStamp();
    SetPainterColor(color);
    const qeRect clip = XClipRect(T, 0);
    for (int32_t k = shapes.GetCount() - 1; k >= 0; --k) {
      const qeGbrApertureShape* shape = shapes.GetAt(k);
      const qePolygon* points = shape != nullptr ? shape->GetOutline() : nullptr;
      if (points == nullptr || points->GetCount() < 3) continue;
      XFillBuffer(T, XFlatten(*points, T), points->GetBounds(), clip, shape->IsClear() ? kXMark : kXFillStamped);
    }
    m_painter->SetStampMode(previousStamp);
  }
}

}  // namespace qeLibrary
