// CFontStatic: a static text that paints itself with its own font,
// colours, alignment and margin (titles and headings of dialogs and pages).
//
// It is a kit window of the picture kind: every paint draws the text into a
// picture that the screen shows. Colours are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/widget.h"

namespace qeLibrary {

class CFontStatic : public plat::ui::Widget {
 public:
  CFontStatic(plat::ui::Widget* parent, int32_t id, const std::string& text, const plat::WindowRect& rect);

  // Light grey on white, 19 pixels, wrapping.
  void SetTitleStyle();
  // Bold grey on light grey, 15 pixels, one line centred vertically, 7
  // pixels in from the left.
  void SetHeadingStyle();

  // The engine that draws the text (the DejaVu face unless set; tests set
  // the fixed-metrics engine for exact pixels).
  void SetTextEngine(std::unique_ptr<plat::TextEngine> engine);
  void OnPaint() override;
  const plat::ui::Bitmap& Picture() const { return m_picture; }
  // Where the last paint put each line of text (client coordinates).
  const std::vector<plat::WindowRect>& TextBoxes() const { return m_boxes; }

  uint8_t m_bBold = 0;
  uint8_t m_bItalic = 0;
  uint8_t m_bUnderline = 0;
  uint8_t m_bStrikeOut = 0;
  uint8_t m_bAntiAliased = 0;
  uint8_t m_bFillBackground = 0;
  int32_t m_nLeftMargin = 0;
  uint8_t m_bSingleLine = 0;
  uint8_t m_bCentered = 0;
  uint8_t m_bRightAligned = 0;
  std::string m_strFaceName = "Segoe UI";
  uint32_t m_crText = 0x000000;
  uint32_t m_crBackground = 0xFFFFFF;
  int32_t m_nFontHeight = 8;

 private:
  void SetPageStyle(bool bold, uint32_t background, int32_t height, bool singleLine, int32_t leftMargin);
  std::vector<std::string> Lines(plat::TextEngine& engine, const std::string& text, int32_t width) const;

  std::unique_ptr<plat::TextEngine> m_engine;
  bool m_engineGiven = false;
  int32_t m_engineStyle = -1;  // bold 1, italic 2 of the engine made (-1: none yet)
  std::unique_ptr<plat::TextEngine> m_fallback;
  bool m_fontFailureLogged = false;
  plat::ui::Bitmap m_picture;
  std::vector<plat::WindowRect> m_boxes;
};

}  // namespace qeLibrary
