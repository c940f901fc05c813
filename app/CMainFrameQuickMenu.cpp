// The main frame's side of the quick menu: the strip and the page pane get
// their pages and reach the frame through one host; the layer page follows
// the active view and applies the ribbon's layer sets.
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeRibbonLayout.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

// Turns the quick menu's requests into calls on the main frame, and carries the frame's changes
// back to the menu's pages. CreateQuickMenu makes one host per frame and hands it to the page pane
// first, then to the strip, which also takes the page pane. After that the frame pushes the
// display data, layer set and tab-view icon into the pages. These calls look the pane up by cast
// each time and do nothing when it is absent.
struct CMainFrame::stQuickMenuHost : qeQuickMenuHost {
  explicit stQuickMenuHost(CMainFrame& frame) : m_frame(frame) {}
  qePCBView* GetActiveView() override { return m_frame.GetActiveDesignView(); }
  void UpdateDisplayPanes(int bits) override { m_frame.UpdateDisplayPanes(bits); }
  void ToggleActiveLayerOnly(int bits) override { m_frame.ToggleActiveLayerOnly(bits); }
  void ShowKeyIn(qePCBView& view, int32_t key) override { m_frame.ShowKeyIn(view, key); }
  // Uses the frame's active view of whatever kind, not just a design view, and hands it a key-down
  // event directly; no key-up follows.
  void SendKeyToView(int32_t key) override {
    qeFrameView* view = m_frame.GetActiveView();
    if (view == nullptr) return;
    plat::ui::InputEvent event;
    event.kind = plat::ui::InputEvent::Kind::KeyDown;
    event.key = key;
    view->OnInput(event);
  }
  int32_t CountOpenViews() override { return m_frame.CountOpenViews(); }
  void ShowStackup() override { m_frame.OnBtnSetupStackup(); }
  void ShowDisplayControl(int32_t page) override { m_frame.ShowDisplayControl(page); }
  void ToggleTabView() override { m_frame.OnBtnWinTabview(); }
  void FillLayerPalettes() override { m_frame.FillLayerPalettes(); }
  void ShowPagePane(bool show) override {
    plat::ui::Pane* pane = m_frame.GetQuickItemsPane();
    if (pane == nullptr) return;
    pane->Show(show);
    // A hidden page pane leaves the strip showing no open page.
    if (!show)
      if (auto* strip = dynamic_cast<qeQuickMenuDock*>(m_frame.GetQuickMenuPane())) strip->GetStrip().SetPageImage(2);
  }
  void ShowReviewCategory() override {
    plat::ui::Ribbon* ribbon = m_frame.GetRibbonBar();
    // The count must exceed the index before the category can be selected: with index 3, at least
    // four categories are needed.
    if (ribbon == nullptr || ribbon->CategoryCount() <= QE_RIBBON_REVIEW) return;
    const int32_t active = ribbon->ActiveCategory();
    // A negative index means no category is active, so it must be ruled out before the lookup. The
    // match is by name, so an active "Review" category stays put whatever its position.
    if (active >= 0 && ribbon->Category(active).name == "Review") return;
    ribbon->SetActiveCategory(QE_RIBBON_REVIEW);
  }

  CMainFrame& m_frame;
};

// Returns false if either pane is missing or of another type, or if the pages or the strip can't
// be made.
bool CMainFrame::CreateQuickMenu() {
  auto* strip = dynamic_cast<qeQuickMenuDock*>(m_quickPane);
  auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
  if (strip == nullptr || pages == nullptr) return false;
  // The frame holds the host because the pages and strip receive only a bare pointer; a repeated
  // call reuses it.
  if (m_quickHost == nullptr) m_quickHost = std::make_shared<stQuickMenuHost>(*this);
  if (!pages->CreatePages(m_quickHost.get())) return false;
  pages->SetPagesFont(m_font);
  if (!strip->CreateStrip(m_quickHost.get(), pages)) return false;
  // The layer page's Vertical View button follows the frame at idle time
  // (the set box's buttons follow its typing).
  AddUpdateSink([this](const std::vector<plat::ui::CommandTarget*>&) {
    auto* items = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
    if (items == nullptr || items->GetLayerHost() == nullptr || !items->Visible()) return;
    items->GetLayerHost()->GetPage().OnUpdateVerticalView();
  });
  return true;
}

void CMainFrame::BindQuickLayerPage(qePCBView* view, int bits) {
  auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
  if (pages == nullptr) return;
  // A view without a board, such as a schematic, binds null just as no view does.
  qeDisplayDB* display = view != nullptr && view->GetBoardPtr() != nullptr ? &view->GetDisplay() : nullptr;
  pages->BindDisplayDB(display, bits);
}

void CMainFrame::ApplyQuickLayerSet(const qeString& name) {
  auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
  if (pages != nullptr && pages->GetLayerHost() != nullptr) pages->GetLayerHost()->SelectLayerSet(name);
}

void CMainFrame::SetQuickTabViewIcon(int32_t icon) {
  auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
  if (pages == nullptr) return;
  // The button exists once on the layer page and once on each of browser pages 0 and 1, so all
  // three get the same icon.
  if (qeQuickMenuLayerDlg* layer = pages->GetLayerHost())
    if (auto* b = layer->GetPage().ItemAs<plat::ui::Button>(qeQDisplayControlLayerDlg::IDC_VERTICAL)) b->SetImage(icon);
  if (qeQBrowserDlg* browser = pages->GetBrowser())
    for (int page : {0, 1})
      if (auto* b = browser->GetRightDlg().GetPage(page).ItemAs<plat::ui::Button>(qeBrowserRightTabDlg::IDC_TABVIEW))
        b->SetImage(icon);
}

}  // namespace qeLibrary
