// The frame's status bar: the main element with the current state and the
// seven elements of layer, grid, cursor position, unit and fit.
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeStatusTexts.h"
#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

const int32_t kExtended[] = {CMainFrame::ID_STATUS_LAYER_SETUP, CMainFrame::ID_STATUS_LAYER,
                             CMainFrame::ID_STATUS_GRID_SETUP,  CMainFrame::ID_STATUS_GRID,
                             CMainFrame::ID_STATUS_COORD,       CMainFrame::ID_STATUS_UNIT,
                             CMainFrame::ID_STATUS_FIT};

}  // namespace

bool CMainFrame::CreateStatusBar() {
  m_statusBar = MainFrame::CreateStatusBar();
  if (!m_statusBar) return false;
  m_statusBar->SetProp("style", "0x50008200");
  m_statusBar->AddElement(ID_STATUS_MAIN, "", std::string(107, 'x'));
  m_statusBar->SetProp("label.0", "Current State");
  struct Element {
    int32_t id;
    const char* label;
    int width;
    int image;
  };
  const Element elements[] = {
      {ID_STATUS_LAYER_SETUP, "Layer Setup", 0, 17}, {ID_STATUS_LAYER, "Layer Name", 20, -1},
      {ID_STATUS_GRID_SETUP, "Grid Setup", 0, 19},   {ID_STATUS_GRID, "Routing Grid", 20, -1},
      {ID_STATUS_COORD, "Coordinate", 22, -1},       {ID_STATUS_UNIT, "Board Unit", 8, -1},
      {ID_STATUS_FIT, "Fit Board", 0, 20},
  };
  for (const Element& e : elements) {
    m_statusBar->AddElement(e.id, "", e.width ? std::string(e.width, 'x') : std::string("xx"));
    m_statusBar->SetProp("label." + std::to_string(e.id), e.label);
    if (e.image >= 0) m_statusBar->SetElementImage(e.id, e.image);
  }
  OnUpdateStatusLayer();
  return true;
}

void CMainFrame::SetStatusText(const qeString& text) {
  if (!m_statusBar) return;
  m_statusBar->SetElementText(ID_STATUS_MAIN, static_cast<const char*>(text));
  m_statusBar->Invalidate();
}

void CMainFrame::ShowActiveLayerName(const qeString& name) {
  if (!m_statusBar) return;
  m_statusBar->SetElementText(ID_STATUS_LAYER, static_cast<const char*>(name));
  m_statusBar->SetProp("tooltip." + std::to_string(ID_STATUS_LAYER), static_cast<const char*>(name));
  m_statusBar->SetElementImage(ID_STATUS_LAYER_SETUP, m_activeView && m_activeView->ShowsSchematic() ? 18 : 17);
  m_statusBar->Invalidate();
}

void CMainFrame::SetStatusGrid(double x, double y) {
  if (!m_statusBar) return;
  m_statusBar->SetElementText(ID_STATUS_GRID, static_cast<const char*>(qeStatusFormat("QEMSG_STATUS_GRID_FF", x, y)));
  m_statusBar->Invalidate();
}

void CMainFrame::SetStatusCursorPosition(double x, double y) {
  if (!m_statusBar || m_toolMode == TOOL_LOADING) return;
  m_statusBar->SetElementText(ID_STATUS_COORD, static_cast<const char*>(qeStatusFormat("QEMSG_STATUS_ABS_FF", x, y)));
  m_statusBar->Invalidate();
}

void CMainFrame::ShowUnit(int unit) {
  if (!m_statusBar) return;
  static const char* kUnits[] = {"MIL", "MM", "INCH", "CENTI", "TMIL", "MICRON", "MIL10", "TNANO"};
  const char* text = unit >= 0 && unit < 8 ? kUnits[unit] : "BASIC";
  m_statusBar->SetElementText(ID_STATUS_UNIT, text);
  m_statusBar->SetProp("tooltip." + std::to_string(ID_STATUS_UNIT), text);
  m_statusBar->Invalidate();
}

