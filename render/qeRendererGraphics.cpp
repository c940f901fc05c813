// Drawers of the board's non-conductive graphics: shapes with their text
// boxes and arrows, stroke labels, dimensions, reviews with their replies,
// component labels, and the move preview and origin marker the design view
// draws on its overlay state.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

constexpr int32_t kKindTextBox = 0;
constexpr int32_t kKindLine = 1;
constexpr int32_t kKindArrow = 2;
constexpr int32_t kKindDoubleArrow = 3;
constexpr uint32_t kFlagHovered = 16;
// The pixel ends of the strokes a label has drawn, by a hash of the ends:
// a slot holds the last ends that hashed to it. Ends are compared by their
// bits, so -0 and 0 (or two NaNs) never stand for each other.
constexpr int32_t kStrokeSlots = 32;
struct StrokeEnds {
  uint64_t bits[4];
  bool used = false;
};

// Whether these ends are in their slot already; if not, they take it.
bool SeenStroke(StrokeEnds* slots, double x1, double y1, double x2, double y2) {
  StrokeEnds ends;
  const double v[4] = {x1, y1, x2, y2};
  std::memcpy(ends.bits, v, sizeof v);
  ends.used = true;
  const uint64_t h = (ends.bits[0] * 0x9E3779B97F4A7C15ull) ^ (ends.bits[1] * 0xC2B2AE3D27D4EB4Full) ^
                     (ends.bits[2] * 0x165667B19E3779F9ull) ^ (ends.bits[3] * 0x27D4EB2F165667C5ull);
  StrokeEnds& slot = slots[(h >> 32) % kStrokeSlots];
  if (slot.used && std::memcmp(slot.bits, ends.bits, sizeof ends.bits) == 0) return true;
  slot = ends;
  return false;
}

// A point's pixel x and y as a stroke's end: where the truncated values
// lie within 2^31 (whole), as 32-bit integers with the signs of the values
// before truncation (a value in (-1, 0] truncates to -0), else as doubles.
struct MappedEnd {
  double x = 0, y = 0;
  int32_t ix = 0, iy = 0;
  int32_t signs = 0;  // bit 0 x, bit 1 y
  bool whole = false;
  double X() const { return whole ? Whole(ix, signs & 1) : x; }
  double Y() const { return whole ? Whole(iy, signs & 2) : y; }

 private:
  // The integer's double with the value's sign bit put on: only a zero
  // can lack the value's sign (a value in (-1, 0)), so this is -0 there
  // and the integer elsewhere, without a branch.
  static double Whole(int32_t v, int32_t negative) {
    const double d = v;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits |= static_cast<uint64_t>(negative != 0) << 63;
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
  }
};

// A stroke's pixel ends under a transform: each end's x and y as the
// transform maps a point (m0 x + m1 y + m2, m3 x + m4 y + m5, products
// summed left to right), truncated toward zero. With SSE2 both ends go
// through the matrix together, the same operations in the same order on
// each lane, so every result has the bits of the scalar form; truncation
// by the 32-bit conversion, with the value's sign put back, is std::trunc
// to the bit (-0 included) wherever the value lies within 2^31, and the
// scalar form takes the rest. A board at fit view draws millions of
// strokes, most of them folding onto a pixel drawn already, so mapping
// them is much of a label's cost.
class StrokeMap {
 public:
  explicit StrokeMap(const qeTransform& T) : m_T(T) {
#if defined(__SSE2__)
    for (int k = 0; k < 6; ++k) m_m[k] = _mm_set1_pd(T.m[k]);
    for (int k = 0; k < 3; ++k) m_rows[k] = _mm_setr_pd(T.m[k], T.m[k + 3]);
#endif
  }
  // One point's pixel x and y, as the ends of a stroke are mapped: here
  // the lanes are the point's x and y.
  void operator()(const qePackedPathPoint& p, MappedEnd& end) const {
    end.whole = false;
#if defined(__SSE2__)
    const __m128d v = _mm_add_pd(
        _mm_add_pd(_mm_mul_pd(m_rows[0], _mm_set1_pd(p.x)), _mm_mul_pd(m_rows[1], _mm_set1_pd(p.y))), m_rows[2]);
    const __m128d sign = _mm_set1_pd(-0.0);
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, v), _mm_set1_pd(2147483648.0))) == 3) {
      // The doubles are made from these only when a stroke needs them.
      const __m128i whole = _mm_cvttpd_epi32(v);
      end.signs = _mm_movemask_pd(v);
      end.ix = _mm_cvtsi128_si32(whole);
      end.iy = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
      end.whole = true;
      return;
    }
    double lanes[2];
    _mm_storeu_pd(lanes, v);
    end.x = std::trunc(lanes[0]);
    end.y = std::trunc(lanes[1]);
#else
    end.x = std::trunc(m_T.m[0] * p.x + m_T.m[1] * p.y + m_T.m[2]);
    end.y = std::trunc(m_T.m[3] * p.x + m_T.m[4] * p.y + m_T.m[5]);
