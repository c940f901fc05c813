/*
 * Implements three small controls: a list box with a fixed light ground, a recent-files list built
 * on it, and a static that paints a swatch or a caption. A right click on the recent list becomes
 * a screen point, which the context menu turns back into a row; that row number is also the index
 * into the recent file manager's entries, so list and manager must keep the same order. Opening an
 * entry goes through the host, which is also told to rebuild its lists after a removal or a
 * clearing. The static redraws its whole picture at each paint and then hands it to the presenter.
 */
#include "ui/qeBCGPControls.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/ui/shell.h"
#include "ui/qeControlPicture.h"
#include "ui/qeRecentFileMgr.h"
#include "ui/qeStartPageDlg.h"

namespace qeLibrary {

namespace {

// Writes the low 24 bits as six digits, highest first, so 0x1E6B3A gives "#1E6B3A"; higher bits
// are dropped.
std::string Hex(uint32_t rgb) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "#";
  for (int shift = 20; shift >= 0; shift -= 4) out += digits[(rgb >> shift) & 15];
  return out;
}

}  // namespace

qeBCGPListBox::qeBCGPListBox(plat::ui::Widget* parent, int32_t id) : ListBox(parent, id) {
  // Whatever the visual theme, the ground stays light.
  SetProp("background", Hex(BACKGROUND));
}

// ------------------------------------------------------------ recent files

qeBCGPRecentFilesListBox::qeBCGPRecentFilesListBox(plat::ui::Widget* parent, int32_t id, qeRecentFilesHost* host)
    : qeBCGPListBox(parent, id), m_host(host) {}

void qeBCGPRecentFilesListBox::OnChooseRecentFile(int32_t index) {
  if (!m_host) return;
  plat::ui::Widget* page = Parent();
  m_host->OpenRecentDocument(index, page ? page->Parent() : nullptr);
}

void qeBCGPRecentFilesListBox::OnRButtonDown(uint32_t modifiers, int32_t x, int32_t y) {
  (void)modifiers;
  const plat::WindowRect screen = ScreenRect();
  ShowContextMenu(screen.left + x, screen.top + y);
}

int32_t qeBCGPRecentFilesListBox::ShowContextMenu(int32_t screenX, int32_t screenY) {
  plat::ui::Menu recent;
  recent.Append(ID_OPEN, "Open");
  recent.Append(ID_REMOVE, "Remove from list");
  recent.Append(ID_CLEAR, "Clear all documents");
  recent.AppendSeparator();
  recent.Append(ID_OPEN_LOCATION, "Open file location");

  // The last entry whose rectangle holds the point counts.
  const plat::WindowRect screen = ScreenRect();
  int32_t entry = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    const plat::WindowRect r = ItemRect(i);
    const int32_t x = screenX - screen.left, y = screenY - screen.top;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) entry = i;
  }
  qeRecentFileMgr* mgr = m_host ? m_host->RecentFiles() : nullptr;
  // A row beyond the manager's slots, an empty slot or a null manager counts as no entry. From
  // here on entry >= 0 implies that mgr and m_host are set, which the commands below rely on
  // without testing again.
  if (entry < 0 || entry >= qeRecentFileMgr::COUNT || !mgr || mgr->m_files[entry].IsEmpty()) entry = -1;
  for (int32_t id : {ID_OPEN, ID_REMOVE, ID_CLEAR, ID_OPEN_LOCATION})
    if (plat::ui::MenuItem* item = recent.Find(id)) item->enabled = entry >= 0;
  std::string path;
  if (entry >= 0) {
    path = mgr->m_files[entry].GetText();
    if (qeRecentPathKind(mgr->m_files[entry]) == 2) recent.Find(ID_OPEN_LOCATION)->text = "Open folder location";
  }
  // Copied once texts and states are final but before tracking, so LastMenu() matches what was
  // shown.
  m_lastMenu = recent;
  const int32_t chosen = plat::ui::TrackPopupPlain(recent, screenX, screenY, this);
  if (!chosen || entry < 0) return chosen;
  qeRecentFilesHost* host = m_host;
  switch (chosen) {
    case ID_OPEN: {
      // Opening may close the window that holds this list: nothing of the
      // list is used afterwards.
      plat::ui::Widget* page = Parent();
      host->OpenRecentDocument(entry, page ? page->Parent() : nullptr);
      return chosen;
    }
    case ID_REMOVE:
    case ID_CLEAR:
      if (chosen == ID_REMOVE)
        mgr->Remove(entry);
      else
        mgr->Clear();
      if (qeStartPageDlg* start = qeStartPageDlg::Current()) start->FillLists();
      host->RebuildRecentLists();
      return chosen;
    case ID_OPEN_LOCATION:
      plat::ui::ShowInFolder(path);
      return chosen;
    default:
      return chosen;
  }
}

