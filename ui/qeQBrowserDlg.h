// qeQBrowserDlg: the Browser page of the quick menu. A splitter puts the
// browser tree (template 1388) on the left and the Parts and Nets lists on
// the right; the left column starts 150 pixels wide.
//
// qeQuickMenuItemsDock is the pane that carries the page and keeps it
// sized to itself.
#pragma once

#include <cstdint>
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
  CInterfaceWnd m_leftPane;
  CInterfaceWnd m_rightPane;
  qeBrowserLeftDlg m_left;
  qeBrowserRightDlg m_right;
};

// The quick-menu pane that carries the Browser page.
class qeQuickMenuItemsDock : public plat::ui::Pane {
 public:
  static constexpr int32_t kBrowserWidth = 480;
  qeQuickMenuItemsDock(plat::ui::Widget* frame, int32_t id, const std::string& caption, uint32_t dockSides);
  ~qeQuickMenuItemsDock() override;
  // Creates the Browser page once (false when it fails) for the host.
  bool CreateBrowser(qeBrowserHost* host, const plat::ui::Font* font);
  qeQBrowserDlg* GetBrowser() const { return m_browser.get(); }
  void OnSize(int32_t width, int32_t height) override;

 private:
  std::unique_ptr<qeQBrowserDlg> m_browser;
};

}  // namespace qeLibrary