#endif
  }
  void operator()(const qeStrokeSegment& s, double& ax, double& ay, double& bx, double& by) const {
#if defined(__SSE2__)
    const __m128d start = _mm_loadu_pd(&s.x1), end = _mm_loadu_pd(&s.x2);
    const __m128d xs = _mm_unpacklo_pd(start, end), ys = _mm_unpackhi_pd(start, end);
    const __m128d x = _mm_add_pd(_mm_add_pd(_mm_mul_pd(m_m[0], xs), _mm_mul_pd(m_m[1], ys)), m_m[2]);
    const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(m_m[3], xs), _mm_mul_pd(m_m[4], ys)), m_m[5]);
    const __m128d sign = _mm_set1_pd(-0.0), limit = _mm_set1_pd(2147483648.0);
    // Both magnitudes below 2^31 on both lanes (false for a NaN).
    const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, x), limit),
                                       _mm_cmplt_pd(_mm_andnot_pd(sign, y), limit));
    if (_mm_movemask_pd(inRange) == 3) {
      const __m128d tx = _mm_or_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(x)), _mm_and_pd(x, sign));
      const __m128d ty = _mm_or_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(y)), _mm_and_pd(y, sign));
      ax = _mm_cvtsd_f64(tx);
      bx = _mm_cvtsd_f64(_mm_unpackhi_pd(tx, tx));
      ay = _mm_cvtsd_f64(ty);
      by = _mm_cvtsd_f64(_mm_unpackhi_pd(ty, ty));
      return;
    }
    double lanes[4];
    _mm_storeu_pd(lanes, x);
    _mm_storeu_pd(lanes + 2, y);
    ax = std::trunc(lanes[0]);
    bx = std::trunc(lanes[1]);
    ay = std::trunc(lanes[2]);
    by = std::trunc(lanes[3]);
#else
    ax = std::trunc(m_T.m[0] * s.x1 + m_T.m[1] * s.y1 + m_T.m[2]);
    ay = std::trunc(m_T.m[3] * s.x1 + m_T.m[4] * s.y1 + m_T.m[5]);
    bx = std::trunc(m_T.m[0] * s.x2 + m_T.m[1] * s.y2 + m_T.m[2]);
    by = std::trunc(m_T.m[3] * s.x2 + m_T.m[4] * s.y2 + m_T.m[5]);
#endif
  }

 private:
  const qeTransform& m_T;
#if defined(__SSE2__)
  __m128d m_m[6];
  // Rows of the matrix by column: (m0, m3), (m1, m4), (m2, m5).
  __m128d m_rows[3];
#endif
};

// A set of pixels: those in an 8 x 8 window about the first pixel added
// as bits, a few others in a list; once the list is full further pixels
// are not kept, so Contains only ever answers for pixels added.
class PixelSet {
 public:
  bool Contains(int32_t x, int32_t y) const {
    if (m_empty) return false;
    int32_t bit;
    if (XBit(x, y, bit)) return ((m_window >> bit) & 1u) != 0;
    for (int32_t i = 0; i < m_count; ++i)
      if (m_x[i] == x && m_y[i] == y) return true;
    return false;
  }
  void Add(int32_t x, int32_t y) {
    if (m_empty) {
      m_empty = false;
      m_x0 = x - 4;
      m_y0 = y - 4;
    }
    int32_t bit;
    if (XBit(x, y, bit)) {
      m_window |= uint64_t{1} << bit;
    } else if (m_count < kSize) {
      m_x[m_count] = x;
      m_y[m_count] = y;
      ++m_count;
    }
  }

 private:
  // Pixels are bitmap pixels: the differences below cannot overflow.
  bool XBit(int32_t x, int32_t y, int32_t& bit) const {
    const uint32_t dx = static_cast<uint32_t>(x - m_x0), dy = static_cast<uint32_t>(y - m_y0);
    if (dx >= 8 || dy >= 8) return false;
    bit = static_cast<int32_t>(dy * 8 + dx);
    return true;
  }
  static constexpr int32_t kSize = 16;
  bool m_empty = true;
  int32_t m_x0 = 0, m_y0 = 0;
  uint64_t m_window = 0;
  int32_t m_x[kSize], m_y[kSize];
  int32_t m_count = 0;
};

// Reviews of this type are replies; with follow-owner they draw the review
// they answer.
constexpr int32_t kReviewReply = 3;
// What a call has done with a review.
constexpr int32_t kVisitFollowed = 1;
constexpr int32_t kVisitDrawn = 2;
// Heads of arrows drawn at width 0 are five times this many millimetres.
constexpr double kZeroWidthArrowMm = 0.1;
// Shape texts outside this pixel height range are not written.
constexpr int32_t kMinShapeText = 3;
constexpr int32_t kMaxShapeText = 9999;
// Half the side of a grip square.
constexpr int32_t kGrip = 2;
// Component labels never get higher than this many millimetres.
constexpr double kMaxComponentLabelMm = 6;
// Placement outline layers, the PADS silkscreen group, and the class words
// of library items that take no component label.
constexpr uint32_t kPlaceOutlineFirst = 0x1000D000;
constexpr uint32_t kPlaceOutlineLast = 0x1000DFFF;
constexpr uint32_t kPlaceOutlineTop = 0x1000D001;
constexpr uint32_t kPlaceOutlineBottom = 0x1000DFFE;
constexpr uint32_t kPadsGroupFirst = 0x10002000;
constexpr uint32_t kPadsGroupLast = 0x10002FFF;
constexpr uint32_t kNoLabelClassFirst = 0x01000000;
constexpr uint32_t kNoLabelClassLast = 0x01FFFFFF;
constexpr int32_t kPadsKind = 4;
// The origin marker's cross leaves 1 to 3 pixels open around the centre.
constexpr int32_t kMarkerGap = 4;
constexpr int32_t kMarkerArm = 6;
constexpr double kPi = 3.14159265358979323846;