// ------------------------------------------------------------ static

qeBCGPStatic::qeBCGPStatic(plat::ui::Widget* parent, int32_t id, const std::string& text)
    : Widget("View", parent, id, text) {
  SetProp("control", "qeBCGPStatic");
}

void qeBCGPStatic::SetTextEngine(std::unique_ptr<plat::TextEngine> engine) {
  m_engine = std::move(engine);
  Invalidate();
}

void qeBCGPStatic::OnPaint() {
  const plat::WindowRect r = Rect();
  const int32_t w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
  m_picture = qeMakePicture(w, h, kFaceColour);
  // The nested fills leave one-pixel rings: at 20 x 20 the outer and middle colours each show as a
  // thin frame around a 16 x 16 inner square.
  if (m_bSwatch) {
    qeFillPicture(m_picture, {0, 0, w, h}, m_clrOuter);
    qeFillPicture(m_picture, {1, 1, w - 1, h - 1}, m_clrMiddle);
    qeFillPicture(m_picture, {2, 2, w - 2, h - 2}, m_clrInner);
    if (m_bCrossed && w > 0 && h > 0) {
      plat::TextSurface surface{m_picture.pixels.data(), w, h, true};
      plat::Graphics g(surface, nullptr);
      g.DrawLine(w - 2, 1, 1, h - 2, 2, 255, 0, 0);
    }
  }
  // Made only when no engine is set, so one given through SetTextEngine stays in use; setting null
  // there brings this default back at the next paint.
  if (!m_engine) m_engine = qeMakeFaceEngine(false);
  const std::string text = Text();
  if (!text.empty()) {
    if (m_bCustomText) {
      // Weight 600 and above writes in the bold face.
      std::unique_ptr<plat::TextEngine> bold;
      plat::TextEngine* engine = m_engine.get();
      if (m_nFontWeight >= 600) {
        bold = qeMakeFaceEngine(true);
        engine = bold.get();
      }
      engine->SelectFont("Segoe UI", 15, 0);
      // The ground is only as large as the measured text, so a swatch stays visible around the
      // caption.
      if (!m_bTransparentText) {
        const plat::TextExtent e = engine->Measure(text);
        qeFillPicture(m_picture, {8, 4, 8 + e.width, 4 + e.height}, kFaceColour);
      }
      qeDrawTextLine(m_picture, *engine, 8, 4, text, m_clrText, {0, 0, w, h});
    } else {
      m_engine->SelectFont("Segoe UI", 15, 0);
      const plat::TextExtent e = m_engine->Measure(text);
      // Centred vertically unless the format says otherwise (top).
      const int32_t top = (m_nDrawTextFormat & 4) ? (h - e.height) / 2 : 0;
      // Bit 1 centres and wins over bit 2, which aligns right. With w = 100 and a text 40 wide,
      // left is 30 or 60, and 0 with neither bit.
      const int32_t left = (m_nDrawTextFormat & 1) ? (w - e.width) / 2 : (m_nDrawTextFormat & 2) ? w - e.width : 0;
      qeDrawTextLine(m_picture, *m_engine, left, top, text, 0x000000, {0, 0, w, h});
    }
  }
  // Without a presenter the finished picture still stays in m_picture for Picture() to return.
  if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), m_picture);
}

}  // namespace qeLibrary
