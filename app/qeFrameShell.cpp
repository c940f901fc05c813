#include "app/qeFrameShell.h"

#include <mutex>

#include "app/CSplashWnd.h"
#include "app/qeChildFrame.h"
#include "platform/registry.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"

namespace qeLibrary {

qeFrameShell::qeFrameShell(plat::ui::Application& app, ViewFactory view, FrameFactory frame)
    : m_app(app), m_view(view ? std::move(view) : DesignViewFactory()), m_makeFrame(std::move(frame)) {}

qeFrameShell::ViewFactory qeFrameShell::DesignViewFactory() {
  static std::once_flag readers;
  std::call_once(readers, [] { qeRegisterStandardReaders(); });
  return [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) -> qeFrameView* {
    return frame.Add<qePCBView>(&frame, &doc);
  };
}

qeFrameShell::~qeFrameShell() { DestroyFrame(); }

void qeFrameShell::SetWaitCursor(bool wait) {
  if (wait)
    m_app.BeginWaitCursor();
  else if (m_app.WaitCursorDepth() > 0)
    m_app.EndWaitCursor();
}

void qeFrameShell::ShowSplash(const char* text) { CSplashWnd::Show(nullptr, text ? text : ""); }

bool qeFrameShell::CreateDocumentTemplate() {
  if (!m_view) return false;
  ViewFactory view = m_view;
  m_app.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
      "qed", [] { return std::make_unique<qeEditorDoc>(); },
      [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
      [view](plat::ui::ChildFrame& frame, plat::ui::Document& doc) -> plat::ui::View* { return view(frame, doc); }));
  return true;
}

void qeFrameShell::ResetWorkspaceState() {
  // Every start uses the built-in layout of ribbon, panes and tabs.
  plat::Registry::CurrentUser().DeleteKey(QE_WORKSPACE_KEY);
}

bool qeFrameShell::CreateMainFrame(int theme) {
  m_frame = m_makeFrame ? m_makeFrame() : std::make_unique<CMainFrame>();
  m_app.SetMainFrame(m_frame.get());
  if (m_frame->OnCreate() != 0) {
    DestroyFrame();
    return false;
  }
  m_frame->SetRibbonLook(theme);
  m_frame->InitFrame();
  return true;
}

void qeFrameShell::DestroyFrame() {
  if (!m_frame) return;
  m_frame.reset();
  m_app.SetMainFrame(nullptr);
}

}  // namespace qeLibrary