bool IsPlaceOutlineLayer(uint32_t layer) {
  return layer >= kPlaceOutlineFirst && layer <= kPlaceOutlineLast;
}

bool IsHovered(const qeObjCad& object) { return (object.GetFlags() & kFlagHovered) != 0; }
bool IsSelected(const qeObjCad& object) {
  return (object.GetFlags() & qeObjCad::FLAG_SELECTED) != 0;
}

// A shape's own fill: its fill flag, unless it is a plane keep-out.
bool FillsItself(const qePcbShape& shape) {
  return shape.filled == 1 && (shape.GetKeepoutFlags() & qePcbShape::KEEPOUT_PLANE) == 0;
}

bool HasReviewOwner(const qePcbShape& shape) {
  const qeObject* owner = shape.GetOwner();
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW;
}

// The line from p0 to p1 with a head of size `head` at p1 (and at p0 for
// a double arrow), as one polygon in design coordinates.
void BuildArrow(const qePoint& p0, const qePoint& p1, double head, bool doubleArrow,
                qePolygon& arrow) {
  const double length = p0.GetDistance(p1);
  auto add = [&arrow](double x, double y) { arrow.AddPoint(qePoint(x, y), true); };
  add(0, 0);
  if (doubleArrow) {
    add(head, -head / 2);
    add(head, head / 2);
    add(0, 0);
  }
  add(length, 0);
  add(length - head, -head / 2);
  add(length - head, head / 2);
  add(length, 0);
  qeTransform frame;
  frame.Translate(p0);
  frame.Rotate(std::atan2(p1.y - p0.y, p1.x - p0.x) * 180 / kPi);
  frame.TransformPolygon(&arrow);
}

// The box of the library item's shapes on placement outline layers, in
// library coordinates; false when it has none.
bool PlaceOutlineBox(const qeLibComp& library, qeRect& box) {
  bool found = false;
  const auto& children = library.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const auto* shape = dynamic_cast<const qePcbShape*>(children.GetAt(i));
    if (shape == nullptr || !IsPlaceOutlineLayer(static_cast<uint32_t>(shape->GetLayer())))
      continue;
    const qeRect shapeBox = shape->GetBoundRect();
    box = found ? box.GetMerged(shapeBox) : shapeBox;
    found = true;
  }
  return found;
}

// The text of a component label by the display option: reference
// designator, part name or geometry name. The component's own text is
// answered, not a copy: at fit view only its length is read, for every
// component of the board.
const qeString& ComponentLabelText(const qeInstComp& component, uint32_t kind) {
  static const qeString kNone;
  switch (kind) {
    case 0:
      return component.GetRefDes();
    case 1:
      return component.GetPartName();
    case 2:
      return component.GetGeometryName();
    default:
      return kNone;
  }
}

}  // namespace

bool qeRenderer::XIsPadsDesign() const {
  return m_board != nullptr && ((m_board->GetDesignKind() >> 16) & 0xFF) == kPadsKind;
}

// ------------------------------------------------------------------ shapes

void qeRenderer::DrawShape(const qePcbShape& shape, bool filled, int lineType,
                           const qeColor& fillColor, const qeColor& lineColor,
                           const qeTransform& T, const qeInstComp* component) {
  if (m_painter == nullptr) return;
  const int32_t kind = shape.GetMarkupKind();
  if (kind == kKindTextBox) {
    XDrawTextBox(shape, fillColor, lineColor, T);
  } else if (kind == kKindArrow || kind == kKindDoubleArrow) {
    DrawArrowShape(shape, filled, lineType, lineColor, T);
    if (IsSelected(shape) && HasReviewOwner(shape)) DrawShapeHandles(shape);
  } else {
    // Board shapes fill as their own flag says, whatever the style; GDSII
    // structures follow the style as well.
    const bool fill = FillsItself(shape) && (!m_structure || filled);
    DrawGfxShape(shape, fill, lineType, fillColor, lineColor, T, shape.HasRoundEnds());
    if (IsSelected(shape) && HasReviewOwner(shape)) DrawShapeHandles(shape);
  }
  // The component is read only when its label can be big enough to draw:
  // at fit view a board's placement outlines would each wait on their
  // component, scattered in memory, for nothing.
  if (component == nullptr || m_display == nullptr || !m_display->IsComponentLabelOn() ||
      AreComponentLabelsTooSmall() || component->GetLibItem() == nullptr)
    return;
  qeColor labelColor = lineColor;
  if (m_overlay && IsSelected(*component))
    labelColor = lineColor.GetLuminance() <= 127 ? qeColor(255, 255, 255) : qeColor(0, 0, 0);
  DrawComponentLabel(*component, labelColor);
}

