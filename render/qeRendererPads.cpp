// Drawers of pads and holes and the pin labels that go with them.
#include <algorithm>
#include <cmath>

#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

// Pin label modes of the display settings.
constexpr uint32_t kPinNumber = 0;
constexpr uint32_t kPinName = 1;
constexpr uint32_t kPinPoint = 2;
constexpr uint32_t kPinNet = 3;
// Half the side of the "Pin Point" square.
constexpr int32_t kPinPointHalf = 4;
// Texts of 15 pixels or less are unreadable; above 150 they are capped.
constexpr int32_t kMinTextHeight = 16;
constexpr int32_t kMaxTextHeight = 150;

}  // namespace

void qeRenderer::XDrawRoundShape(const qeGfxShape& shape, const qePoint& centre, bool filled,
                                 const qeTransform& T) {
  qePoint c = centre;
  T.TransformPoint(c);
  // Truncated as a whole-pixel radius, kept in double so that a deep zoom
  // neither overflows nor wraps.
  const double r = std::trunc(T.GetScaleX() * (shape.size.width + shape.width) * 0.5);
  m_painter->DrawCircle(c.x, c.y, r, filled);
}

void qeRenderer::DrawPad(const qeLibPad* pad, bool filled, const qeColor& color,
                         const qeTransform& T, const qeObjCad* owner) {
  if (m_painter == nullptr || pad == nullptr || pad->GetShapes().GetCount() == 0) return;
  SetPainterColor(color);
  const int32_t w = XPixelSize(T, pad->GetWidth());
  const int32_t h = XPixelSize(T, pad->GetHeight());
  if (w < kMinPadPixels && h < kMinPadPixels) {
    qePoint p;
    T.TransformPoint(p);
    m_painter->BlendPixel(qePainterDC::ToPixel(p.x), qePainterDC::ToPixel(p.y));
    return;
  }
  const auto& shapes = pad->GetShapes();
  for (int32_t i = 0; i < shapes.GetCount(); ++i) {
    const qeGfxShape& shape = *shapes.GetAt(i);
    if (shape.kind == QE_SHAPE_CIRCLE) {
      XDrawRoundShape(shape, shape.position, filled, T);
    } else {
      // Pads are solid or outlined, never a centre line.
      DrawGfxShape(shape, filled && shape.filled != 0, filled ? QE_LINE_FILLED : QE_LINE_OUTLINE,
                   color, color, T);
    }
  }
  DrawPinLabel(owner, color, w, h);
}

void qeRenderer::DrawHole(const qeLibHole* hole, bool filled, const qeColor& color,
                          const qeTransform& T, const qeObjCad* owner) {
  if (m_painter == nullptr || hole == nullptr) return;
  SetPainterColor(color);
  // A drill is a hole through everything drawn before it: opaque.
  const int32_t before = m_painter->SetAlpha(255);
  const qeGfxShape& drill = *hole;
  const int32_t w = XPixelSize(T, drill.size.width);
  const int32_t h = XPixelSize(T, drill.size.height);
  if (w < kMinPadPixels) {
    qePoint p;
    T.TransformPoint(p);
    m_painter->BlendPixel(qePainterDC::ToPixel(p.x), qePainterDC::ToPixel(p.y));
    m_painter->SetAlpha(before);
    return;
  }
  if (drill.kind == QE_SHAPE_CIRCLE) {
    XDrawRoundShape(drill, qePoint(), filled, T);
  } else {
    DrawGfxShape(drill, filled, filled ? QE_LINE_FILLED : QE_LINE_OUTLINE, color, color, T);
  }
  m_painter->SetAlpha(before);
  DrawPinLabel(owner, color, w, h);
}

void qeRenderer::DrawPinLabel(const qeObjCad* owner, const qeColor& color, int32_t width,
                              int32_t height) {
  if (m_painter == nullptr || m_display == nullptr || !m_display->IsPinLabelOn()) return;
  const auto kind = m_display->GetPinLabelKind();
  const int32_t textHeight = static_cast<int32_t>(0.7 * std::min(width, height));
  // A text too small to draw is not fetched (at fit view that is every
  // pin of a large board).
  if (kind != kPinPoint && textHeight < kMinTextHeight) return;
  const auto* pin = dynamic_cast<const qeInstPin*>(owner);
  if (pin == nullptr) return;
  const int32_t grey = color.GetLuminance() < 128 ? 255 : 100;
  qePoint at = pin->GetOrigin();
  m_toPixel.TransformPoint(at);
  const int32_t x = qePainterDC::ToPixel(at.x);
  const int32_t y = qePainterDC::ToPixel(at.y);
  qeString text;
  switch (kind) {
    case kPinPoint:
      m_painter->SetColor(grey, grey, grey);
      m_painter->DrawRect(x - kPinPointHalf, y - kPinPointHalf, x + kPinPointHalf,
                          y + kPinPointHalf);
      return;
    case kPinNumber:
      text = pin->GetPinNumber();
      break;
    case kPinName:
      text = pin->GetAlternateName();
      break;
    case kPinNet:
      text = pin->GetNetName();
      break;
    default:
      return;
  }
  DrawTextInBox(text, textHeight, x, y, qeColor(grey, grey, grey), width, height);
}

void qeRenderer::DrawTextInBox(const qeString& text, int32_t height, int32_t x, int32_t y,
                               const qeColor& color, int32_t boxWidth, int32_t boxHeight) {
  if (m_painter == nullptr || text.IsEmpty() || height < kMinTextHeight) return;
  m_painter->SelectSegoeFont(std::min(height, kMaxTextHeight), 0);
  const std::string utf8(static_cast<const char*>(text));
  const plat::TextExtent extent = m_painter->GetTextExtent(utf8);
  if (extent.width > boxWidth || extent.height > boxHeight) return;
  m_painter->SetTextColor(color.GetRed(), color.GetGreen(), color.GetBlue());
  // The painter places text by its bottom: half the box below the centre.
  m_painter->TextOut(x - extent.width / 2, y + extent.height / 2, utf8);
}

}  // namespace qeLibrary
