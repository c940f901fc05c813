// qeQBrowserDlg: the Browser page of the quick menu. A splitter puts the
// browser tree (template 1388) on the left and the Parts and Nets lists on
// the right; the left column starts 150 pixels wide, wider where the
// screen draws the tree's entries wider.
//
// qeQuickMenuItemsDock is the pane that carries the page and keeps it
// sized to itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/qeContainerLinear.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/panes.h"
#include "ui/CInterfaceWnd.h"
#include "ui/qeBrowserRightTabDlg.h"
#include "ui/qeBrowserTreeDlg.h"

namespace qeLibrary {

class qeObjCad;

class qeQBrowserDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 331, IDD_LEFT = 1388, kLeftWidth = 150, kSplitterId = 59648;

  qeQBrowserDlg();
  ~qeQBrowserDlg() override;

  // Builds the page as a child of `parent`: the splitter, both pane
  // windows and both dialogs. False when any of them fails.
  bool Create(plat::ui::Widget* parent);
  // The splitter at (0, 0) with the new size, its panes laid out again.
  void OnSize(int32_t width, int32_t height);
  // Refreshes both list pages under one update lock.
  void RefreshTabs();
  // Widens the tree's column to its widest entry as the screen draws it,
  // up to half the page; it never narrows it.
  void FitTreeColumn();
  // Whether the objects are the nets selected in the Nets list.
  bool IsNetSelection(const qeContainerLinear<qeObjCad*>& objects) const;

  void SetHost(qeBrowserHost* host) { m_right.SetHost(host); }
  plat::ui::Splitter* GetSplitter() const { return m_splitter; }
  qeBrowserLeftDlg& GetLeftDlg() { return m_left; }
  void SetTreeHost(qeBrowserTreeHost* host) { m_left.SetHost(host); }
  qeBrowserRightDlg& GetRightDlg() { return m_right; }
  CInterfaceWnd& GetLeftPane() { return m_leftPane; }
  CInterfaceWnd& GetRightPane() { return m_rightPane; }

 private:
  plat::ui::Splitter* m_splitter = nullptr;
  bool m_fitPending = false;
  CInterfaceWnd m_leftPane;
  CInterfaceWnd m_rightPane;
  qeBrowserLeftDlg m_left;
  qeBrowserRightDlg m_right;
};

class qeDisplayDB;
class qeQuickMenuHost;
class qeQuickMenuLayerDlg;

// The quick-menu page pane: the Browser page, and the Layer, Find and
// Review pages (ui/qeQuickMenuDock.cpp), one visible at a time.
class qeQuickMenuItemsDock : public plat::ui::Pane {
 public:
  static constexpr int32_t kBrowserWidth = 480;
  qeQuickMenuItemsDock(plat::ui::Widget* frame, int32_t id, const std::string& caption, uint32_t dockSides);
  ~qeQuickMenuItemsDock() override;
  // Creates the Browser page once (false when it fails) for the host.
  bool CreateBrowser(qeBrowserHost* host, const plat::ui::Font* font);
  qeQBrowserDlg* GetBrowser() const { return m_browser.get(); }
  void OnSize(int32_t width, int32_t height) override;

  // ---- pages (page numbers: 2 none, 3 Layer, 4 Find, 5 Browser, 6 Review)
  // Creates the layer host and the stand-in pages once; false on failure.
  bool CreatePages(qeQuickMenuHost* host);
  // A page built elsewhere (find, review) takes the place of its stand-in.
  void SetPageDialog(int32_t page, plat::ui::Dialog* dialog);
  plat::ui::Dialog* GetPageDialog(int32_t page) const;
  void ShowPage(int32_t page);
  void HidePages();
  bool IsPageShown(int32_t page) const;
  void AdjustLayout();
  int32_t GetCurrentPage() const { return m_page; }
  void SetCurrentPage(int32_t page) { m_page = page; }
  // Binds the layer page when `bits` holds 0x04.
  void BindDisplayDB(qeDisplayDB* display, int bits);
  qeQuickMenuLayerDlg* GetLayerHost() const { return m_layerHost.get(); }
  void SetPagesFont(const plat::ui::Font& font);
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  // Whether a page has been opened in this program run (the first opening
  // widens a narrow pane).
  static bool& FirstPageShown();
  // The caption's close button collapses the quick menu as its strip's
  // top icon does (the strip then shows no page chosen); without a strip
  // it only hides the pane.
  void SetCollapse(std::function<void()> collapse) { m_collapse = std::move(collapse); }
  void OnCloseButton() override;

 private:
  std::function<void()> m_collapse;
  std::unique_ptr<qeQBrowserDlg> m_browser;
  std::shared_ptr<qeQuickMenuLayerDlg> m_layerHost;
  std::shared_ptr<plat::ui::Dialog> m_findStandIn, m_reviewStandIn;
  plat::ui::Dialog* m_find = nullptr;
  plat::ui::Dialog* m_review = nullptr;
  qeQuickMenuHost* m_host = nullptr;
  int32_t m_page = 1;
  // The client size the screen last gave the pane.
  int32_t m_width = 0, m_height = 0;
};

}  // namespace qeLibrary