void qeRenderer::XDrawTextBox(const qePcbShape& shape, const qeColor& fillColor,
                              const qeColor& lineColor, const qeTransform& T) {
  if (shape.flagOne != 0 || shape.filled != 0)
    DrawGfxShape(shape, FillsItself(shape), shape.flagOne, fillColor, lineColor, T);
  const bool selected = IsSelected(shape);
  if (selected) DrawGfxShape(shape, false, QE_LINE_CENTER, m_select, m_select, T);
  const qeColor textColor = IsHovered(shape) && !selected ? m_hover : shape.GetTextColor();
  const qePolygon* outline = shape.GetOutline();
  const qeRect box = outline != nullptr ? outline->GetBounds() : qeRect();
  DrawShapeText(shape.GetText(), box, textColor, shape.GetTextHeight());
}

void qeRenderer::DrawArrowShape(const qePcbShape& shape, bool filled, int lineType,
                                const qeColor& color, const qeTransform& T) {
  if (m_painter == nullptr || lineType == 0) return;
  const qePolygon* outline = shape.GetOutline();
  if (outline == nullptr || outline->GetCount() != 2) return;
  double head = 5 * shape.width;
  if (shape.width == 0) {
    const int unit = m_board != nullptr ? m_board->GetUnit() : QE_UNIT_MM;
    head = 5 * kZeroWidthArrowMm * qeGetUnitFactor(QE_UNIT_MM, unit);
  }
  qePolygon arrow;
  BuildArrow(outline->GetAt(0), outline->GetAt(1), head,
             shape.GetMarkupKind() == kKindDoubleArrow, arrow);

  const bool previousStamp = m_painter->GetStampMode();
  m_painter->SetStampMode(true);
  m_painter->NextStamp();
  SetPainterColor(color);
  if (lineType == QE_LINE_CENTER) {
    if (!filled) XDrawBufferPolyline(T, XFlatten(arrow, T), arrow.IsClosed());
  } else if (lineType == QE_LINE_FILLED || lineType == QE_LINE_OUTLINE) {
    DrawPath(arrow, lineType, color, T, nullptr, shape.width);
    if (lineType == QE_LINE_FILLED) {
      SetPainterColor(color);
      XFillBuffer(T, XFlatten(arrow, T), arrow.GetBounds(), XClipRect(T, shape.width),
                  kXFillStamped);
    }
  }
  m_painter->SetStampMode(previousStamp);
}

void qeRenderer::DrawShapeHandles(const qePcbShape& shape) {
  if (m_painter == nullptr) return;
  const qePolygon* outline = shape.GetOutline();
  if (outline == nullptr) return;
  SetPainterColor(m_select);
  auto grip = [this](const qePoint& at) {
    const qePoint p = m_toPixel.GetTransformedPoint(at);
    const int32_t x = qePainterDC::ToPixel(p.x), y = qePainterDC::ToPixel(p.y);
    m_painter->FillRect(x - kGrip, y - kGrip, x + kGrip, y + kGrip);
  };
  const int32_t kind = shape.GetMarkupKind();
  if (kind == kKindLine || kind == kKindArrow || kind == kKindDoubleArrow) {
    if (outline->GetCount() < 2) return;
    grip(outline->GetAt(0));
    grip(outline->GetAt(1));
    return;
  }
  const qeRect box = outline->GetBounds();
  if (kind != kKindTextBox) {
    static constexpr unsigned kAnchors[] = {0x11, 0x12, 0x14, 0x21, 0x24, 0x41, 0x42, 0x44};
    for (unsigned code : kAnchors) grip(box.GetAnchorPoint(code));
  }
  DrawRectOutline(box, 0);
}

void qeRenderer::DrawShapeText(const qeString& text, const qeRect& rect, const qeColor& color,
                               double height) {
  if (m_painter == nullptr) return;
  const double pixels = std::trunc(height * m_zoom);
  // Written so that a height that is no number draws nothing.
  if (!(pixels >= kMinShapeText && pixels <= kMaxShapeText)) return;
  m_painter->SelectSegoeFont(static_cast<int32_t>(pixels), 0);
  m_painter->SetTextColor(color.GetRed(), color.GetGreen(), color.GetBlue());
  if (rect.GetWidth() != 0 || rect.GetHeight() != 0) {
    const std::string shown(text);
    const plat::TextExtent extent = m_painter->GetTextExtent(shown);
    const qePoint c = m_toPixel.GetTransformedPoint(rect.GetCenter());
    const double x = std::trunc(c.x - extent.width / 2);
    const double y = std::trunc(extent.height / 2 + c.y);
    m_painter->TextOut(qePainterDC::ToPixel(x), qePainterDC::ToPixel(y), shown);
  }
  // The next text of any face starts from a fresh font.
  m_painter->DeselectFont();
}

// ------------------------------------------------------ labels, dimensions

