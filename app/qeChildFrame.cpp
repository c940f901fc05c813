#include "app/qeChildFrame.h"

#include <strings.h>

#include <cstring>

#include "app/CMainFrame.h"
#include "view/qeFrameView.h"
#include "ui/qeStartPageDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

qeChildFrame::qeChildFrame(plat::ui::MDIClient* client) : ChildFrame(client), m_main(CMainFrame::Get()) {
  if (m_main) m_main->AddChildFrame(this);
  PreCreateWindow();
}

qeChildFrame::~qeChildFrame() {
  if (m_main) m_main->RemoveChildFrame(this);
  // The window's widgets go after this frame object, when the destroy
  // notice can no longer reach the design view's own handler: the view's
  // closing steps (its pending cross-probe requests dropped among them) run
  // here, while the view is whole and no longer one of the frame's windows.
  if (auto* view = dynamic_cast<qePCBView*>(GetView()); view != nullptr && !view->m_destroying.load())
    view->OnDestroy();
}

bool qeChildFrame::PreCreateWindow() {
  SetProp("sysmenu", "0");
  return true;
}

void qeChildFrame::ActivateFrame(int showCommand) {
  (void)showCommand;
  ShowState(plat::ShowMode::Maximize);
  if (auto* client = dynamic_cast<plat::ui::MDIClient*>(Parent())) client->Activate(this);
}

void qeChildFrame::OnCloseMessage() {
  if (m_main && m_main->IsPairBusy()) return;
  plat::ui::View* view = GetView();
  if (view && strcasecmp(view->RuntimeClassName(), "qePCBView") == 0) {
    if (auto* design = dynamic_cast<qeFrameView*>(view); design && design->m_loading.load() != 0) return;
  }
  Close();
}

intptr_t qeChildFrame::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == plat::kMsgClose) {
    OnCloseMessage();
    return 0;
  }
  return ChildFrame::OnMessage(message, wparam, lparam);
}

bool qeBCGPTabWnd::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  (void)x;
  if (!m_frame || !m_frame->Client()) return false;
  plat::ui::MDIClient* client = m_frame->Client();
  for (int32_t g = 0; g < std::max<int32_t>(client->GroupCount(), 1); ++g) {
    plat::WindowRect strip = client->TabStripRect(g);
    if (y >= strip.top && y <= strip.bottom) {
      m_frame->OnBtnWinTabview();
      return true;
    }
  }
  return false;
}

CStartView::CStartView(plat::ui::Widget* pane) : View(pane, nullptr) {
  // The page lies over the view on the screen and takes its input.
  SetProp("underlay", "1");
}

bool CStartView::CreatePageDialog() {
  if (!Parent()) return false;
  plat::WindowRect r = Parent()->Rect();
  SetRect({0, 0, r.right - r.left, r.bottom - r.top});
  Show(true);
  if (m_host) {
    m_page = std::make_unique<qeStartPageDlg>(m_host);
  } else {
    plat::ui::DialogTemplate tmpl;
    tmpl.id = PAGE_TEMPLATE;
    tmpl.caption = "Start Page";
    m_page = std::make_unique<plat::ui::Dialog>(tmpl);
  }
  if (!m_page->CreateAsChild(this)) return false;
  m_page->Window()->Show(true);
  return true;
}

void CStartView::OnSize(int32_t cx, int32_t cy) {
  if (m_page && m_page->Window() && m_page->Window()->Alive()) {
    plat::WindowRect r = m_page->Window()->Rect();
    m_page->Window()->SetRect({r.left, r.top, r.left + cx, r.top + cy});
    if (auto* start = dynamic_cast<qeStartPageDlg*>(m_page.get())) start->OnSize(cx, cy);
  }
}

}  // namespace qeLibrary
