// The frame's status bar: the main element with the current state and the
// elements of layer, grid (with the drop-down of the grid presets), cursor
// position, unit and fit.
#include <algorithm>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeStatusTexts.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

const int32_t kExtended[] = {CMainFrame::ID_STATUS_LAYER_SETUP, CMainFrame::ID_STATUS_LAYER,
                             CMainFrame::ID_STATUS_GRID_SETUP,  CMainFrame::ID_STATUS_GRID,
                             CMainFrame::ID_STATUS_DROPDOWN,    CMainFrame::ID_STATUS_COORD,
                             CMainFrame::ID_STATUS_UNIT,        CMainFrame::ID_STATUS_FIT};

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
      {ID_STATUS_DROPDOWN, "Grid Presets", 0, 21},  {ID_STATUS_COORD, "Coordinate", 22, -1},       {ID_STATUS_UNIT, "Board Unit", 8, -1},
      {ID_STATUS_FIT, "Fit Board", 0, 20},
  };
  for (const Element& e : elements) {
    m_statusBar->AddElement(e.id, "", e.width ? std::string(e.width, 'x') : std::string("xx"));
    m_statusBar->SetProp("label." + std::to_string(e.id), e.label);
    if (e.image >= 0) m_statusBar->SetElementImage(e.id, e.image);
  }
  m_statusPanes.clear();
  m_statusPanes.push_back(std::make_unique<qeRibbonStatusBarPane>(*m_statusBar, ID_STATUS_MAIN));
  for (const Element& e : elements)
    m_statusPanes.push_back(std::make_unique<qeRibbonStatusBarPane>(*m_statusBar, e.id));
  OnUpdateStatusLayer();
  // The extended elements follow the active view: each idle update pass asks
  // for the layer element's state, and its handler sets all seven together.
  OnUpdate(ID_STATUS_LAYER, [this](plat::ui::CmdUI& ui) {
    OnUpdateStatusLayer();
    ui.Enable(m_activeView != nullptr);
  });
  return true;
}

qeRibbonStatusBarPane* CMainFrame::GetStatusPane(int32_t id) const {
  for (const auto& pane : m_statusPanes)
    if (pane->Id() == id) return pane.get();
  return nullptr;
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
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_GRID)) pane->ShowGrid(x, y);
}

void CMainFrame::SetStatusCursorPosition(double x, double y) {
  if (m_toolMode == TOOL_LOADING) return;
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_COORD)) pane->ShowCoordinate(x, y);
}

void CMainFrame::ShowUnit(int unit) {
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_UNIT)) pane->ShowUnit(unit);
}

void CMainFrame::OnUpdateStatusLayer() {
  bool boardActive = m_activeView && m_activeView->ShowsBoard() && m_activeView->m_loading.load() == 0;
  if (boardActive != m_ribbonBoardActive) {
    m_ribbonBoardActive = boardActive;
    UpdateRibbonState();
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

// The layer numbers the Properties pane shows: ids through the view's
// stack-up, the bottom as the board's conductor count. The frame view's own
// count is 0 for every view, and a bottom pin read "Layer : 0".
int CMainFrame::StatusConductorCount() const {
  const qePCBView* view = GetActiveDesignView();
  const qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  return layers != nullptr ? layers->GetConductorLayerCount() : 0;
}

qeStatusLayerMap CMainFrame::StatusLayerMap() const {
  const qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return {};
  const qeLayerStackup* stackup = &view->GetStackup();
  return [stackup](int32_t layer, int32_t& shown) {
    const int32_t mapped = stackup->GetMappedLayer(static_cast<uint32_t>(layer));
    if (mapped == 0) return false;
    shown = mapped;
    return true;
  };
}

void CMainFrame::ShowObjectInfo(const qeObjCad* object) {
  Parts().ShowPropertiesOf(object);
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_MAIN))
    pane->ShowObjectInfo(object, StatusConductorCount(), StatusLayerMap(),
                         m_activeView ? m_activeView->GetBoard() : nullptr);
}

