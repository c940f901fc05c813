// The start pane, the recent-file list and the open option.
#include <string>

#include "app/CDockableStartPage.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "foundation/qeMsg.h"
#include "platform/files.h"
#include "ui/qeRecentFileMgr.h"

namespace qeLibrary {

// ------------------------------------------------------------ frame side

CMainFrameStartPageHost::CMainFrameStartPageHost(CMainFrame* frame)
    : Widget("StartPageHost", frame, 0), m_frame(frame) {
  Widget::Show(false);
}

qeRecentFileMgr* CMainFrameStartPageHost::RecentFiles() {
  CEditorApp* app = m_frame->App();
  return app ? &app->GetRecentFiles() : nullptr;
}

void CMainFrameStartPageHost::OpenRecentDocument(int32_t index, plat::ui::Widget* window) {
  plat::PostWindowMessage(Handle(), MSG_OPEN_RECENT, static_cast<uintptr_t>(index),
                          static_cast<intptr_t>(window && window->Alive() ? window->Handle() : 0));
}

intptr_t CMainFrameStartPageHost::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message != MSG_OPEN_RECENT) return Widget::OnMessage(message, wparam, lparam);
  m_frame->OpenRecentDocument(static_cast<int32_t>(wparam),
                              Widget::FromHandle(static_cast<plat::WindowHandle>(lparam)));
  return 0;
}

qeEnvironmentINI* CMainFrameStartPageHost::Settings() { return &m_frame->Settings(); }

void CMainFrameStartPageHost::ShowAbout() {
  if (CEditorApp* app = m_frame->App()) app->OnAppAbout();
}

void CMainFrameStartPageHost::ImportDesignArchitect() { m_frame->ImportDesignArchitect(); }

std::string CMainFrameStartPageHost::EditionName() {
  CEditorApp* app = m_frame->App();
  return app && app->m_product.GetText() ? app->m_product.GetText() : CMainFrame::PRODUCT;
}

std::string CMainFrameStartPageHost::BuildDateText() {
  CEditorApp* app = m_frame->App();
  return app && app->m_buildDate.GetText() ? std::string("Build ") + app->m_buildDate.GetText() : std::string();
}

int32_t CMainFrameStartPageHost::VisualTheme() { return m_frame->GetRibbonTheme(); }

plat::ui::Font CMainFrameStartPageHost::UserInterfaceFont() { return m_frame->GetFrameFont(); }

// ------------------------------------------------------------ pane

CDockableStartPage::CDockableStartPage(CMainFrame* frame, qeStartPageHost* host)
    : Pane(frame, 0, "Start Page", plat::ui::kDockAny | plat::ui::kDockCentre), m_frame(frame), m_host(host) {
  SetProp("description", DESCRIPTION);
  SetProp("reportsize", "1");
  SetProp("minsize", std::to_string(WIDTH));
}

bool CDockableStartPage::CreateView() {
  if (!m_view) m_view = Add<CStartView>(this);
  m_view->SetPageHost(m_host);
  if (m_view->GetPage()) return true;
  const plat::WindowRect r = Rect();
  const int32_t cx = r.right > r.left ? r.right - r.left : WIDTH, cy = r.bottom > r.top ? r.bottom - r.top : HEIGHT;
  m_view->SetRect({0, 0, cx, cy});
  if (!m_view->CreatePageDialog()) return false;
  m_view->OnSize(cx, cy);
  return true;
}

qeStartPageDlg* CDockableStartPage::GetPage() const {
  return m_view ? dynamic_cast<qeStartPageDlg*>(m_view->GetPage()) : nullptr;
}

void CDockableStartPage::OnSize(int32_t cx, int32_t cy) {
  if (m_view && m_view->Alive()) {
    plat::WindowRect r = m_view->Rect();
    m_view->SetRect({r.left, r.top, r.left + cx, r.top + cy});
    m_view->OnSize(cx, cy);
  }
}

void CDockableStartPage::Show(bool on) {
  Pane::Show(on);
  if (on && m_frame) m_frame->UpdateWindowTitle(false);
}

// ------------------------------------------------------------ frame

plat::ui::Pane* CMainFrame::CreateStartPagePane() {
  auto* host = Add<CMainFrameStartPageHost>(this);
  auto* pane = Add<CDockableStartPage>(this, host);
  // The page is what the document area shows while no document is open: it
  // takes the area's place up to the side panes, at any window size. Docked
  // on the left it kept its own width, and after the last document closed
  // the empty area showed grey between it and the Browser.
  pane->Dock(plat::ui::DockSide::Centre);
  pane->SetSize(CDockableStartPage::WIDTH);
  pane->CreateView();
  return pane;
}

void CMainFrame::ShowStartPageAgain() {
  if (m_closing || m_toolMode == TOOL_LOADING || CountOpenViews() > 0 || !m_childFrames.empty()) return;
  if (m_startPane == nullptr) m_startPane = CreateStartPagePane();
  // A pane whose page could not be made would only float over the frame.
  if (m_startPane == nullptr || m_startPane->Children().empty()) return;
  m_startPane->Show(true);
  if (qeStartPageDlg* page = dynamic_cast<CDockableStartPage*>(m_startPane)->GetPage()) {
    page->ShowStartupSetting();
    page->FillLists();
  }
  UpdateWindowTitle(false);
}

void CMainFrame::AddRecentFile(const std::string& path) {
  CEditorApp* app = App();
  if (app) app->GetRecentFiles().Add(qeString(path.c_str()), m_openOption);
}

void CMainFrame::OpenRecentDocument(int32_t index, plat::ui::Widget* window) {
  CEditorApp* app = App();
  if (!app || index < 0 || index >= qeRecentFileMgr::COUNT) return;
  qeRecentFileMgr& recent = app->GetRecentFiles();
  if (recent.m_files[index].IsEmpty()) return;
  m_openOption = recent.m_options[index] != 0;
  OpenRecentDocument(recent.m_files[index], window);
}

bool CMainFrame::RecentPathOpens(const qeString& path) {
  switch (qeRecentPathKind(path)) {
    case 0:
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_RECENT_MISSING_S", path.GetText() ? path.GetText() : "");
      return false;
    case 3:
      // A pipe or a device would hold the reader (and the window) forever.
      qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_RECENT_NOTAFILE_S", path.GetText() ? path.GetText() : "");
      return false;
    default:
      return true;
  }
}

}  // namespace qeLibrary