namespace {

// What drawing one label's strokes keeps between them. Strokes come in
// pixel ends, truncated.
class LabelPen {
 public:
  LabelPen(qePainterDC& painter, int lineType, double half) : m_painter(painter) {
    m_type = half > 0 && (lineType == QE_LINE_FILLED || lineType == QE_LINE_OUTLINE) ? lineType : QE_LINE_CENTER;
    m_half = m_type == QE_LINE_CENTER ? 0.0 : half;
    // One-pixel strokes of one opaque colour only overwrite pixels, so a
    // stroke whose pixel ends equal an earlier stroke's paints nothing new:
    // a label seen from afar folds most of its strokes onto a few pixels.
    m_skipRepeats = m_type == QE_LINE_CENTER && painter.GetAlpha() == 255 && !painter.GetStampMode();
    m_width = painter.GetWidth();
    m_height = painter.GetHeight();
    m_inside = m_skipRepeats && painter.HasPixels();
  }
  // Whether repeats are skipped and the painter has a bitmap to write
  // directly: then strokes whose ends are whole and inside the bitmap are
  // tested and painted as integers (the truncated doubles hold the same
  // whole numbers, -0 standing for 0), which is most strokes of a board's
  // labels.
  bool SkipsInside() const { return m_inside; }
  // A stroke whose ends are whole and inside the bitmap and lie more than
  // a pixel apart in x or y.
  [[gnu::always_inline]] void LongStrokeInside(const MappedEnd& a, const MappedEnd& b) {
    if (SeenStroke(m_seen, a.X(), a.Y(), b.X(), b.Y())) return;
    m_painter.ThinLineInsideOpaque(a.ix, a.iy, b.ix, b.iy);
  }
  [[gnu::always_inline]] void Stroke(double ax, double ay, double bx, double by) {
    if (m_skipRepeats) {
      const bool inside = ax >= 0 && ax < m_width && bx >= 0 && bx < m_width && ay >= 0 && ay < m_height &&
                          by >= 0 && by < m_height;
      if (inside) {
        const bool shortStroke = std::fabs(bx - ax) <= 1 && std::fabs(by - ay) <= 1;
        const auto x = static_cast<int32_t>(ax), y = static_cast<int32_t>(ay);
        if (shortStroke && m_painted.Contains(x, y)) return;
        // A short stroke equal to an earlier one starts where that one did,
        // so only longer strokes need the test of their ends.
        if (!shortStroke && SeenStroke(m_seen, ax, ay, bx, by)) return;
        m_painted.Add(x, y);
        // Whole pixels inside the bitmap: what the double-precision entry
        // would pass on unclipped.
        m_painter.DrawLine(x, y, static_cast<int32_t>(bx), static_cast<int32_t>(by), 0.0, QE_LINE_CENTER,
                           QE_END_ROUND);
        return;
      }
      if (SeenStroke(m_seen, ax, ay, bx, by)) return;
    }
    m_painter.DrawLine(ax, ay, bx, by, m_half, m_type, QE_END_ROUND);
  }

 private:
  qePainterDC& m_painter;
  int m_type;
  double m_half;
  bool m_skipRepeats;
  // Repeats are skipped and the painter has a bitmap to write directly.
  bool m_inside;
  double m_width, m_height;
  StrokeEnds m_seen[kStrokeSlots];
  // Likewise a stroke inside the bitmap whose ends are at most one pixel
  // apart paints its start pixel alone (the end pixel of a thin line is
  // never painted), and every stroke inside the bitmap paints its start
  // pixel: such a short stroke starting on a pixel an earlier stroke
  // started on paints nothing new. A label seen from afar is mostly such
  // strokes.
  PixelSet m_painted;
};

}  // namespace

void qeRenderer::DrawLabel(const qeGfxLabel& label, int lineType, const qeColor& color,
                           const qeTransform& T) {
  if (m_painter == nullptr || label.visible == 0) return;
  const int32_t before = m_painter->SetAlpha(255);
  SetPainterColor(color);
  LabelPen pen(*m_painter, lineType, std::trunc(T.GetScaleX() * label.strokeWidth * 0.5));
  const auto& strokes = label.GetStrokes();
  const StrokeMap map(T);
  for (int32_t i = 0; i < strokes.GetCount(); ++i) {
    // The matrix applied in place, as the transform does it, without
    // copying the points: a board's labels have millions of strokes.
    double ax, ay, bx, by;
    map(strokes.GetAt(i), ax, ay, bx, by);
    pen.Stroke(ax, ay, bx, by);
  }
  m_painter->SetAlpha(std::clamp(before, 0, 255));
}

