// What the main frame does for the design view: the messages of a load,
// the taskbar progress, the tool mode and the window of a failed load.
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "formats/framework/qePcbParser.h"
#include "model/qeLibBoard.h"
#include "model/qeObjCad.h"
#include "model/qeSchematic.h"
#include "platform/window.h"
#include "ui/qeNetLength.h"
#include "ui/qeQuickMenuDock.h"
#include "ui/qeStackUpDlg.h"
#include "view/qeFilterDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

const plat::ui::Widget* AsWidget(const qePCBView& view) { return &view; }

}  // namespace

qePCBView* CMainFrame::GetActiveDesignView() const { return dynamic_cast<qePCBView*>(m_activeView); }

bool CMainFrame::IsActiveDesignView(const qePCBView& view) const {
  return m_activeView != nullptr && static_cast<const plat::ui::Widget*>(m_activeView) == AsWidget(view);
}

qePCBView* CMainFrame::GetOtherDesignView(const qePCBView& view) const {
  const std::vector<qePCBView*> views = GetDesignViews();
  if (views.size() != 2) return nullptr;
  return views[0] == &view ? views[1] : views[1] == &view ? views[0] : nullptr;
}

void CMainFrame::SendCreateDialogs() { plat::SendWindowMessage(Handle(), QE_MSG_CREATE_DIALOGS, 0, 0); }

void CMainFrame::SendGridIndicators() { plat::SendWindowMessage(Handle(), QE_MSG_GRID_INDICATORS, 0, 0); }

void CMainFrame::SendLoadProgress(int32_t position, int32_t total, const void* design) {
  stLoadProgress record;
  record.nStep = position;
  record.nTotal = total;
  record.pBoard = static_cast<qeLibBoard*>(const_cast<void*>(design));
  plat::SendWindowMessage(Handle(), QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&record), 0);
}

void CMainFrame::SendDesignLoaded(qePCBView& view) {
  plat::SendWindowMessage(view.Handle(), QE_VIEW_MSG_DESIGN_LOADED, 0, 0);
}

void CMainFrame::SetTaskbarProgress(int64_t position, int64_t total) {
  // A worker ends a load from its own thread: the clearing goes through the
  // frame's queue, as the frame's own loaders do it.
  if (total <= 0)
    plat::PostWindowMessage(Handle(), QE_MSG_LOAD_FAILED, 0, 0);
  else
    SetProgress(ProgressState::Normal, position, total);
}

void CMainFrame::UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>* selection) {
  if (selection == nullptr) {
    UpdateSelectionInfo(nullptr);
    return;
  }
  std::vector<const qeObjCad*> list;
  for (auto it = selection->GetIterator(); it.GetNode() != nullptr;) list.push_back(it.GetNext());
  UpdateSelectionInfo(&list);
}

void CMainFrame::RefreshDesignPanes() {
  RefreshAllPanes(false, true);
  LockUpdate();
  Parts().RebuildBrowser();
  UnlockUpdate();
}

void CMainFrame::RefreshReviewPane() {
  Parts().ShowReviews(m_activeView && m_activeView->ShowsBoard() ? m_activeView->GetDesign() : nullptr);
}

void CMainFrame::ShowObjectProperties(const qeObjCad* object) { Parts().ShowPropertiesOf(object); }

qeString CMainFrame::TakeSourceDesignPath() {
  qeString path = m_padsSourcePath;
  m_padsSourcePath = qeString();
  return path;
}

bool CMainFrame::HasDeveloperFolders() const {
  const CEditorApp* app = App();
  return app != nullptr && app->m_debug;
}

qeString CMainFrame::GetExportFolder() const {
  // Imports write into the private work base, which is not "norvane" in
  // the temporary folder when that one belongs to someone else.
  const CEditorApp* app = App();
  if (app != nullptr && !app->GetResolvedWorkBase().IsEmpty()) return app->GetResolvedWorkBase();
  return qeString(SettingsFolder().c_str());
}

void CMainFrame::ClearLoadingView(qePCBView& view) {
  if (static_cast<const plat::ui::Widget*>(m_loadingView.load()) == AsWidget(view)) m_loadingView = nullptr;
}

void CMainFrame::CloseViewWindow(qePCBView& view, bool post) {
  const plat::WindowHandle window = view.Parent() != nullptr ? view.Parent()->Handle() : 0;
  if (window == 0) return;
  if (post)
    plat::PostWindowMessage(window, plat::kMsgClose, 0, 0);
  else
    plat::SendWindowMessage(window, plat::kMsgClose, 0, 0);
}

bool CMainFrame::GetHighlightBounds(qeRect* rect) const {
  const qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return false;
  const qeMgrObjCad* lists = view->XSelectionManager();
  const qeContainerLinear<qeObjCad*>* highlighted = lists != nullptr ? lists->GetList(2) : nullptr;
  if (highlighted == nullptr || highlighted->GetCount() == 0) return false;
  if (rect != nullptr) {
    qeRect box;
    bool first = true;
    for (auto it = highlighted->GetIterator(); it.GetNode() != nullptr;) {
      const qeRect& b = it.GetNext()->GetBoundBox();
      box = first ? b : box.GetMerged(b);
      first = false;
    }
    *rect = box;
  }
  return true;
}

void CMainFrame::OnDesignViewDestroyed(qePCBView& view) {
  ReleaseAttachments(view);
  ClearPadsLink();
  // The reports point into the view's design, which goes with it.
  if (m_lastReportView == &view) {
    m_netLength->Clear();
    Dialogs().ShowNetLengthResults(*m_netLength, nullptr);
    BuildPartListPage(nullptr);
    m_lastReportView = nullptr;
  }
  if (IsActiveDesignView(view)) m_activeView = nullptr;
  // The filter dialog edits the view's filter in place: it lets go of it.
  if (auto* filter = dynamic_cast<qeFilterDlg*>(GetToolDialog(qeFilterDlg::kTemplateId))) filter->OnViewDestroyed(view);
  if (auto* stackup = dynamic_cast<qeStackUpDlg*>(GetToolDialog(325))) stackup->OnViewDestroyed(view);
  ReleaseViewPickers(view);
}

void CMainFrame::GetOpenDesignViews(qeContainerLinear<qePCBView*>& views) const {
  for (qePCBView* v : GetDesignViews()) views.AddTail(v);
}

std::vector<qePCBView*> CMainFrame::GetDesignViews() const {
  std::vector<qePCBView*> views;
  for (qeChildFrame* f : m_childFrames)
    if (auto* v = dynamic_cast<qePCBView*>(f->GetView())) views.push_back(v);
  return views;
}

void CMainFrame::RefreshBrowser() {
  LockUpdate();
  Parts().RebuildBrowser();
  UnlockUpdate();
}

void CMainFrame::ShowQuickMenuPage(int page) {
  // The find page exists before it shows, and shows with the cursor in its
  // search box (Ctrl+F, the Find command).
  if (page == 4) GetFindPage();
  if (auto* strip = dynamic_cast<qeQuickMenuDock*>(m_quickPane)) strip->ShowPage(page);
  if (page == 4) FocusFindBox();
}

void CMainFrame::ActivateView(qePCBView& view) { ActivateView(static_cast<qeFrameView*>(&view)); }

}  // namespace qeLibrary
