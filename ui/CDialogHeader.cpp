/*
 * Paints a banner into a picture and hands it to the presenter. Attach raises the header height to
 * its minimum, grows the dialog by it and creates the strip window, whose paint calls come back to
 * OnPaint; MoveControls then shifts the dialog's other children by the same height. The dialog's
 * size is not adjusted again when a property changes later, so whatever affects the height belongs
 * before Attach.
 */
#include "ui/CDialogHeader.h"

#include <algorithm>

#include "ui/qeControlPicture.h"

namespace qeLibrary {

// Holds the header by reference and is owned by it through m_window, so the header has to outlive
// the strip.
class CDialogHeader::Strip : public plat::ui::Widget {
 public:
  Strip(CDialogHeader& owner, plat::ui::Widget* dialog) : Widget("View", dialog, 0), m_owner(owner) {
    SetProp("control", "CDialogHeader");
  }
  void OnPaint() override { m_owner.OnPaint(); }

 private:
  CDialogHeader& m_owner;
};

CDialogHeader::CDialogHeader() = default;
CDialogHeader::~CDialogHeader() = default;

plat::ui::Widget* CDialogHeader::Window() const { return m_window.get(); }

int32_t CDialogHeader::MinimumHeight() const {
  int32_t b = m_nBorder, s = m_nSpacing;
  // With the default fields the icon needs 32 + 1 + 14 = 47 and the fonts 15 + 13 + 1 + 14 + 2 =
  // 45, so the least height is 47 and the initial 35 is raised to it.
  return std::max(m_nIconHeight + b + 2 * s, m_nTitleFontHeight + m_nDescFontHeight + b + 2 * s + 2);
}

void CDialogHeader::SetHeaderHeight(int32_t height) {
  m_nHeaderHeight = std::max(height, MinimumHeight());
  if (m_window && m_window->Alive()) {
    plat::WindowRect r = m_window->Rect();
    r.bottom = r.top + m_nHeaderHeight;
    m_window->SetRect(r);
    m_window->Invalidate();
  }
}

void CDialogHeader::Attach(plat::ui::Widget* dialog) {
  if (!dialog || !dialog->Alive()) return;
  SetHeaderHeight(m_nHeaderHeight);
  plat::WindowRect d = dialog->Rect();
  d.bottom += m_nHeaderHeight;
  dialog->SetRect(d);
  m_window = std::make_unique<Strip>(*this, dialog);
  // One pixel up and left of the dialog's corner: a dialog 300 wide with a header of 47 gives {-1,
  // -1, 299, 46}.
  m_window->SetRect(plat::WindowRect{-1, -1, -1 + (d.right - d.left), -1 + m_nHeaderHeight});
  m_window->Show(true);
  m_window->Invalidate();
}

// Adds the height at every call, so it is to run once, after Attach has settled the height and
// made the strip that is skipped here.
void CDialogHeader::MoveControls(plat::ui::Widget* dialog) {
  if (!dialog || !dialog->Alive()) return;
  for (plat::ui::Widget* child : dialog->Children()) {
    if (child == m_window.get() || !child->Alive()) continue;
    plat::WindowRect r = child->Rect();
    r.top += m_nHeaderHeight;
    r.bottom += m_nHeaderHeight;
    child->SetRect(r);
  }
}

void CDialogHeader::SetTextEngine(std::unique_ptr<plat::TextEngine> engine) {
  m_titleEngine = std::move(engine);
  m_engineGiven = m_titleEngine != nullptr;
  m_bFontsCreated = m_engineGiven;
}

void CDialogHeader::OnPaint() {
  if (!m_window) return;
  const plat::WindowRect c = m_window->Rect();
  const int32_t w = c.right - c.left, h = c.bottom - c.top;
  m_picture = qeMakePicture(w, h, m_crBackground);
  // The face is made once: making it reads the font file, and every paint
  // selects its size again anyway.
  if (!m_titleEngine) m_titleEngine = qeMakeFaceEngine(true);
  qeFramePicture(m_picture, plat::WindowRect{0, 0, w, h}, kHighlightColour, kShadowColour);
  // Two columns at the right and m_nEdge rows at the bottom stay uncovered, which keeps that part
  // of the frame visible.
  const plat::WindowRect body{0, 0, w - 2, h - m_nEdge};
  if (m_pBackground)
    qeStretchPicture(m_picture, *m_pBackground, body);
  else
    qeFillPicture(m_picture, body, m_crBackground);
  if (m_pOverlay) qeStretchPicture(m_picture, *m_pOverlay, plat::WindowRect{0, 0, std::min(w - 2, m_pOverlay->width),
                                                                          std::min(h, m_pOverlay->height)});
  if (m_pIcon) qeStretchPicture(m_picture, *m_pIcon, plat::WindowRect{m_nIconX, m_nIconY, m_nIconX + 16, m_nIconY + 16});

  plat::WindowRect t;
  // With the defaults the title starts at 10 + 7 + 32 = 49, or at 10 when there is neither an icon
  // nor reserved space.
  t.left = m_nLeftOffset + ((m_pIcon || m_bReserveIconSpace) ? m_nSpacing + m_nIconWidth : 0);
  t.top = m_nSpacing + 8;
  t.right = w - m_nBorder - m_nSpacing;
  t.bottom = t.top + m_nTitleFontHeight;
  if (m_nAlign == 1) t.right -= t.left;
  m_titleRect = t;
  if (m_titleEngine->SelectFont("Segoe UI", m_nTitleFontHeight, 0) && t.right > t.left) {
    std::string shown = qeEllipsis(*m_titleEngine, m_strTitle, t.right - t.left);
    int32_t tw = m_titleEngine->Measure(shown).width;
    int32_t x = m_nAlign == 1 ? t.left + (t.right - t.left - tw) / 2 : m_nAlign == 2 ? t.right - tw : t.left;
    qeDrawTextLine(m_picture, *m_titleEngine, x, t.top, shown, m_crText, t);
    m_window->SetProp("text.shown", shown);
  }
  // The description's place is kept below the title, but nothing is
  // written there: the strip shows the title alone.
  if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(m_window->Handle(), m_picture);
}

}  // namespace qeLibrary
