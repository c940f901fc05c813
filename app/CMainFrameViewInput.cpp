// What the main frame does for the design view's keys, strokes, context
// menus and key-in box: the frame's own commands (cancel, paging actions,
// zoom and layer steps, the tools' point accept, the backstage print page,
// the panes), run on the active view.
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "foundation/qeObjectFilter.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "platform/input.h"
#include "platform/window.h"
#include "view/qeEventManager.h"
#include "view/qeFilterDlg.h"
#include "view/qeKeyInDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The view's timer of the auto-pan steps (mode 10).
constexpr uint32_t kAutoPanTimer = 100;
// Tool modes of a view going away and of the view's own gestures: auto-pan,
// zoom area and the review tool's two comment-shape modes.
constexpr int kToolClosing = 9, kToolAutoPan = 10, kToolZoomArea = 11, kToolShape1 = 12, kToolShape2 = 13;
// The ribbon's Top Layer and Bottom Layer commands.
constexpr int32_t kCmdTopLayer = 1472, kCmdBottomLayer = 1473;
// The backstage's Print page (its position in the File category).
constexpr const char* kBackstagePrintPage = "4";

const qeContainerLinear<qeObjCad*>* SelectionOf(const qePCBView& view) {
  const qeMgrObjCad* lists = view.XSelectionManager();
  return lists != nullptr ? lists->GetList(1) : nullptr;
}

// One entry of the selection-filter modes: the class and item it sets and
// whether it is pickable in Anything, Parts, Parts/Nets, Nets, Nets/Planes
// and Draw.
struct stFilterModeEntry {
  uint32_t type;
  uint32_t key;
  bool on[6];
};

constexpr uint32_t kEvery = QE_FILTER_ALL_ITEMS;

// Boards other than Gerber boards, in the order they are set.
constexpr stFilterModeEntry kBoardModes[] = {
    {0x01020201, kEvery, {1, 1, 1, 0, 0, 0}},  // components
    {0x01020104, 2, {1, 1, 1, 0, 0, 0}},       // labels
    {0x01020202, kEvery, {1, 1, 1, 1, 1, 0}},  // pins
    {0x01010100, kEvery, {1, 0, 0, 0, 0, 0}},  // design nets
    {0x01020421, kEvery, {1, 0, 1, 1, 1, 0}},  // net segments
    {0x01020411, kEvery, {1, 0, 0, 0, 1, 0}},  // fills
    {0x01020203, kEvery, {1, 0, 1, 1, 1, 0}},  // vias
    {0x01020422, kEvery, {1, 0, 0, 0, 0, 0}},  // guides
    {0x01020103, 0, {1, 0, 0, 0, 0, 1}},       // shapes of kind 0
    {0x01020101, kEvery, {1, 0, 0, 0, 0, 1}},  // dimensions
    {0x01020103, kEvery, {1, 0, 0, 0, 0, 1}},  // shapes
};

// Gerber boards: shape kinds, their net segments and dimensions.
constexpr stFilterModeEntry kGerberModes[] = {
    {0x01020103, 5, {1, 0, 1, 1, 1, 0}}, {0x01020421, kEvery, {1, 0, 0, 0, 1, 0}}, {0x01020103, 1, {1, 1, 1, 1, 1, 0}},
    {0x01020103, 2, {1, 1, 1, 1, 1, 0}}, {0x01020103, 3, {1, 1, 1, 1, 1, 0}},      {0x01020103, 4, {1, 0, 0, 0, 1, 0}},
    {0x01020103, 0, {1, 0, 0, 0, 0, 1}}, {0x01020101, kEvery, {1, 0, 0, 0, 0, 1}},
};

constexpr stFilterModeEntry kSchematicModes[] = {
    {0x01030007, kEvery, {1, 1, 1, 0, 0, 0}},  // instances
    {0x01030008, kEvery, {1, 0, 1, 1, 1, 0}},  // pins
    {0x0103000a, kEvery, {1, 0, 0, 0, 1, 0}},  // same-net groups
    {0x0103000b, kEvery, {1, 0, 1, 1, 1, 0}},  // nets
    {0x0103000c, kEvery, {1, 0, 0, 0, 0, 0}},  // net segments
    {0x01030004, kEvery, {1, 0, 0, 0, 0, 1}},  // labels
    {0x01030002, kEvery, {1, 0, 0, 0, 0, 1}},  // shapes
};

}  // namespace

