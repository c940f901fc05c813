// Small controls the dialogs and panes use in place of the kit's own: a
// list box on a light ground, the recent-files list with its context menu,
// a painted colour swatch or styled caption, and (qeBCGPTreeCtrl.h) a tree
// with Ctrl and Shift selection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/widget.h"

namespace qeLibrary {

class qeRecentFileMgr;

// What the recent-files list needs of the program around it.
class qeRecentFilesHost {
 public:
  virtual ~qeRecentFilesHost() = default;
  virtual qeRecentFileMgr* RecentFiles() = 0;
  // Sets the frame's open option from the entry, closes `window` when
  // given and opens the entry's path.
  virtual void OpenRecentDocument(int32_t index, plat::ui::Widget* window) = 0;
  // The other lists of recent files (the backstage Open page) rebuild.
  virtual void RebuildRecentLists() {}
};

class qeBCGPListBox : public plat::ui::ListBox {
 public:
  static constexpr uint32_t BACKGROUND = 0xFAFAFA;
  qeBCGPListBox(plat::ui::Widget* parent, int32_t id);
};

class qeBCGPRecentFilesListBox : public qeBCGPListBox {
 public:
  // Menu 324, popup "Recent".
  static constexpr int32_t MENU_ID = 324;
  static constexpr int32_t ID_OPEN = 32972;
  static constexpr int32_t ID_REMOVE = 32973;
  static constexpr int32_t ID_CLEAR = 32974;
  static constexpr int32_t ID_OPEN_LOCATION = 33040;

  qeBCGPRecentFilesListBox(plat::ui::Widget* parent, int32_t id, qeRecentFilesHost* host);
  void SetHost(qeRecentFilesHost* host) { m_host = host; }

  // Opens entry `index` through the host, closing the window that hosts the
  // list (the parent of its page).
  void OnChooseRecentFile(int32_t index);
  void OnRButtonDown(uint32_t modifiers, int32_t x, int32_t y) override;
  // The context menu at a screen point; answers the command chosen (0 for
  // none) after acting on it.
  int32_t ShowContextMenu(int32_t screenX, int32_t screenY);
  // The menu as it was last shown (tests read its texts and states).
  const plat::ui::Menu& LastMenu() const { return m_lastMenu; }

 private:
  qeRecentFilesHost* m_host;
  plat::ui::Menu m_lastMenu;
};

// A framed colour swatch, optionally crossed, or a caption in custom text
// mode; it paints itself into a picture the screen shows.
class qeBCGPStatic : public plat::ui::Widget {
 public:
  qeBCGPStatic(plat::ui::Widget* parent, int32_t id, const std::string& text = {});

  uint32_t m_clrInner = 0x000000;  // 0x00RRGGBB
  uint32_t m_clrMiddle = 0xFFFFFF;
  uint32_t m_clrOuter = 0xC6C6C6;
  uint32_t m_clrText = 0xFF0000;
  bool m_bSwatch = false;
  bool m_bCustomText = false;
  bool m_bCrossed = false;
  uint32_t m_nDrawTextFormat = 4;  // vertically centred
  int32_t m_nFontWeight = 400;
  bool m_bTransparentText = false;

  // The engine that writes captions (DejaVu unless set; tests set the
  // fixed-metrics engine).
  void SetTextEngine(std::unique_ptr<plat::TextEngine> engine);
  void OnPaint() override;
  const plat::ui::Bitmap& Picture() const { return m_picture; }

 private:
  std::unique_ptr<plat::TextEngine> m_engine;
  plat::ui::Bitmap m_picture;
};

}  // namespace qeLibrary