void qeRenderer::XDrawPackedLabel(const qePackedPathPoint* packed, int lineType, const qeColor& color,
                                  const qeTransform& T) {
  const qePackedLabelHead head = ReadLabelHead(packed);
  if (m_painter == nullptr || head.visible == 0) return;
  const int32_t before = m_painter->SetAlpha(255);
  SetPainterColor(color);
  LabelPen pen(*m_painter, lineType, std::trunc(T.GetScaleX() * head.strokeWidth * 0.5));
  const StrokeMap map(T);
  // What the pen's inside test and opaque pixel read, held here: the pen
  // passes its slots to a call and every pixel written may alias its
  // members, so they would be read again for each point. The bitmap is
  // asked for at the first pixel, as the painter would settle it then.
  const bool inside = pen.SkipsInside();
  const auto width = static_cast<uint32_t>(m_painter->GetWidth()), height = static_cast<uint32_t>(m_painter->GetHeight());
  const int64_t lastRow = static_cast<int64_t>(height) - 1, rowPixels = width;
  uint8_t* bits = nullptr;
  const uint8_t* painted = nullptr;
  uint32_t colorWord = 0;
  auto inBitmap = [&](const MappedEnd& e) {
    return inside && e.whole && static_cast<uint32_t>(e.ix) < width && static_cast<uint32_t>(e.iy) < height;
  };
  // Each point of a run is mapped once; a stroke is two points after one
  // another, with the ends its own stroke would have.
  const qePackedPathPoint* at = packed + 2;
  const qePackedPathPoint* const end = at + head.entries;
  while (at < end) {
    const auto points = static_cast<int32_t>(at->x);
    ++at;
    // Whether each end is whole and inside is asked once, not once for
    // each of its two strokes.
    MappedEnd a;
    map(*at, a);
    bool aInside = inBitmap(a);
    for (int32_t k = 1; k < points; ++k) {
      MappedEnd b;
      map(at[k], b);
      const bool bInside = inBitmap(b);
      if (aInside && bInside) {
        // A short stroke paints its start pixel alone, which costs less
        // than asking whether it was painted: painting it again over the
        // label's own colour changes nothing.
        if (static_cast<uint32_t>(b.ix - a.ix + 1) <= 2 && static_cast<uint32_t>(b.iy - a.iy + 1) <= 2) {
          if (bits == nullptr) {
            bits = m_painter->GetSurface().pixels;
            colorWord = (static_cast<uint32_t>(m_painter->GetRed()) << 16) |
                        (static_cast<uint32_t>(m_painter->GetGreen()) << 8) |
                        static_cast<uint32_t>(m_painter->GetBlue());
          }
          uint8_t* p = bits + ((lastRow - a.iy) * rowPixels + a.ix) * 4;
          // The pixel the short stroke before painted, with nothing drawn
          // since, holds the colour already: a small label's strokes fold
          // onto a handful of pixels, each written again and again, and
          // each write waits on the one before it.
          if (p != painted) {
            uint32_t old;
            std::memcpy(&old, p, 4);
            old = (old & 0xFF000000u) | colorWord;
            std::memcpy(p, &old, 4);
            painted = p;
          }
        } else {
          painted = nullptr;
          pen.LongStrokeInside(a, b);
        }
      } else {
        painted = nullptr;
        pen.Stroke(a.X(), a.Y(), b.X(), b.Y());
      }
      a = b;
      aInside = bInside;
    }
    at += points;
  }
  m_painter->SetAlpha(std::clamp(before, 0, 255));
}

void qeRenderer::DrawDimension(const qePcbDim& dimension, int lineType, int textLineType,
                               const qeColor& color, const qeTransform& T) {
  if (m_painter == nullptr) return;
  SetPainterColor(color);
  for (const qePoint* point : {dimension.GetFirstPoint(), dimension.GetSecondPoint()}) {
    if (point == nullptr) continue;
    const qePoint p = m_toPixel.GetTransformedPoint(*point);
    // Kept in double: a deep zoom makes radii far beyond 32 bits.
    m_painter->DrawCircle(std::trunc(p.x), std::trunc(p.y), std::trunc(m_zoom * point->r),
                          lineType == QE_LINE_FILLED);
  }
  for (const qeGfxShape* arrow : {dimension.GetFirstArrow(), dimension.GetSecondArrow()})
    if (arrow != nullptr) DrawGfxShape(*arrow, false, lineType, color, color, T);
  const qeRect clip = T.GetInverse().GetTransformedRect(m_pixelRect);
  SetPainterColor(color);
  for (const qeGfxLine* line :
       {dimension.GetFirstDimensionLine(), dimension.GetSecondDimensionLine(),
        dimension.GetFirstExtensionLine(), dimension.GetSecondExtensionLine(),
        dimension.GetLeader()}) {
    if (line == nullptr) continue;
    DrawClippedLine(line->start.x, line->start.y, line->end.x, line->end.y, line->width, lineType,
                    T, clip, line->style);
  }
  if (dimension.GetText() != nullptr) DrawLabel(*dimension.GetText(), textLineType, color, T);
}

// ------------------------------------------------------------------ reviews

void qeRenderer::DrawReview(const qePcbReview& review, bool filled, int lineType,
                            int textLineType, bool followOwner) {
  if (m_painter == nullptr) return;
  qeContainerMap<const qePcbReview*, int32_t> visits;
  XDrawReview(review, filled, lineType, textLineType, followOwner, visits);
}

