// The tabbed host of the layer page.
#include "ui/qeQuickMenuLayerDlg.h"

#include <algorithm>

#include "render/qeDisplayDB.h"

namespace qeLibrary {

namespace {

plat::ui::DialogTemplate HostTemplate() {
  plat::ui::DialogTemplate t;
  t.id = qeQuickMenuLayerDlg::IDD;
  t.rect = {0, 0, 330, 560};
  return t;
}

// The tab row the pages lie below.
constexpr int32_t kTabRow = 30;
// The tabs' pictures: PNG 422 in 16-pixel pieces, All Layer then Active Layer.
constexpr int32_t kTabImages = 422;

}  // namespace

qeQuickMenuLayerDlg::qeQuickMenuLayerDlg() : Dialog(HostTemplate()) {}

qeQuickMenuLayerDlg::~qeQuickMenuLayerDlg() = default;

// The page makes its own calls to the host, so it needs the pointer as well.
void qeQuickMenuLayerDlg::SetHost(qeQuickMenuHost* host) {
  m_host = host;
  m_page.SetHost(host);
}

// The tab handler is registered after the first tab is selected, so building the control cannot
// run OnChangeActiveTab. The closing OnSize call places tabs and page for the window's present
// size.
bool qeQuickMenuLayerDlg::Create(plat::ui::Widget* parent) {
  if (parent == nullptr || !CreateAsChild(parent)) return false;
  plat::ui::Widget* window = Window();
  m_tabs = window->Add<plat::ui::TabControl>(window, IDC_TABS);
  // The page is the tab window's sibling over its page area; both tabs
  // show it.
  if (!m_page.CreateAsChild(window)) return false;
  m_page.Window()->Show(true);
  m_tabs->AddTab("All Layer");
  m_tabs->AddTab("Active Layer");
  m_tabs->SetImageStrip(kTabImages, 16);
  m_tabs->SetTabImage(0, 0);
  m_tabs->SetTabImage(1, 1);
  m_tabs->SetCurSel(0);
  m_tabs->Show(true);
  OnNotify(IDC_TABS, plat::ui::kNotifySelChange, [this] { OnChangeActiveTab(m_tabs->CurSel()); });
  const plat::WindowRect r = window->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeQuickMenuLayerDlg::OnSize(int32_t width, int32_t height) {
  if (m_tabs == nullptr) return;
  width = std::max(0, width);
  height = std::max(0, height);
  m_tabs->SetRect({0, 0, width, height});
  // The page keeps a 2-pixel margin and starts below the tab row: 330 by 560 gives 2, 30, 328,
  // 558. The lower bounds stop a tiny window from turning the rectangle inside out.
  if (m_page.Window() != nullptr) m_page.Window()->SetRect({2, kTabRow, std::max(2, width - 2), std::max(kTabRow, height - 2)});
}

void qeQuickMenuLayerDlg::OnChangeActiveTab(int32_t tab) {
  if (tab != 0 && tab != 1) return;
  const bool wantActive = tab == 1;
  // The host call is a toggle, so it is made only when the mode differs from the chosen tab. The
  // value -5 is every bit except 0x04, the layer page, which is refilled below instead.
  if (m_pDisplay != nullptr && m_pDisplay->IsActiveLayerOnly() != wantActive && m_host != nullptr)
    m_host->ToggleActiveLayerOnly(-5);
  m_page.SetClickOnDown(wantActive ? 1 : 0);
  if (m_page.GetGrid() != nullptr) m_page.GetGrid()->SetFocus();
  m_page.FillLayerGrid();
}

// This goes from settings to tab, the reverse of OnChangeActiveTab, and never toggles the mode
// itself.
void qeQuickMenuLayerDlg::SyncViewMode() {
  if (m_pDisplay != nullptr && m_tabs != nullptr) {
    const int32_t tab = m_pDisplay->IsActiveLayerOnly() ? 1 : 0;
    if (m_tabs->CurSel() != tab) m_tabs->SetCurSel(tab);
  }
  if (m_page.Window() != nullptr) m_page.SetPageFont(m_page.Window()->GetFont());
  m_page.FillLayerGrid();
}

// Page and pointer are both set before SyncViewMode, which reads the mode from one and refills the
// grid of the other.
void qeQuickMenuLayerDlg::BindDisplayDB(qeDisplayDB* display) {
  m_page.Bind(display);
  m_pDisplay = display;
  SyncViewMode();
}

void qeQuickMenuLayerDlg::SetPagesFont(const plat::ui::Font& font) {
  if (Window() != nullptr) Window()->SetFont(font);
  if (m_tabs != nullptr) m_tabs->SetFont(font);
  m_page.SetPageFont(font);
}

}  // namespace qeLibrary
