// CDialogHeader: the banner strip along the top of a dialog, with an
// optional icon and a bold title.
//
// The owner sets the properties, then calls Attach (the dialog grows by the
// header's height and the strip appears at its top) and MoveControls (the
// dialog's other controls move down by as much). The strip is a kit window
// of the picture kind; every paint draws it. Colours are 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/ui/widget.h"

namespace qeLibrary {

class CDialogHeader {
 public:
  CDialogHeader();
  ~CDialogHeader();
  CDialogHeader(const CDialogHeader&) = delete;
  CDialogHeader& operator=(const CDialogHeader&) = delete;

  // The larger of `height` and the least height that holds the icon or the
  // two fonts; repaints.
  void SetHeaderHeight(int32_t height);
  int32_t GetHeaderHeight() const { return m_nHeaderHeight; }
  int32_t MinimumHeight() const;
  // Nothing without a live dialog window.
  void Attach(plat::ui::Widget* dialog);
  void MoveControls(plat::ui::Widget* dialog);

  // The strip's window (null before Attach).
  plat::ui::Widget* Window() const;
  void SetTextEngine(std::unique_ptr<plat::TextEngine> engine);
  const plat::ui::Bitmap& Picture() const { return m_picture; }
  // The title's rectangle of the last paint, in the strip's coordinates.
  plat::WindowRect TitleRect() const { return m_titleRect; }
  void OnPaint();

  int32_t m_nTitleFontHeight = 15;
  int32_t m_nDescFontHeight = 13;
  int32_t m_nIconWidth = 32;
  int32_t m_nIconHeight = 32;
  int32_t m_nEdge = 2;
  int32_t m_nBorder = 1;
  int32_t m_nLeftOffset = 10;
  int32_t m_nSpacing = 7;
  int32_t m_nDescIndent = 10;
  int32_t m_nAlign = 0;  // 0 left, 1 centre, 2 right
  bool m_bFontsCreated = false;
  bool m_bReserveIconSpace = true;
  std::unique_ptr<plat::ui::Bitmap> m_pIcon;
  std::string m_strTitle;
  std::string m_strDesc;
  uint32_t m_crBackground = 0xF0F0F0;
  std::unique_ptr<plat::ui::Bitmap> m_pOverlay;
  std::unique_ptr<plat::ui::Bitmap> m_pBackground;
  uint32_t m_crText = 0x000000;
  int32_t m_nDescGap = 0;
  int32_t m_nIconX = 5;
  int32_t m_nIconY = 5;

 private:
  class Strip;
  int32_t m_nHeaderHeight = 35;
  std::unique_ptr<Strip> m_window;
  std::unique_ptr<plat::TextEngine> m_titleEngine;
  bool m_engineGiven = false;
  plat::ui::Bitmap m_picture;
  plat::WindowRect m_titleRect;
};

}  // namespace qeLibrary
