// The frame's side of the find page: the page in the quick items pane, its
// way back to the frame (the active view, the shared Fit Selected flag, the
// properties pane, the key-in box, the saved-file notice) and the slots
// that reset and refill it when the active design changes.
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQFindDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr int32_t kFindPage = 4;

}  // namespace

class qeMainFrameFindWindows : public qeFindHost {
 public:
  explicit qeMainFrameFindWindows(CMainFrame& frame) : m_frame(frame) {}
  ~qeMainFrameFindWindows() override {
    if (m_page != nullptr) m_page->StopSearch();
  }

  qeQFindDlg* Page() {
    if (m_page != nullptr) return m_page.get();
    plat::ui::Pane* pane = m_frame.GetQuickItemsPane();
    if (pane == nullptr) return nullptr;
    auto page = std::make_unique<qeQFindDlg>(&m_frame);
    page->SetHost(this);
    if (!page->CreateAsChild(pane)) return nullptr;
    m_page = std::move(page);
    m_page->SetPageFont(m_frame.GetFrameFont());
    // The quick menu's page pane shows it as its Find page.
    m_page->Window()->Show(false);
    if (auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(pane)) dock->SetPageDialog(kFindPage, m_page.get());
    // Made after a design was opened: the page serves it at once.
    m_page->EnableForDesign();
    return m_page.get();
  }
  qeQFindDlg* Existing() const { return m_page.get(); }

  // ---- qeFindHost
  qePCBView* GetFindView() override { return m_frame.GetActiveDesignView(); }
  void RefreshNetLength() override { m_frame.RefreshNetLength(); }
  void RefreshBrowserLists() override { m_frame.RefreshBrowserPages(); }
  void ToggleProperties() override { m_frame.OnBtnWinProperties(); }
  void ShowKeyIn(qePCBView& view, int32_t key) override { m_frame.ShowKeyIn(view, key); }
  void ShowSavedFile(const std::string& text, const std::string& path) override {
    m_frame.Parts().ShowSavedFile(text, path);
  }
  bool GetFitSelected() const override { return m_frame.GetReportFitSelected() != 0; }
  void SetFitSelected(bool on) override { m_frame.SetReportFitSelected(on ? 1 : 0); }

 private:
  CMainFrame& m_frame;
  std::unique_ptr<qeQFindDlg> m_page;
};

qeQFindDlg* CMainFrame::GetFindPage() {
  if (m_findWindows == nullptr) m_findWindows = std::make_shared<qeMainFrameFindWindows>(*this);
  return m_findWindows->Page();
}

void CMainFrame::FocusFindBox() {
  qeQFindDlg* page = GetFindPage();
  if (page == nullptr) return;
  page->FocusSearchBox();
}

void CMainFrame::StopDesignSearches(qePCBView& view) {
  (void)view;  // one search at a time, always over the active design
  if (m_findWindows != nullptr)
    if (qeQFindDlg* page = m_findWindows->Existing()) page->StopSearch();
}

// ------------------------------------------------------------------ parts

void qeProgramFrameParts::ClearFindPage() {
  if (qeQFindDlg* page = m_frame.GetFindPage()) page->ResetPage();
}

void qeProgramFrameParts::RefillFindPage() {
  qeQFindDlg* page = m_frame.GetFindPage();
  if (page == nullptr) return;
  page->ResetPage();
  page->EnableForDesign();
}

}  // namespace qeLibrary