void CMainFrame::SetSelectionFilterMode(int32_t mode) {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || mode < 0 || mode > 5 || view->GetObjectFilter() == nullptr) return;
  qeObjectFilter& filter = *view->GetObjectFilter();
  auto apply = [&](const auto& table) {
    for (const stFilterModeEntry& e : table) filter.SetAt(e.type, e.key, e.on[mode]);
  };
  if (view->GetSchematic() != nullptr)
    apply(kSchematicModes);
  else if (view->GetBoardPtr() != nullptr && (view->GetBoardPtr()->GetFlags() & QE_BOARD_FLAG_GERBER) != 0)
    apply(kGerberModes);
  else if (view->GetBoardPtr() != nullptr)
    apply(kBoardModes);
  else
    return;
  auto* dialog = dynamic_cast<qeFilterDlg*>(GetToolDialog(qeFilterDlg::kTemplateId));
  if (dialog != nullptr && dialog->Window() != nullptr && dialog->Window()->Visible()) dialog->BuildTree();
}

void CMainFrame::ShowKeyIn(qePCBView& view, int32_t key) {
  // The box opens over the active view, which is the one that has the keys.
  if (!IsActiveDesignView(view)) return;
  ShowKeyIn(static_cast<int>(key));
}

void CMainFrame::RunFrameCommand(int32_t id) {
  if (plat::ui::Application* app = plat::ui::Application::Current()) {
    app->Execute(id);
    return;
  }
  RunCommand(id);
}

void CMainFrame::OnCancelCommand() {
  // The compare result lets go of its item; the compared views show it.
  Parts().ClearCompareSelection();
  for (qeFrameView* compared : {m_compareReference, m_compareTarget})
    if (compared != nullptr) compared->Invalidate();
  if (qePCBView* view = GetActiveDesignView()) {
    const int mode = m_toolMode.load();
    // A comment shape being placed is dropped and the command ends there.
    auto abandonShape = [this, view] {
      view->m_reviewProc.CancelShape(view);
      Parts().AbandonReviewShape();
      EndToolMode();
      SetToolMode(TOOL_SELECT);
      BeginToolMode();
    };
    if (mode == TOOL_SELECT) {
      const qeContainerLinear<qeObjCad*>* selection = SelectionOf(*view);
      const bool wasEmpty = selection == nullptr || selection->GetCount() == 0;
      if (view->GetBoardPtr() != nullptr) {
        if (!wasEmpty) {
          view->ClearSelection();
          view->Redraw();
        }
      } else if (view->GetSchematic() != nullptr) {
        view->ClearSelection();
        view->RedrawFully();
      }
      if (selection != nullptr) {
        const qeContainerLinear<qeObjCad*> none;
        qeEventManager events;
        events.SynchronizeSelection(view, &none, wasEmpty ? 1 : 0);
      }
    } else if (mode == kToolAutoPan) {
      plat::KillTimer(view->Handle(), kAutoPanTimer);
    } else if (mode == kToolZoomArea) {
      view->m_rubberBand = qeRect();
      view->Invalidate();
    } else if (mode == kToolShape1 || mode == kToolShape2 ||
               (mode == TOOL_MOVE && (Parts().ReviewToolState() == 3 ||
                                       view->m_reviewProc.GetMode() == qeReviewItemProc::MODE_PLACE))) {
      abandonShape();
      return;
    } else if (mode == TOOL_DIMENSION) {
      m_dimensionProc.CancelStep();
      view->Invalidate();
      if (m_dimensionProc.IsReviewMode()) {
        abandonShape();
        return;
      }
    } else if (mode == TOOL_MEASURE) {
      m_measure.Clear();
      view->Invalidate();
    }
    const qeContainerLinear<qeObjCad*>* boardSelection =
        view->GetBoardPtr() != nullptr ? SelectionOf(*view) : nullptr;
    if (m_toolMode.load() != TOOL_MOVE && boardSelection != nullptr && boardSelection->GetCount() == 0 &&
        Parts().IsReviewPageActive(*view))
      Parts().ClearReviewGridItem();
  }
  if (plat::ui::Dialog* keyIn = GetToolDialog(qeKeyInDlg::kTemplateId))
    if (keyIn->Window() != nullptr) keyIn->Window()->Show(false);
  // While a document loads (or a view goes away) the mode is the frame's
  // busy guard, which keeps a second loader from starting: it stays.
  if (m_toolMode == TOOL_LOADING || m_toolMode == kToolClosing) return;
  EndToolMode();
  SetToolMode(TOOL_SELECT);
  BeginToolMode();
}

void CMainFrame::RunHotkeyAction(int32_t action) {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  switch (action) {
    case 1:
      view->ZoomAll(false);
      view->RedrawFully();
      return;
    case 2:
      NextLayer();
      return;
    case 3:
      PrevLayer();
      return;
    case 4:
      RunFrameCommand(kCmdTopLayer);
      return;
    case 5:
      RunFrameCommand(kCmdBottomLayer);
      return;
    case 6:
      ZoomInActive();
      return;
    case 7:
      ZoomOutActive();
      return;
    case 8:
    case 9:
    case 10:
    case 11: {
      const double w = view->GetClientWidth(), h = view->GetClientHeight();
      qePoint centre(w / 2, h / 2);
      if (action == 8) centre.y -= 0.3 * h;
      if (action == 9) centre.y += 0.3 * h;
      if (action == 10) centre.x -= 0.3 * w;
      if (action == 11) centre.x += 0.3 * w;
      view->Pan(2, centre);
      view->RedrawFully();
      return;
    }
    default:
      return;
  }
}

