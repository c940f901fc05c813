/*
 * Brings up and takes down the main frame, registers the "qed" document template, and gives the
 * idle hover check a view to work on. The view factory chosen in the constructor is copied into
 * the template and runs later, when a document window needs its view. The frame factory decides in
 * CreateMainFrame whether the frame gets the program's own parts. The hover check reaches the
 * active design view through one adapter, bound again on every request.
 */
#include "app/qeFrameShell.h"

#include <mutex>

#include "app/CSplashWnd.h"
#include "app/qeChildFrame.h"
#include "app/qeProgramFrameParts.h"
#include "platform/registry.h"
#include "integration/automation/qeXpeditionAutomation.h"
#include "view/qeDesignReaders.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The idle hover check on a design view: the view keeps the last hover
// position and arms its own hover timer (OnIdleCursor).
class qeDesignHoverView : public qeHoverView {
 public:
  // Must run before any other method, since they use both pointers unchecked. The pointers are
  // borrowed, so the binding is good only while that frame and view exist.
  void Bind(CMainFrame* frame, qePCBView* view) {
    m_frame = frame;
    m_view = view;
  }
  int GetDragState() const override { return m_view->m_dragState; }
  int GetToolMode() const override { return m_frame->GetToolMode(); }
  bool IsMoveUnderWay() const override { return m_frame->GetMoveProc()->IsMoving(); }
  plat::CursorPoint GetCursorInClient() const override {
    const qePoint at = m_frame->GetCursorInView(*m_view);
    return {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
  }
  plat::WindowRect GetClientRect() const override {
    return {0, 0, m_view->GetClientWidth(), m_view->GetClientHeight()};
  }
  bool IsVisible() const override { return m_view->Visible(); }
  plat::CursorPoint GetHoverPosition() const override {
    return {static_cast<int32_t>(m_view->m_idleCursor.x), static_cast<int32_t>(m_view->m_idleCursor.y)};
  }
  // Only parks the position; ArmTimer hands it to the view. The position therefore has to be set
  // before the timer is armed, or the view receives the previous one.
  void SetHoverPosition(const plat::CursorPoint& position) override { m_pending = position; }
  // The view stores the position and arms timer 700 itself.
  void ArmTimer(uint32_t id, int64_t ms) override {
    (void)id;
    (void)ms;
    m_view->OnIdleCursor(qePoint(m_pending.x, m_pending.y));
  }
  void CursorLeft() override { m_view->OnCursorLeft(); }

 private:
  CMainFrame* m_frame = nullptr;
  qePCBView* m_view = nullptr;
  plat::CursorPoint m_pending;
};

}  // namespace

// The same adapter is returned each time, so a pointer kept from an earlier call follows the
// latest binding. The static_cast holds because m_hover is filled only here.
qeHoverView* qeFrameShell::GetActiveHoverView() {
  CMainFrame* frame = dynamic_cast<CMainFrame*>(m_app.GetMainFrame());
  qePCBView* view = frame != nullptr ? frame->GetActiveDesignView() : nullptr;
  if (view == nullptr) return nullptr;
  if (!m_hover) m_hover = std::make_unique<qeDesignHoverView>();
  static_cast<qeDesignHoverView*>(m_hover.get())->Bind(frame, view);
  return m_hover.get();
}

// An empty frame factory is kept empty: that is how CreateMainFrame knows to make the standard
// frame with its parts.
qeFrameShell::qeFrameShell(plat::ui::Application& app, ViewFactory view, FrameFactory frame)
    : m_app(app), m_view(view ? std::move(view) : DesignViewFactory()), m_makeFrame(std::move(frame)) {}

qeFrameShell::ViewFactory qeFrameShell::DesignViewFactory() {
  static std::once_flag readers;
  // The flag is shared by all shells, so the readers are registered once per process however often
  // a factory is made.
  std::call_once(readers, [] {
    qeRegisterStandardReaders();
    // Xpedition ".pcb" designs are exported through Xpedition's automation
    // server.
    qeRegisterXpeditionReader();
  });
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
  // A local copy lets the template's lambda own the factory instead of reaching back into this
  // shell.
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
  // The program's frame gets the program's parts; a frame a caller makes
  // brings its own.
  if (!m_makeFrame) {
    m_parts = std::make_unique<qeProgramFrameParts>(*m_frame);
    m_frame->SetParts(m_parts.get());
  }
  // The application knows the frame before OnCreate runs, so code called during creation can
  // already find it there. A nonzero result takes it back through DestroyFrame.
  m_app.SetMainFrame(m_frame.get());
  if (m_frame->OnCreate() != 0) {
    DestroyFrame();
    return false;
  }
  m_frame->SetRibbonLook(theme);
  m_frame->InitFrame();
  return true;
}

// The frame goes before the parts because it holds a plain pointer to them. Without a frame the
// call does nothing, so the destructor can follow a failed start.
void qeFrameShell::DestroyFrame() {
  if (!m_frame) return;
  m_frame.reset();
  m_parts.reset();
  m_app.SetMainFrame(nullptr);
}

}  // namespace qeLibrary