void CMainFrame::UpdateSelectionInfo(const std::vector<const qeObjCad*>* list) {
  if (!list || list->empty())
    Parts().ShowPropertiesOf(nullptr);
  else if (list->size() == 1)
    Parts().ShowPropertiesOf(list->front());
  else
    Parts().ShowPropertiesOfList(*list);
  if (qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_MAIN))
    pane->ShowSelectionInfo(list, StatusConductorCount(), StatusLayerMap());
  // Only an open connected-net window follows the selection; it is opened
  // by its menu command, never by a selection.
  if (plat::ui::Widget* window = Parts().ConnectedNetWindow(); window && window->Visible()) RefreshConnectedNets();
}

void CMainFrame::OnMsgCompareResult() {
  if (!Parts().TakeCompareResult()) return;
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
  UpdateRibbonState();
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

void CMainFrame::FillGridPresetList(plat::ui::RibbonElement& grid, int kind, int32_t gridsImage,
                                    int32_t presetImage) {
  // The drop-down's "Grids" entry, at position 3: the grid in use (which
  // switches the grid's display), then, with more presets, a separator and
  // the first five presets.
  using plat::ui::RibbonElement;
  std::vector<RibbonElement>& entries = grid.entries;
  std::erase_if(entries, [](const RibbonElement& e) { return e.id == ID_GRIDS_ENTRY; });
  const int count = m_settings.GetGridCount(kind);
  if (count <= 0) return;
  RibbonElement grids = RibbonElement::Make(ID_GRIDS_ENTRY, plat::ui::ElementKind::MenuButton, "Grids", gridsImage);
  grids.fixedText = true;
  RibbonElement current = RibbonElement::Make(
      ID_GRID_IN_USE, plat::ui::ElementKind::Button,
      static_cast<const char*>(
          qeStatusFormat("QEMSG_STATUS_GRIDPRESET_FF", m_settings.GetGridX(kind), m_settings.GetGridY(kind))));
  current.fixedText = true;
  grids.entries.push_back(current);
  if (count > 1) {
    grids.entries.push_back(RibbonElement::MakeSeparator());
    for (int i = 0; i < count && i < kGridPresetEntries; ++i) {
      RibbonElement preset = RibbonElement::Make(ID_GRID_PRESET_FIRST + i, plat::ui::ElementKind::Button,
                                                 static_cast<const char*>(m_settings.GetGridText(kind, i)), presetImage);
      preset.fixedText = true;
      grids.entries.push_back(preset);
    }
  }
  const size_t at = std::min<size_t>(entries.size(), kGridsEntryPosition);
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(grids));
}

int CMainFrame::XActiveGridKind() const {
  if (!m_activeView) return 0;
  if (m_activeView->ShowsSchematic() && !m_activeView->ShowsBoard()) return 1;
  return (m_activeView->GetDesignKind() & QE_KIND_GERBER) != 0 ? 2 : 0;
}

void CMainFrame::UpdateGridIndicators() {
  if (m_ribbon) {
    const int kind = XActiveGridKind();
    std::vector<plat::ui::RibbonElement*> grids = m_ribbon->Elements(ID_GRID_BUTTON);
    for (int32_t category : {2, 3, 4, 5, 6, 8, 7}) {
      if (category >= m_ribbon->CategoryCount()) continue;
      for (const plat::ui::RibbonPanel& panel : m_ribbon->Category(category).panels)
        for (const plat::ui::RibbonElement& e : panel.elements)
          for (plat::ui::RibbonElement* grid : grids)
            if (grid == &e) FillGridPresetList(*grid, kind);
    }
  }
  if (!m_activeView || !m_statusBar) return;
  const int kind = XActiveGridKind();
  SetStatusGrid(m_settings.GetGridX(kind), m_settings.GetGridY(kind));
}

}  // namespace qeLibrary
