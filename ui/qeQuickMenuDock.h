// The quick menu's strip: a narrow pane with a picture of five icons
// stacked vertically (collapse, Browser, Find, Layer, Review). A click on an
// icon opens its page in the page pane (qeQuickMenuItemsDock), or collapses
// the pane when that page is already open. The frame and the view open
// pages by number through qeQuickMenuDock::ShowPage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/hotspot_picture.h"
#include "platform/ui/panes.h"

namespace qeLibrary {

class qeQuickMenuDock;
class qeQuickMenuHost;
class qeQuickMenuItemsDock;

// The strip's picture of a page number (2 none, 3 Layer, 4 Find, 5 Browser,
// 6 Review; any other number the picture with nothing open).
int32_t qeQuickMenuPicture(int32_t page);
// The page pane's caption of a page; empty for pages that keep it.
const char* qeQuickMenuCaption(int32_t page);

class qeQuickMenuDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 188, IDC_PICTURE = 127, kStripWidth = 60;
  static constexpr uint32_t kBackground = 0x3D3D3D;  // RGB(61, 61, 61)

  qeQuickMenuDlg();
  ~qeQuickMenuDlg() override;
  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  // The picture of page n with the five hot spots defined again.
  void SetPageImage(int32_t page);
  // The picture fills the dialog's parent's client area.
  void FitImage();
  // A click on hot spot `spot` (a page number).
  void OnHotSpot(int32_t spot);

  void SetDocks(qeQuickMenuDock* strip, qeQuickMenuItemsDock* pages) {
    m_strip = strip;
    m_pages = pages;
  }
  plat::ui::HotSpotPicture* GetPicture() const { return m_picture; }

 private:
  plat::ui::HotSpotPicture* m_picture = nullptr;
  qeQuickMenuDock* m_strip = nullptr;
  qeQuickMenuItemsDock* m_pages = nullptr;
};

class qeQuickMenuDock : public plat::ui::Pane {
 public:
  qeQuickMenuDock(plat::ui::Widget* frame, int32_t id, const std::string& caption, uint32_t dockSides);
  ~qeQuickMenuDock() override;
  // Builds the strip dialog; false when it fails.
  bool CreateStrip(qeQuickMenuHost* host, qeQuickMenuItemsDock* pages);
  // The one way to switch pages.
  void ShowPage(int32_t page);
  void AdjustLayout();
  void OnSize(int32_t width, int32_t height) override;

  qeQuickMenuHost* GetHost() const { return m_host; }
  qeQuickMenuItemsDock* GetPagePane() const { return m_pages; }
  qeQuickMenuDlg& GetStrip() { return m_strip; }

 private:
  qeQuickMenuHost* m_host = nullptr;
  qeQuickMenuItemsDock* m_pages = nullptr;
  qeQuickMenuDlg m_strip;
  int32_t m_height = 0;  // the client height the screen last gave the strip
};

}  // namespace qeLibrary
