// Text laid along a segment (net names on traces): centred on the visible
// part of the segment, turned along it and never upside down.
#include <cmath>
#include <string>

#include "geometry/qeLine.h"
#include "geometry/qeMath.h"
#include "geometry/qeRectClipper.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderer.h"

namespace qeLibrary {
namespace {

constexpr double kPiForAngles = 3.141592;
// Texts no more than this many pixels high are not drawn.
constexpr int32_t kSmallestText = 13;

// The text angle of a segment in whole degrees, turned so that it never
// reads upside down, and mirrored for a mirrored view.
int32_t TextAngle(const qePoint& s, const qePoint& e, bool mirror) {
  int32_t a;
  if (s.x == e.x) {
    a = 90;
  } else if (s.y == e.y) {
    a = 0;
  } else {
    a = static_cast<int32_t>(std::atan2(e.y - s.y, e.x - s.x) * 180 / kPiForAngles);
    if (a < 0) a += 360;
  }
  // Everything from 91 to 269 degrees would read upside down; that
  // includes 180, the angle of a segment drawn right to left whose ends
  // differ in y by a rounding error.
  if (a >= 91 && a <= 269) a = (a + 180) % 360;
  if (mirror && a != 0) a = 360 - a;
  return a;
}

}  // namespace

bool qeRenderer::IsTextTooSmall(const qeTransform& T, double heightLimit) {
  return !(std::trunc(T.GetScaleX() * heightLimit) > kSmallestText);
}

void qeRenderer::DrawTextAlongLine(const qeString& text, const qePoint& start, const qePoint& end,
                                   int32_t red, int32_t green, int32_t blue, const qeTransform& T,
                                   bool rightAligned, const qeString& measured,
                                   double heightLimit) {
  if (m_painter == nullptr || IsTextTooSmall(T, heightLimit)) return;
  const bool mirror = m_display != nullptr && m_display->IsMirrorView();
  const bool large = m_display != nullptr && m_display->GetOption(QE_OPT_LABEL_SIZE) == 1;
  const double maxHeight = large ? 150 : 40, fit = large ? 0.5 : 1.0;
  const double sx = T.GetScaleX();
  const double f = std::trunc(sx * heightLimit);
  qeLine visible;
  if (!qeClipSegment(qeLine(start, end), m_viewMinX, m_viewMaxX, m_viewMinY, m_viewMaxY, 0,
                     visible))
    return;
  const double length = visible.start.GetDistance(visible.end);
  const int32_t height = static_cast<int32_t>(maxHeight < f ? maxHeight : f);
  // Written so that a length that is no number (damaged input) draws nothing.
  if (!(sx * length >= text.GetLength() * static_cast<double>(height) * fit)) return;

  const int32_t angle = TextAngle(start, end, mirror);
  m_painter->SelectSegoeFont(height, angle);
  const std::string shown(text);
  const plat::TextExtent box = m_painter->GetTextExtent(rightAligned ? std::string(measured) : shown);
  const double w = box.width / sx, h = box.height / sx;

  qeTransform place;
  place.Translate(visible.GetMidPoint());
  if (mirror) place.Scale(-1, 1);
  place.Rotate(angle);
  place.Translate(rightAligned ? w / 2 : -w / 2, -h / 2);
  const qePoint anchor = place.GetTransformedPoint(qePoint(0.0, 0.0));
  double x = std::trunc(T.m[0] * anchor.x + T.m[1] * anchor.y + T.m[2]);
  double y = std::trunc(T.m[3] * anchor.x + T.m[4] * anchor.y + T.m[5]);
  if (rightAligned) {
    // The anchor is the bottom-right corner of the whole text; the painter
    // writes from the bottom-left one, a text width back along the baseline.
    const double full = m_painter->GetTextExtent(shown).width;
    x -= std::trunc(full * qeCosWholeDeg(angle));
    y += std::trunc(full * qeSinWholeDeg(angle));
  }
  m_painter->SetTextColor(red, green, blue);
  m_painter->TextOut(qePainterDC::ToPixel(x), qePainterDC::ToPixel(y), shown);
}

}  // namespace qeLibrary
