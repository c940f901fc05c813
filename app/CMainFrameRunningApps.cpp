// The running-application dialogs of the frame: the popup the export
// command shows (template 282), the start page's panel (template 1391),
// what both ask of the frame, and where the Zuken folder a finder reads
// off a running System Designer is kept.
#include <memory>

#include "app/CDockableStartPage.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeFrameIntegrationState.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

CEditorApp* EditorApp() { return dynamic_cast<CEditorApp*>(plat::ui::Application::Current()); }

class qeFrameRunningAppHost : public qeRunningAppFrame {
 public:
  explicit qeFrameRunningAppHost(CMainFrame& frame) : m_frame(frame) {}
  int32_t GetCrossProbeAfterImport() override { return m_frame.GetCrossProbeAfterImport(); }
  void SetCrossProbeAfterImport(int32_t state) override { m_frame.SetCrossProbeAfterImport(state); }
  const qeEnvironmentINI* GetStrokeSettings() override { return &m_frame.Settings(); }
  void BeginWaitCursor() override {
    if (CEditorApp* app = EditorApp()) app->BeginWaitCursor();
  }
  void EndWaitCursor() override {
    if (CEditorApp* app = EditorApp()) app->EndWaitCursor();
  }

 private:
  CMainFrame& m_frame;
};

// The application keeps the Zuken folder for the Zuken readers; the hook
// asks for the application each time, so it outlives any frame.
void InstallZukenFolderHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  qeTranslatorOpenAppDlg::SetZukenFolderHook(
      [] {
        CEditorApp* app = EditorApp();
        return app != nullptr ? app->m_zukenFolder : qeString();
      },
      [](const qeString& folder) {
        if (CEditorApp* app = EditorApp()) app->m_zukenFolder = folder;
      });
}

// The start page's panel: designs open in running tools, imported by OK.
class qeStartPageRunningApps : public qeStartPageAppsPanel {
 public:
  explicit qeStartPageRunningApps(CMainFrame* frame) : m_frame(frame) {}
  bool CreatePanel(plat::ui::Widget* page) override {
    m_dialog = std::make_unique<qeTranslatorOpenAppDlg>(nullptr, qeTranslatorOpenAppDlg::IDD_EMBEDDED);
    m_dialog->m_bEmbedded = true;
    m_dialog->m_nMode = qeTranslatorOpenAppDlg::MODE_IMPORT;
    if (m_frame != nullptr) {
      m_dialog->SetFrame(&m_frame->RunningAppHost());
      m_dialog->SetActions(&m_frame->RunningAppActions());
    }
    return m_dialog->CreateAsChild(page);
  }
  void FindRunningApplications() override { m_dialog->FindRunningApplications(); }
  void SetControlsFont(const plat::ui::Font& font) override { m_dialog->SetControlsFont(&font); }
  plat::ui::Widget* Window() override { return m_dialog ? m_dialog->Window() : nullptr; }

 private:
  CMainFrame* m_frame;
  std::unique_ptr<qeTranslatorOpenAppDlg> m_dialog;
};

}  // namespace

qeRunningAppFrame& CMainFrame::RunningAppHost() {
  stIntegrationState& state = Integration();
  if (!state.runningAppHost) state.runningAppHost = std::make_unique<qeFrameRunningAppHost>(*this);
  return *state.runningAppHost;
}

int32_t CMainFrame::GetCrossProbeAfterImport() const {
  return m_integration ? m_integration->crossProbeAfterImport : 0;
}

void CMainFrame::SetCrossProbeAfterImport(int32_t state) { Integration().crossProbeAfterImport = state; }

qeTranslatorOpenAppDlg* CMainFrame::GetRunningAppsDialog() const {
  return dynamic_cast<qeTranslatorOpenAppDlg*>(GetToolDialog(qeTranslatorOpenAppDlg::IDD));
}

std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeRunningAppsDialog() {
  InstallZukenFolderHook();
  auto dialog = std::make_unique<qeTranslatorOpenAppDlg>(this, qeTranslatorOpenAppDlg::IDD);
  dialog->SetFrame(&RunningAppHost());
  return dialog;
}

void CMainFrame::ShowRunningApplications(qeLibBoard* board, int32_t mode) {
  if (GetRunningAppsDialog() == nullptr) CreateToolDialogs();
  qeTranslatorOpenAppDlg* dialog = GetRunningAppsDialog();
  if (dialog == nullptr || dialog->Window() == nullptr) return;
  dialog->m_nMode = mode;
  dialog->m_pBoard = board;
  dialog->FindRunningApplications();
  dialog->Window()->Show(true);
}

void CMainFrame::ImportFromRunningApplications(plat::WindowHandle closeAfterOk, plat::ui::Widget* refocusAfterCancel) {
  if (GetRunningAppsDialog() == nullptr) CreateToolDialogs();
  qeTranslatorOpenAppDlg* dialog = GetRunningAppsDialog();
  if (dialog == nullptr || dialog->Window() == nullptr) return;
  dialog->m_hWndClose = closeAfterOk;
  dialog->m_pCtrlFocus = refocusAfterCancel;
  qePCBView* view = GetActiveDesignView();
  ShowRunningApplications(view != nullptr ? view->GetBoardPtr() : nullptr, qeTranslatorOpenAppDlg::MODE_IMPORT);
}

void CMainFrame::ForgetRunningAppsCallers() {
  if (qeTranslatorOpenAppDlg* dialog = GetRunningAppsDialog()) {
    dialog->m_hWndClose = 0;
    dialog->m_pCtrlFocus = nullptr;
  }
}

std::unique_ptr<qeStartPageAppsPanel> CMainFrameStartPageHost::MakeAppsPanel() {
  InstallZukenFolderHook();
  return std::make_unique<qeStartPageRunningApps>(m_frame);
}

}  // namespace qeLibrary