// A damaged document may hold reviews that own or answer each other, so
// every review is followed to its owner at most once and drawn at most once
// per call. Where the owners lead back to a review already followed, that
// review is drawn itself, as one without owner would be.
void qeRenderer::XDrawReview(const qePcbReview& review, bool filled, int lineType,
                             int textLineType, bool followOwner,
                             qeContainerMap<const qePcbReview*, int32_t>& visits) {
  const int32_t seen = visits.Contains(&review) ? visits.Lookup(&review) : 0;
  if (review.flagState == kReviewReply && followOwner) {
    const auto* owner = dynamic_cast<const qePcbReview*>(review.GetOwner());
    visits.SetAt(&review, seen | kVisitFollowed);
    if (owner == nullptr) return;
    const int32_t ownerSeen = visits.Contains(owner) ? visits.Lookup(owner) : 0;
    if ((ownerSeen & kVisitFollowed) == 0) {
      XDrawReview(*owner, filled, lineType, 0, true, visits);
      return;
    }
  }
  if ((seen & kVisitDrawn) != 0) return;
  visits.SetAt(&review, (visits.Contains(&review) ? visits.Lookup(&review) : 0) | kVisitDrawn);
  const auto& shapes = review.GetMarkupShapes();
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    const qePcbShape* shape = shapes.GetAt(i);
    if (shape == nullptr) continue;
    const bool hover = IsHovered(*shape) && !IsSelected(*shape);
    DrawShape(*shape, shape->filled != 0 && filled, shape->flagOne == 1 ? lineType : 0,
              hover ? m_hover : shape->GetFillColor(), hover ? m_hover : shape->GetLineColor(),
              m_toPixel, nullptr);
  }
  const auto& dims = review.GetMarkupDims();
  for (int32_t i = 0; i < dims.GetCount(); ++i) {
    const qePcbDim* dim = dims.GetAt(i);
    if (dim == nullptr) continue;
    const qeColor color = IsSelected(*dim) ? m_select : IsHovered(*dim) ? m_hover : dim->GetColor();
    DrawDimension(*dim, lineType, textLineType, color, m_toPixel);
  }
  const auto& replies = review.GetReplies();
  for (int32_t i = 0; i < replies.GetCount(); ++i)
    if (const qePcbReview* reply = replies.GetAt(i))
      XDrawReview(*reply, filled, lineType, textLineType, false, visits);
}

// -------------------------------------------------------------- components

bool qeRenderer::AreComponentLabelsTooSmall() const {
  // The text is asked to be readable at no more than the largest label
  // height: when even that is too small at this zoom (a whole board at fit)
  // nothing is drawn, and no label is laid out.
  const double factor = m_board != nullptr ? qeGetUnitFactor(QE_UNIT_MM, m_board->GetUnit()) : 0.0;
  return m_board != nullptr && m_toPixel.GetScaleX() >= 0 && IsTextTooSmall(m_toPixel, kMaxComponentLabelMm * factor);
}

void qeRenderer::DrawComponentLabel(const qeInstComp& component, const qeColor& color) {
  if (m_painter == nullptr || m_display == nullptr || AreComponentLabelsTooSmall()) return;
  const OutlineBoxProbe& footprint = XOutlineBox(component.GetLibItem());
  const qeLibComp* library = footprint.library;
  if (library == nullptr) return;
  const auto classWord = static_cast<uint32_t>(library->GetKind());
  if (classWord >= kNoLabelClassFirst && classWord <= kNoLabelClassLast) return;
  if (!qeIsRectOverlapping(component.GetBoundBox(), m_worldRect)) return;

  if (!footprint.found) return;
  const qeRect outline = footprint.box;
  const int boardUnit = m_board != nullptr ? m_board->GetUnit() : library->GetUnit();
  const double k = qeGetUnitFactor(library->GetUnit(), boardUnit);
  const double w = k * outline.GetWidth(), h = k * outline.GetHeight();
  const bool upright = outline.GetWidth() < outline.GetHeight();
  const double limit = kMaxComponentLabelMm * qeGetUnitFactor(QE_UNIT_MM, boardUnit);
  // The height below is at most the longer side of the box (a side divided
  // by a length of one or more, or the shorter side), and the size test
  // grows with the height: when even the longer side is too small the label
  // is not drawn, whatever its text, which is then not read (the texts of a
  // whole board lie scattered in memory).
  if (m_toPixel.GetScaleX() >= 0 && k > 0 && w >= 0 && h >= 0 &&
      IsTextTooSmall(m_toPixel, std::min(limit, std::max(w, h))))
    return;
  const qeString& text = ComponentLabelText(component, m_display->GetComponentLabelKind());
  const int32_t n = text.GetLength();
  if (n == 0) return;
  const double height = upright ? (h < n * w ? h / n : w) : (w < n * h ? w / n : h);
  // The text's size does not depend on where the component sits: a label
  // too small to be drawn (most of a board at fit) is not placed at all.
  if (IsTextTooSmall(m_toPixel, std::min(limit, height))) return;

  qeTransform placement;
  if (!component.BuildPlacementTransform(placement)) return;
  const qePoint m = placement.GetTransformedRect(outline).GetCenter();
  qePoint start, end;
  if (upright) {
    start = qePoint(m.x, m.y - h / 2);
    end = qePoint(m.x, m.y + h / 2);
  } else {
    start = qePoint(m.x - w / 2, m.y);
    end = qePoint(m.x + w / 2, m.y);
  }
  qeTransform turn;
  turn.Translate(m);
  if (component.IsMirrored()) turn.Scale(-1, 1);
  turn.Rotate(component.GetAngle());
  turn.Translate(-m.x, -m.y);
  turn.TransformPoint(start);
  turn.TransformPoint(end);
  DrawTextAlongLine(text, start, end, color.GetRed(), color.GetGreen(), color.GetBlue(),
                    m_toPixel, false, text, std::min(limit, height));
}

