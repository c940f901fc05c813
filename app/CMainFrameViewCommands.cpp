// The frame's commands on the active design view: the filter dialog, fit
// and redraw, highlight and unhighlight of the selection's nets, the grey,
// grid, guide and mirror displays, the measure locks, the dimension tool
// and the move, rotate and flip of the selection.
#include <set>
#include <string>

#include "app/CMainFrame.h"
#include "app/qeBoardNetName.h"
#include "foundation/qeObjectFilter.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qeFilterDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The filter dialog's size when the Filter button places it.
constexpr int32_t kFilterWidth = 210, kFilterHeight = 400;

// The net names of the board objects of `list`, each once; empty names are
// left out.
std::set<std::string> NetNamesOf(const qeContainerLinear<qeObjCad*>& list) {
  std::set<std::string> names;
  for (auto it = list.GetIterator(); it.GetNode() != nullptr;) {
    const qeObjCad* o = it.GetNext();
    if (o == nullptr) continue;
    const qeString name = qeBoardNetName(*o);
    if (!name.IsEmpty()) names.insert(static_cast<const char*>(name));
  }
  return names;
}

}  // namespace

void CMainFrame::OnBtnFilter() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || (view->GetBoardPtr() == nullptr && view->GetSchematic() == nullptr)) return;
  auto* dialog = dynamic_cast<qeFilterDlg*>(GetToolDialog(qeFilterDlg::kTemplateId));
  if (dialog != nullptr && dialog->Window() != nullptr && dialog->Window()->Visible()) {
    const plat::WindowRect r = Rect();
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    dialog->Window()->SetRect({cx - kFilterWidth / 2, cy - kFilterHeight / 2, cx + kFilterWidth / 2,
                               cy + kFilterHeight / 2});
    dialog->BuildTree();
    return;
  }
  UpdateFilterDialog(true);
}

void CMainFrame::OnBtnRedraw() {
  if (qePCBView* view = GetActiveDesignView()) view->RedrawFully();
}

void CMainFrame::OnBtnFitBoard() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->m_prevRect = view->m_viewRect;
  view->ZoomAll(false);
  view->RedrawFully();
}

void CMainFrame::OnBtnFitSelected() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (view->GetBoardPtr() != nullptr)
    view->FitSelected();
  else if (view->GetSchematic() != nullptr)
    view->FitObjects(view->GetSchematic()->GetSelectionManager().GetList(1));
  view->RedrawFully();
}

void CMainFrame::OnBtnFitHighlighted() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (const qeMgrObjCad* lists = view->XSelectionManager()) view->FitObjects(lists->GetList(2));
  view->RedrawFully();
}

namespace {

// Puts the nets of the selection into (on) or out of the highlight list.
// False when the selection is empty.
bool HighlightSelectionNets(qePCBView& view, bool on) {
  if (qeLibBoard* board = view.GetBoardPtr()) {
    qeMgrObjCad& lists = board->GetSelectionManager();
    if (lists.GetList(1)->GetCount() == 0) return false;
    qeMgrNet* nets = board->GetNetManager();
    for (const std::string& name : NetNamesOf(*lists.GetList(1))) {
      qeCadNet* net = nets != nullptr ? nets->FindNet(name.c_str()) : nullptr;
      if (net != nullptr) lists.SetObjectMode(net, on, 2);
    }
    return true;
  }
  if (qeSchematic* schematic = view.GetSchematic()) {
    qeMgrObjCad& lists = schematic->GetSelectionManager();
    if (lists.GetList(1)->GetCount() == 0) return false;
    lists.HighlightSchSameNets(schematic, lists.GetList(1), on ? 1 : 0);
    return true;
  }
  return false;
}

}  // namespace

void CMainFrame::OnBtnHighlightSelected() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (!HighlightSelectionNets(*view, true)) {
    // Nothing selected: the button starts (or ends) the highlight tool.
    ToggleToolMode(TOOL_HIGHLIGHT);
    return;
  }
  InvalidateSelectionFacts();
  view->RedrawFully();
}

void CMainFrame::OnBtnUnhighlightSelected() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || !HighlightSelectionNets(*view, false)) return;
  InvalidateSelectionFacts();
  view->RedrawFully();
}

void CMainFrame::OnBtnUnhighlightAll() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->UnhighlightAll();
  InvalidateSelectionFacts();
  view->RedrawFully();
}

void CMainFrame::OnBtnHighlightViewGray() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->m_highlightViewOptions ^= 1u;
  view->RedrawFully();
}

void CMainFrame::OnContextGrayscale() {
  qePCBView* view = GetActiveDesignView();
  if (CountOpenViews() == 0 || view == nullptr || view->GetBoardPtr() == nullptr) return;
  qeDisplayDB& display = view->GetDisplay();
  display.SetOption(QE_OPT_GRAYSCALE, display.GetOption(QE_OPT_GRAYSCALE) == 1 ? 0 : 1);
  view->RedrawFully();
}

void CMainFrame::OnBtnGridOnOff() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  view->GetDisplay().ToggleDisplayGrid();
  if (view->GetSchematic() != nullptr)
    view->RedrawFully();
  else
    view->Invalidate();
  UpdateDisplayPanes(-1);
}

void CMainFrame::OnBtnGuide() {
  qePCBView* view = GetActiveDesignView();
  if (CountOpenViews() == 0 || view == nullptr) return;
  if (view->GetBoardPtr() != nullptr) {
    view->ToggleGuides();
    view->Invalidate();
  } else if (view->GetSchematic() != nullptr) {
    Parts().SetSchematicColourScheme(*view, true);
  }
}

void CMainFrame::OnBtnMirrorView() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (view->GetBoardPtr() != nullptr) {
    // The same part of the board stays on screen, seen from the other side.
    const qeRect shown = view->GetVisibleWorldRect();
    qeDisplayDB& display = view->GetDisplay();
    display.SetMirrorView(!display.IsMirrorView());
    view->ShowWorldRect(shown);
    view->RedrawFully();
  } else if (view->GetSchematic() != nullptr) {
    Parts().SetSchematicColourScheme(*view, false);
  }
}

void CMainFrame::OnBtnMeasureLock(int32_t lock) {
  EnterToolMode(TOOL_MEASURE);
  m_measure.SetLockMode(lock);
}

void CMainFrame::OnBtnAddDimension() {
  m_dimensionProc.SetReviewMode(false);
  ToggleToolMode(TOOL_DIMENSION);
  qePCBView* view = GetActiveDesignView();
  if (view != nullptr && view->GetObjectFilter() != nullptr)
    view->GetObjectFilter()->SetAt(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS, true);
}

void CMainFrame::OnBtnMove() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  // The cursor is a window point: the screen-to-world transform gives the
  // board point the objects are picked up at.
  const qePoint pick = view->ToWorld(GetCursorInView(*view));
  qeMgrObjCad& lists = view->GetBoardPtr()->GetSelectionManager();
  if (m_toolMode.load() != TOOL_MOVE) m_moveProc.Begin(lists.GetList(1), pick);
  lists.ClearMode(16);
  ToggleToolMode(TOOL_MOVE);
}

void CMainFrame::OnBtnRotate() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  m_moveProc.RotateCommand();
  view->Invalidate();
}

void CMainFrame::OnBtnPlaceFlip() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  m_moveProc.FlipCommand();
  view->Invalidate();
}

}  // namespace qeLibrary
