// Font selection and text output of the rasteriser, through the platform's
// text engine.
#include "render/qePainterDC.h"

#include <algorithm>

namespace qeLibrary {

void qePainterDC::XSelectFont(const char* face, int32_t height, int32_t angle) {
  // Height and angle are the cache key; the face is not.
  if (height == m_fontHeight && angle == m_fontAngle) return;
  m_fontHeight = 0;
  m_fontFace.clear();
  if (m_text == nullptr || !m_text->SelectFont(face, height, angle)) return;
  m_fontFace = face;
  m_fontHeight = height;
  m_fontAngle = angle;
}

void qePainterDC::SelectSegoeFont(int32_t height, int32_t angle) { XSelectFont("Segoe UI", height, angle); }

void qePainterDC::SelectArialFont(int32_t height, int32_t angle) { XSelectFont("Arial", height, angle); }

void qePainterDC::DeselectFont() {
  m_fontHeight = 0;
  m_fontAngle = 0;
  m_fontFace.clear();
}

void qePainterDC::SetTextColor(int32_t red, int32_t green, int32_t blue) {
  m_textRed = static_cast<uint8_t>(std::clamp(red, 0, 255));
  m_textGreen = static_cast<uint8_t>(std::clamp(green, 0, 255));
  m_textBlue = static_cast<uint8_t>(std::clamp(blue, 0, 255));
}

void qePainterDC::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (m_text == nullptr || m_fontHeight == 0 || !HasPixels()) return;
  // The engine may serve other painters of this thread: select our font again.
  if (!m_text->SelectFont(m_fontFace, m_fontHeight, m_fontAngle)) return;
  XSettle();
  plat::TextSurface surface{m_pixels.data(), m_width, m_height, true};
  m_blank = false;
  m_text->Draw(surface, x, y, text, m_textRed, m_textGreen, m_textBlue);
}

plat::TextExtent qePainterDC::GetTextExtent(const std::string& text) const {
  if (m_text == nullptr || m_fontHeight == 0) return {};
  if (!m_text->SelectFont(m_fontFace, m_fontHeight, m_fontAngle)) return {};
  return m_text->Measure(text);
}

}  // namespace qeLibrary
