/*
 * Draws a text into a picture line by line and hands the picture to the presenter. OnPaint picks
 * an engine, lets Lines split the text to the width right of the margin, then draws the lines
 * downwards and records their boxes. The engine is the one given by SetTextEngine, otherwise one
 * made for the present bold and italic flags; when it cannot select the font, a fixed engine takes
 * over for that paint. The style setters change fields and invalidate, so the result shows at the
 * next paint.
 */
#include "ui/CFontStatic.h"

#include <algorithm>

#include "foundation/qeMsg.h"
#include "ui/qeControlPicture.h"

namespace qeLibrary {

CFontStatic::CFontStatic(plat::ui::Widget* parent, int32_t id, const std::string& text,
                         const plat::WindowRect& rect)
    : Widget("View", parent, id, text) {
  SetRect(rect);
  SetProp("control", "CFontStatic");
}

// The two page styles differ in weight, ground, size, wrapping and margin
// only: both write grey Segoe UI text, left-aligned and plain, on a filled
// ground.
void CFontStatic::SetPageStyle(bool bold, uint32_t background, int32_t height, bool singleLine, int32_t leftMargin) {
  m_bBold = bold ? 1 : 0;
  m_bFillBackground = 1;
  m_crBackground = background;
  m_crText = 0x6A6A6A;
  m_nFontHeight = height;
  m_strFaceName = "Segoe UI";
  m_bSingleLine = singleLine ? 1 : 0;
  m_bCentered = m_bRightAligned = 0;
  m_nLeftMargin = leftMargin;
  m_bItalic = m_bUnderline = m_bStrikeOut = m_bAntiAliased = 0;
  Invalidate();
}

void CFontStatic::SetTitleStyle() { SetPageStyle(false, 0xFFFFFF, 19, false, 0); }

void CFontStatic::SetHeadingStyle() { SetPageStyle(true, 0xEBEBEB, 15, true, 7); }

void CFontStatic::SetTextEngine(std::unique_ptr<plat::TextEngine> engine) {
  m_engine = std::move(engine);
  m_engineGiven = m_engine != nullptr;
  Invalidate();
}

std::vector<std::string> CFontStatic::Lines(plat::TextEngine& engine, const std::string& text, int32_t width) const {
  std::vector<std::string> out;
  if (m_bSingleLine) {
    out.push_back(text);
    return out;
  }
  // Word breaks: a line takes words while they fit; a word longer than the
  // line stands alone. Line feeds always break.
  size_t start = 0;
  // The test includes the end of the text, so an empty text yields one empty line, and a text that
  // ends in a line feed yields an empty last line.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string line;
    size_t p = 0;
    while (p < para.size()) {
      size_t sp = para.find(' ', p);
      std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
      std::string tried = line.empty() ? word : line + " " + word;
      // With room for ten equal characters, "Edit the title" becomes "Edit the" and "title". The
      // first word of a line is accepted whatever its width, otherwise an empty line would be put
      // out before a long word.
      if (!line.empty() && engine.Measure(tried).width > width) {
        out.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      if (sp == std::string::npos) break;
      p = sp + 1;
    }
    out.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

void CFontStatic::OnPaint() {
  const plat::WindowRect r = Rect();
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  m_picture = qeMakePicture(w, h, m_bFillBackground ? m_crBackground : kFaceColour);
  m_boxes.clear();
  const int32_t style = (m_bBold ? 1 : 0) | (m_bItalic ? 2 : 0);
  // The stored style starts at -1, so the first paint makes an engine; a later one makes another
  // when bold or italic has changed.
  if (!m_engineGiven && m_engineStyle != style) {
    m_engine = qeMakeFaceEngine(m_bBold != 0, m_bItalic != 0);
    m_engineStyle = style;
  }
  plat::TextEngine* engine = m_engine.get();
  if (!engine->SelectFont(m_strFaceName, m_nFontHeight, 0)) {
    // Said once, not at every paint; the text still shows in the plain face.
    if (!m_fontFailureLogged) {
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_FONTSTATIC_NOFONT_S", m_strFaceName.c_str());
      m_fontFailureLogged = true;
    }
    if (!m_fallback) m_fallback = plat::CreateFixedTextEngine();
    engine = m_fallback.get();
    engine->SelectFont(m_strFaceName, std::max(1, m_nFontHeight), 0);
  }
  const int32_t left = m_nLeftMargin;
  const std::vector<std::string> lines = Lines(*engine, Text(), w - left);
  // Taken from a fixed sample, so empty lines and lines without descenders advance by the same
  // height.
  const int32_t lineHeight = engine->Measure("Ag").height;
  int32_t top = m_bSingleLine ? (h - lineHeight) / 2 : 0;
  // The clip starts at the margin: right-aligned text wider than its room gets an x left of it and
  // is cut there.
  const plat::WindowRect clip{left, 0, w, h};
  for (const std::string& line : lines) {
    const plat::TextExtent extent = engine->Measure(line);
    const int32_t tw = extent.width, ascent = extent.ascent;
    int32_t x = m_bCentered ? left + (w - left - tw) / 2 : m_bRightAligned ? w - tw : left;
    qeDrawTextLine(m_picture, *engine, x, top, line, m_crText, clip);
    m_boxes.push_back(plat::WindowRect{x, top, x + tw, top + lineHeight});
    // One pixel high: with an ascent of 14 the underline covers row top + 15 and the strike-out
    // row top + 7.
    if (m_bUnderline) qeFillPicture(m_picture, plat::WindowRect{x, top + ascent + 1, x + tw, top + ascent + 2}, m_crText);
    if (m_bStrikeOut)
      qeFillPicture(m_picture, plat::WindowRect{x, top + ascent / 2, x + tw, top + ascent / 2 + 1}, m_crText);
    top += lineHeight;
  }
  SetProp("text.shown", Text());
  if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), m_picture);
}

}  // namespace qeLibrary