void CMainFrame::OnUpdateStatusLayer() {
  bool boardActive = m_activeView && m_activeView->ShowsBoard() && m_activeView->m_loading.load() == 0;
  if (boardActive != m_ribbonBoardActive) {
    m_ribbonBoardActive = boardActive;
    Parts().UpdateRibbonState();
  }
  if (!m_statusBar) return;
  bool active = m_activeView != nullptr;
  if (!m_statusViewKnown || active != m_statusViewActive) {
    m_statusViewKnown = true;
    m_statusViewActive = active;
    for (int32_t id : kExtended) m_statusBar->EnableElement(id, active);
    if (!active)
      for (int32_t id : {ID_STATUS_MAIN, ID_STATUS_LAYER, ID_STATUS_GRID, ID_STATUS_COORD, ID_STATUS_UNIT})
        m_statusBar->SetElementText(id, "");
  }
  m_statusBar->Invalidate();
}

void CMainFrame::ShowObjectInfo(const qeObjCad* object) {
  Parts().ShowPropertiesOf(object);
  SetStatusText(qeStatusObjectText(object, m_activeView ? m_activeView->GetConductorCount() : 0, {},
                                   m_activeView ? m_activeView->GetBoard() : nullptr));
}

void CMainFrame::UpdateSelectionInfo(const std::vector<const qeObjCad*>* list) {
  if (!list || list->empty())
    Parts().ShowPropertiesOf(nullptr);
  else if (list->size() == 1)
    Parts().ShowPropertiesOf(list->front());
  else
    Parts().ShowPropertiesOf(list);
  if (list) SetStatusText(qeStatusSelectionText(*list, m_activeView ? m_activeView->GetConductorCount() : 0));
  Parts().RefreshConnectedNets();
}

void CMainFrame::OnMsgCompareResult() {
  Parts().RefreshComparePage();
  if (m_outputBar) m_outputBar->ShowPage(COutputBar::TAB_COMPARE);
  std::vector<int> counts = Parts().CompareErrorCounts();
  int sum = 0;
  for (int c : counts) sum += c;
  int maximum = Parts().CompareMaxErrors();
  int icon = sum == 0 ? 0x40 : 0x30;
  qeString text = sum > maximum && maximum > 0
                      ? qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_QED_COMPAREMAX_DD")), sum, maximum)
                      : qeMsgFormat(static_cast<const char*>(qeMsgLookup("QEMSG_QED_COMPARE_D")), sum);
  for (qeFrameView* v : {m_compareReference, m_compareTarget}) {
    if (!v) continue;
    // The compared views end their progress display as a failed load does.
    v->m_loadState = 1;
    plat::KillTimer(v->Handle(), qeFrameView::PROGRESS_TIMER);
    v->m_progressPos = -1;
    v->m_progressRange = -1;
    v->m_progressThird = 0;
    v->m_progressStart = -1.0;
    v->m_progressLast = -1.0;
    if (!v->m_noTaskbarProgress) SetProgress(ProgressState::None);
    v->RedrawFully();
  }
  if (!counts.empty() && counts.front() > 0 && m_compareReference && m_compareTarget) {
    Parts().ShowFirstCompareLayer(*m_compareReference, *m_compareTarget);
    UpdateDisplayPanes(-1);
  }
  m_settings.m_crossProbeFlags |= 4u;
  ShowMessage(static_cast<const char*>(text), CAPTION, icon);
  if (m_outputBar && !m_outputBar->Visible()) OnBtnWinOutput();
  Parts().UpdateRibbonState();
}

void CMainFrame::OnMsgShowBoardView(const void* selection) {
  if (!Parts().HasCrossProbeWindow() || !m_activeView) return;
  if (!m_activeView->ShowsBoard()) {
    qeFrameView* other = GetOtherPCBView(m_activeView);
    if (!other || !other->ShowsBoard()) return;
    ActivateView(other);
    other->RedrawFully();
    RefreshAllPanes(false, true);
    LockUpdate();
    Parts().RefreshBrowserPages();
    UnlockUpdate();
  }
  Parts().ReadCaptureSelection(selection, m_fitSelected);
}

void CMainFrame::UpdateGridIndicators() {
  if (!m_activeView || !m_statusBar) return;
  int kind = m_activeView->ShowsSchematic() && !m_activeView->ShowsBoard() ? 1
             : (m_activeView->GetDesignKind() & QE_KIND_GERBER) != 0       ? 2
                                                                           : 0;
  SetStatusGrid(m_settings.GetGridX(kind), m_settings.GetGridY(kind));
}

}  // namespace qeLibrary