const qeRenderer::OutlineBoxProbe& qeRenderer::XOutlineBox(const qePcbLib* item) {
  static_assert(kOutlineBoxProbes == 16, "four bits of the pointer's hash choose the slot");
  const auto key = reinterpret_cast<uintptr_t>(item);
  OutlineBoxProbe& probe = m_outlineBoxProbes[(static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 60];
  if (probe.asked && probe.item == item) return probe;
  probe = OutlineBoxProbe{};
  probe.asked = true;
  probe.item = item;
  probe.library = dynamic_cast<const qeLibComp*>(item);
  if (probe.library != nullptr) probe.found = PlaceOutlineBox(*probe.library, probe.box);
  return probe;
}

void qeRenderer::XForgetOutlineBoxes() {
  for (OutlineBoxProbe& probe : m_outlineBoxProbes) probe = OutlineBoxProbe{};
}

void qeRenderer::DrawComponentPreview(const qeInstComp& component, bool filled, int lineType,
                                      const qeColor& color) {
  if (m_painter == nullptr || !qeIsRectOverlapping(component.GetBoundBox(), m_worldRect)) return;
  XPreviewPins(component, filled, color, m_toPixel);
  qeColor outlineColor(0, 0, 0);
  if (m_display != nullptr)
    m_display->GetColor(component.IsMirrored() ? kPlaceOutlineBottom : kPlaceOutlineTop,
                        0xFFFFFFFFu, outlineColor);
  XPreviewOutline(component, lineType, color, outlineColor, m_toPixel);
  DrawComponentLabel(component, outlineColor);
}

void qeRenderer::XPreviewPins(const qeInstComp& component, bool filled, const qeColor& color,
                              const qeTransform& W) {
  qeColor holeColor = color;
  holeColor.Darken();
  const auto& pins = component.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeInstPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    qeTransform at = W;
    if (!pin->BuildPlacementTransform(at)) continue;
    const qeLibStack* stack = pin->GetLibStack();
    if (stack == nullptr) continue;
    if (stack->IsLayerInSpan(qeCadPcb::LAYER_TOP, pin->GetSpanIndex())) {
      // A mirrored pin of a flipping padstack shows the pad of the other side.
      const bool flipped = stack->GetFlipMode() != qeLibStack::FLIP_NONE && pin->IsMirrored();
      const qeInstPad* entry = stack->GetPad(flipped ? qeCadPcb::LAYER_BOTTOM : qeCadPcb::LAYER_TOP);
      qeTransform padAt = at;
      if (entry != nullptr && entry->GetLibPad() != nullptr && entry->BuildPlacementTransform(padAt))
        DrawPad(entry->GetLibPad(), filled, color, padAt, nullptr);
    }
    const qeInstHole* hole = stack->GetHole();
    qeTransform holeAt = at;
    if (hole != nullptr && hole->GetLibHole() != nullptr && hole->BuildPlacementTransform(holeAt))
      DrawHole(hole->GetLibHole(), filled, holeColor, holeAt, nullptr);
  }
}

void qeRenderer::XPreviewOutline(const qeInstComp& component, int lineType,
                                 const qeColor& color, const qeColor& outlineColor,
                                 const qeTransform& W) {
  const auto* library = dynamic_cast<const qeLibComp*>(component.GetLibItem());
  if (library == nullptr) return;
  qeTransform at = W;
  if (!component.BuildPlacementTransform(at)) return;
  const bool subBoard = ((static_cast<uint32_t>(library->GetKind()) >> 24) & 0xFF) ==
                        static_cast<uint32_t>(qeLibComp::KIND_SUB_BOARD_BYTE);
  const bool pads = XIsPadsDesign();
  const auto& children = library->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const auto* shape = dynamic_cast<const qePcbShape*>(children.GetAt(i));
    if (shape == nullptr) continue;
    const auto layer = static_cast<uint32_t>(shape->GetLayer());
    const bool placeOutline = IsPlaceOutlineLayer(layer);
    if (!placeOutline && !(pads && layer >= kPadsGroupFirst && layer <= kPadsGroupLast) &&
        !subBoard)
      continue;
    const qeColor& c = placeOutline ? outlineColor : color;
    DrawShape(*shape, false, lineType, c, c, at, nullptr);
  }
}

void qeRenderer::DrawOriginMarker(const qePoint& point, const qeColor& color) {
  if (m_painter == nullptr) return;
  SetPainterColor(color);
  const qePoint p = m_toPixel.GetTransformedPoint(point);
  const int32_t x = qePainterDC::ToPixel(p.x), y = qePainterDC::ToPixel(p.y);
  m_painter->BlendPixel(x, y);
  for (int32_t i = 0; i < kMarkerArm; ++i) {
    const int32_t d = kMarkerGap + i;
    m_painter->BlendPixel(x + d, y);
    m_painter->BlendPixel(x - d, y);
    m_painter->BlendPixel(x, y + d);
    m_painter->BlendPixel(x, y - d);
  }
}

}  // namespace qeLibrary
