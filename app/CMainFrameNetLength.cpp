// The frame's side of the net-length report: the output pane's page and the
// preference dialog reach the frame through a host, and the frame's report
// slots (qeFrameDialogs) reach them.
#include <memory>

#include "app/CMainFrame.h"
#include "app/COutputBar.h"
#include "ui/qeNetLength.h"
#include "ui/qeNetLengthReportPreferenceDlg.h"
#include "ui/qeOutputNetlengthDlg.h"

namespace qeLibrary {

namespace {

// Passes each request of the net-length page and preference dialog on to the frame. It keeps no
// state beyond the reference, so the frame must outlive it.
class qeMainFrameNetLengthHost : public qeNetLengthHost {
 public:
  explicit qeMainFrameNetLengthHost(CMainFrame& frame) : m_frame(frame) {}
  // Asked anew on each call, so the windows follow a change of active view without being bound
  // again.
  qePCBView* GetNetLengthView() override { return m_frame.GetActiveDesignView(); }
  void RunNetLength() override { m_frame.OnBtnNetLength(); }
  void ShowNetLengthPreferences() override { m_frame.OnButtonNetlengthReportpreference(); }
  void ShowProperties() override { m_frame.OnBtnWinProperties(); }
  int GetReportFitSelected() const override { return m_frame.GetReportFitSelected(); }
  void SetReportFitSelected(int on) override { m_frame.SetReportFitSelected(on); }
  void ShowSavedFile(const std::string& text, const std::string& path) override {
    m_frame.Parts().ShowSavedFile(text, path);
  }
  const qeEnvironmentINI* GetStrokeSettings() override { return &m_frame.Settings(); }
  plat::ui::Widget* DialogOwner() override { return &m_frame; }

 private:
  CMainFrame& m_frame;
};

// The report slots of the net-length windows; the other slots keep doing
// nothing until their windows exist.
class qeMainFrameNetLengthDialogs : public qeFrameDialogs {
 public:
  explicit qeMainFrameNetLengthDialogs(CMainFrame& frame) : m_frame(frame) {}
  // Results go to the net-length page of the output bar. Without the bar, or with a page of
  // another class under that tab, the call does nothing.
  void ShowNetLengthResults(qeNetLength& engine, qeLibBoard* board) override {
    COutputBar* bar = m_frame.GetOutputBar();
    auto* page = bar != nullptr ? dynamic_cast<qeOutputNetlengthDlg*>(bar->GetPage(COutputBar::TAB_NETLENGTH)) : nullptr;
    if (page == nullptr) return;
    // The engine is set before the refresh, so that the page does not fill itself from one bound
    // earlier.
    page->SetEngine(&engine);
    page->Refresh(board);
  }
  void BindLayerPage(qePCBView& view) override { m_frame.BindQuickLayerPage(&view, 0x04); }
  // Acts only on a preference dialog the frame already has; it neither creates nor shows one. The
  // engine has to be bound before its values are loaded.
  void LoadNetLengthPreferences(qeNetLength& engine) override {
    auto* dialog = dynamic_cast<qeNetLengthReportPreferenceDlg*>(m_frame.GetToolDialog(qeNetLengthReportPreferenceDlg::IDD));
    if (dialog == nullptr) return;
    dialog->SetEngine(&engine);
    dialog->LoadFromEngine();
  }
  bool RunReferenceOptimizer(stReferenceOptimizerChoice& choice) override {
    return m_frame.RunReferenceOptimizerDialog(choice);
  }
  bool RunDraftingLayerPicker(qePCBView& view) override { return m_frame.RunDraftingLayerPickerWindow(view); }
  // CMainFrame::OnGoTo reaches the pickers through this slot and the next two: a visible picker
  // only gets the focus, any other is shown at the given rectangle.
  bool IsGoToPickerVisible(bool schematic) const override { return m_frame.IsGoToPickerShown(schematic); }
  void FocusGoToPicker(bool schematic) override { m_frame.FocusGoToPickerWindow(schematic); }
  void ShowGoToPicker(qePCBView& view, bool schematic, const plat::WindowRect& rect) override {
    m_frame.ShowGoToPickerWindow(view, schematic, rect);
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

// May be called again: the host and the slots are made once, while the page is bound on each call.
// If the output bar is still missing at the first call, a later call binds its page to the same
// host.
void CMainFrame::BindNetLengthWindows() {
  if (m_netLengthHost == nullptr) m_netLengthHost = std::make_shared<qeMainFrameNetLengthHost>(*this);
  if (m_netLengthDialogs == nullptr) m_netLengthDialogs = std::make_shared<qeMainFrameNetLengthDialogs>(*this);
  // A test that put its own recording slots in keeps them.
  if (m_dialogs == &m_noDialogs) SetDialogs(m_netLengthDialogs.get());
  if (m_outputBar == nullptr) return;
  if (auto* page = dynamic_cast<qeOutputNetlengthDlg*>(m_outputBar->GetPage(COutputBar::TAB_NETLENGTH))) {
    // The page receives plain pointers while the frame's members keep the ownership, so a replaced
    // engine has to be bound again.
    page->SetHost(m_netLengthHost.get());
    page->SetEngine(m_netLength.get());
  }
}

// Makes the host itself when BindNetLengthWindows has not run yet; whichever comes first creates
// it and the other reuses it, so page and dialog share one host.
std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeNetLengthPreferenceDialog() {
  if (m_netLengthHost == nullptr) m_netLengthHost = std::make_shared<qeMainFrameNetLengthHost>(*this);
  auto dialog = std::make_unique<qeNetLengthReportPreferenceDlg>(this);
  dialog->SetHost(m_netLengthHost.get());
  // This is the engine the frame holds now; LoadNetLengthPreferences can later bind another to the
  // same dialog.
  dialog->SetEngine(m_netLength.get());
  return dialog;
}

}  // namespace qeLibrary