void CMainFrame::OnSpaceKey(qePCBView& view) {
  switch (m_toolMode.load()) {
    case TOOL_DIMENSION:
      m_dimensionProc.OnClick(*this, view.m_mousePoint);
      view.Invalidate();
      return;
    case TOOL_MOVE:
      // The objects go down where the tool last followed the cursor.
      if (!m_moveProc.IsMoving()) return;
      m_moveProc.End(view.m_mouseWorld, &view);
      EndToolMode();
      SetToolMode(TOOL_SELECT);
      BeginToolMode();
      view.Redraw();
      return;
    default:
      return;
  }
}

void CMainFrame::AcceptPoint() {
  if (qePCBView* view = GetActiveDesignView()) OnSpaceKey(*view);
}

void CMainFrame::ResetToolPick() {
  qePCBView* view = GetActiveDesignView();
  if (m_toolMode == TOOL_DIMENSION) {
    m_dimensionProc.CancelStep();
    if (view != nullptr) view->Invalidate();
  } else if (m_toolMode == TOOL_MEASURE) {
    m_measure.Clear();
    if (view != nullptr) view->Invalidate();
  }
}

void CMainFrame::ShowBackstagePrint() {
  if (m_ribbon == nullptr) return;
  m_ribbon->SetProp("backstage.active", kBackstagePrintPage);
  m_ribbon->OpenBackstage();
}

bool CMainFrame::ActiveViewShowsSchematic() const { return m_activeView != nullptr && m_activeView->ShowsSchematic(); }

void CMainFrame::ZoomInActive() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->ZoomStep(20, 2, GetCursorInView(*view));
  view->RedrawFully();
}

void CMainFrame::ZoomOutActive() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->ZoomStep(-30, 2, GetCursorInView(*view));
  view->RedrawFully();
}

void CMainFrame::PrevLayer() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->PrevLayer();
  if (view->GetSchematic() != nullptr)
    RefreshAllPanes(true, true);
  else
    UpdateDisplayPanes(-1);
}

void CMainFrame::NextLayer() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->NextLayer();
  if (view->GetSchematic() != nullptr)
    RefreshAllPanes(true, true);
  else
    UpdateDisplayPanes(-1);
}

void CMainFrame::UpdateSelectionInfo() {
  const qePCBView* view = GetActiveDesignView();
  UpdateSelectionPanes(view != nullptr ? SelectionOf(*view) : nullptr);
}

void CMainFrame::ShowStatusSelection(const qeContainerLinear<qeObjCad*>* list) {
  qeRibbonStatusBarPane* pane = GetStatusPane(ID_STATUS_MAIN);
  if (pane == nullptr) return;
  std::vector<const qeObjCad*> objects;
  if (list != nullptr)
    for (auto it = list->GetIterator(); it.GetNode() != nullptr;) objects.push_back(it.GetNext());
  pane->ShowSelectionInfo(&objects, StatusConductorCount(), StatusLayerMap());
}

void CMainFrame::RefreshBrowserPages() {
  LockUpdate();
  Parts().RefreshBrowserPages();
  UnlockUpdate();
}

// The screen point of a widget's top-left corner: a top-level window's
// rectangle is on the screen, every other one within its parent.
plat::CursorPoint CMainFrame::ScreenOrigin(const plat::ui::Widget& widget) {
  const plat::WindowRect r = widget.ScreenRect();
  plat::CursorPoint origin;
  origin.x = r.left;
  origin.y = r.top;
  return origin;
}

qePoint CMainFrame::GetCursorInView(const qePCBView& view) const {
  const plat::CursorPoint cursor = plat::GetCursorPosition();
  const plat::CursorPoint origin = ScreenOrigin(view);
  return qePoint(cursor.x - origin.x, cursor.y - origin.y);
}

void CMainFrame::SetCursorPos(qePCBView& view, int32_t x, int32_t y) {
  const plat::CursorPoint origin = ScreenOrigin(view);
  plat::SetCursorPosition({origin.x + x, origin.y + y});
}

void CMainFrame::CloseMainWindow() { plat::PostWindowMessage(Handle(), plat::kMsgClose, 0, 0); }

void CMainFrame::DestroyDocumentWindow(qePCBView& view) {
  if (auto* child = dynamic_cast<qeChildFrame*>(view.Parent())) child->Close();
}

void CMainFrame::ShowMessageBox(const qeString& text) {
  if (!VisibleByCommandLine()) return;
  ShowMessage(static_cast<const char*>(text), CAPTION, 0);
}

}  // namespace qeLibrary
