// The main frame's side of the browser page and of the connected-net
// window: the host the list pages reach the frame through, the page's
// creation in the quick-menu pane, and the frame's browser slots.
#include <memory>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "ui/qeRibbonPaletteButton.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "ui/qeConnectedNetDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Nearly every call is forwarded to the frame at the moment it is made, so the host keeps no state
// that could go stale. It holds the frame by reference and must not outlive it.
class qeMainFrameBrowserHost : public qeBrowserHost {
 public:
  explicit qeMainFrameBrowserHost(CMainFrame& frame) : m_frame(frame) {}
  qePCBView* GetBrowserView() override { return m_frame.GetActiveDesignView(); }
  int32_t CountOpenViews() override { return m_frame.CountOpenViews(); }
  int GetReportFitSelected() const override { return m_frame.GetReportFitSelected(); }
  void SetReportFitSelected(int on) override { m_frame.SetReportFitSelected(on); }
  void ToggleProperties() override { m_frame.OnBtnWinProperties(); }
  void ToggleTabView() override { m_frame.OnBtnWinTabview(); }
  // The bits keep their pattern through the cast: 0xFFFFFFFF arrives as -1, the value the tree
  // host passes to the same method.
  void UpdateDisplayPanes(uint32_t bits) override { m_frame.UpdateDisplayPanes(static_cast<int>(bits)); }
  bool IsSelectionHighlighted() override { return m_frame.IsSelectionHighlighted(); }
  void ReportNetLength() override { m_frame.RefreshNetLength(); }
  void ShowSavedFile(const std::string& text, const std::string& path) override {
    m_frame.Parts().ShowSavedFile(text, path);
  }
  plat::ui::Widget* DialogOwner() override { return &m_frame; }
  const qeEnvironmentINI* GetStrokeSettings() override { return &m_frame.Settings(); }

 private:
  CMainFrame& m_frame;
};

// Null when the frame has no such pane or the pane is of another type; callers must test it.
qeQuickMenuItemsDock* ItemsDock(CMainFrame& frame) {
  return dynamic_cast<qeQuickMenuItemsDock*>(frame.GetQuickItemsPane());
}

qeConnectedNetDlg* ConnectedNets(CMainFrame& frame) {
  return dynamic_cast<qeConnectedNetDlg*>(frame.GetToolDialog(qeConnectedNetDlg::IDD));
}

}  // namespace

std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeConnectedNetDialog() {
  auto dlg = std::make_unique<qeConnectedNetDlg>(this);
  dlg->SetFrame(this);
  return dlg;
}

void CMainFrame::SetBrowserRefresh(bool on) { Parts().SetBrowserRefresh(on); }

void CMainFrame::SetBrowserActiveSheetOnly(bool on) { Parts().SetBrowserActiveSheetOnly(on); }

// The host is made here but handed over only when RefreshBrowserPages creates the browser, which
// then uses it by plain pointer.
qeProgramFrameParts::qeProgramFrameParts(CMainFrame& frame)
    : m_frame(frame), m_browserHost(std::make_unique<qeMainFrameBrowserHost>(frame)) {
  InstallTranslators();
}

qeProgramFrameParts::~qeProgramFrameParts() = default;

// Creates the browser on first use and refreshes its tabs on every call. GetBrowserTree also
// relies on this to get the page made. If the dock is missing or creation fails, nothing changes
// and the next call tries again.
void qeProgramFrameParts::RefreshBrowserPages() {
  qeQuickMenuItemsDock* dock = ItemsDock(m_frame);
  if (!dock) return;
  if (!dock->GetBrowser() && !dock->CreateBrowser(m_browserHost.get(), &m_frame.GetFrameFont())) return;
  dock->GetBrowser()->RefreshTabs();
  // The first design that opens brings the pane with its lists forward.
  if (!m_browserShown && m_frame.GetActiveDesignView() != nullptr) {
    // Set once, so later refreshes do not pull the pane forward again. A refresh without an active
    // design leaves it false, and the next one with a design still shows the pane.
    m_browserShown = true;
    m_frame.ShowQuickMenuPage(5);
  }
}

// Applies to list pages 0 and 1 of an existing browser only. Before the browser is made the
// setting is dropped, not kept for later.
void qeProgramFrameParts::SetBrowserRefresh(bool on) {
  if (qeQuickMenuItemsDock* dock = ItemsDock(m_frame); dock && dock->GetBrowser())
    for (int page : {0, 1}) dock->GetBrowser()->GetRightDlg().GetPage(page).SetRefreshEnabled(on);
}

void qeProgramFrameParts::SetBrowserActiveSheetOnly(bool on) {
  if (qeQuickMenuItemsDock* dock = ItemsDock(m_frame); dock && dock->GetBrowser())
    for (int page : {0, 1}) dock->GetBrowser()->GetRightDlg().GetPage(page).SetActiveSheetOnly(on);
}

plat::ui::Widget* qeProgramFrameParts::ConnectedNetWindow() {
  qeConnectedNetDlg* dlg = ConnectedNets(m_frame);
  return dlg ? dlg->Window() : nullptr;
}

// Must run before FillConnectedNets, which takes the net from m_selectedNet. The member is cleared
// first, so an early return cannot leave the net of a previous selection behind.
std::vector<qeString> qeProgramFrameParts::SelectedNetNames(qeFrameView& view) {
  // The window lists the one net the selection leads to; the name and the
  // net travel together to FillConnectedNets.
  m_selectedNet = nullptr;
  auto* design = dynamic_cast<qePCBView*>(&view);
  qeSchematic* schematic = design ? design->GetSchematic() : nullptr;
  if (!schematic) return {};
  qeString name;
  m_selectedNet = schematic->GetSelectionManager().GetSelectedSchNet(name);
  // A net without a name counts as no selection: the pointer is cleared again, so an empty list
  // and a null net go together.
  if (!m_selectedNet || name.IsEmpty()) {
    m_selectedNet = nullptr;
    return {};
  }
  return {name};
}

// Only whether the list is empty matters here; the names themselves are not looked up. An empty
// list refreshes the window with null even if m_selectedNet is set.
void qeProgramFrameParts::FillConnectedNets(const std::vector<qeString>& names) {
  qeConnectedNetDlg* dlg = ConnectedNets(m_frame);
  if (!dlg) return;
  dlg->Refresh(names.empty() ? nullptr : m_selectedNet);
}

}  // namespace qeLibrary
