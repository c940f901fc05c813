// The frame's side of the Go To pickers (active layer of a board, sheet of
// a schematic), the drafting-layer picker and the target of Gerber files
// added to an open Gerber document.
#include "app/CMainFrame.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "ui/CImportGerberDlg.h"
#include "ui/qeSetActiveLayerDlg.h"
#include "ui/qeSetActiveSheetDlg.h"
#include "ui/qeSetDraftingLayerDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Null when the frame has no dialog under this id or one of another class, so callers test the
// result before using it.
qeSetActiveLayerDlg* LayerPicker(const CMainFrame& frame) {
  return dynamic_cast<qeSetActiveLayerDlg*>(frame.GetToolDialog(qeSetActiveLayerDlg::IDD));
}

qeSetActiveSheetDlg* SheetPicker(const CMainFrame& frame) {
  return dynamic_cast<qeSetActiveSheetDlg*>(frame.GetToolDialog(qeSetActiveSheetDlg::IDD));
}

// The result points into the board's layer manager and is not a copy, so it must not be kept
// beyond the board. Null stands for a view without a board or a board without a layer manager.
const qeSetActiveLayerDlg::LayerTable* LayerTableOf(qePCBView& view) {
  const qeLibBoard* board = view.GetBoardPtr();
  return board != nullptr && board->GetLayerManager() != nullptr ? &board->GetLayerManager()->GetLayerMap() : nullptr;
}

// The cast gives both branches one type; the two dialog classes share only a base, so the
// conditional would not compile without it.
plat::ui::Dialog* Picker(const CMainFrame& frame, bool schematic) {
  return schematic ? static_cast<plat::ui::Dialog*>(SheetPicker(frame)) : LayerPicker(frame);
}

}  // namespace

bool CMainFrame::IsGoToPickerShown(bool schematic) {
  plat::ui::Dialog* picker = Picker(*this, schematic);
  return picker != nullptr && picker->Window() != nullptr && picker->Window()->Visible();
}

// Focus goes to the grid inside the picker, not to its window. A picker that was never made, or
// has no window or grid, is passed over silently.
void CMainFrame::FocusGoToPickerWindow(bool schematic) {
  plat::ui::Dialog* picker = Picker(*this, schematic);
  if (picker == nullptr || picker->Window() == nullptr) return;
  if (schematic) {
    // SheetPicker cannot be null here: Picker made the same lookup just above and its result was
    // tested.
    if (SheetPicker(*this)->GetGrid() != nullptr) SheetPicker(*this)->GetGrid()->SetFocus();
    return;
  }
  if (LayerPicker(*this)->GetGrid() != nullptr) LayerPicker(*this)->GetGrid()->SetFocus();
}

void CMainFrame::ShowGoToPickerWindow(qePCBView& view, bool schematic, const plat::WindowRect& rect) {
  // A missing layer picker is the sign that the tool dialogs are still to be made, and it is
  // tested for the sheet picker too.
  if (GetToolDialog(qeSetActiveLayerDlg::IDD) == nullptr) CreateToolDialogs();
  plat::ui::Dialog* picker = Picker(*this, schematic);
  if (picker == nullptr || picker->Window() == nullptr) return;
  if (schematic) {
    SheetPicker(*this)->SetDialogFont(m_font);
    SheetPicker(*this)->Init(&view.GetDisplay());
  } else {
    LayerPicker(*this)->SetDialogFont(m_font);
    // Init runs on every show, so a picker last used for another view lists this one. The table
    // may be null here.
    LayerPicker(*this)->Init(&view.GetDisplay(), LayerTableOf(view));
  }
  // Placed before it is shown, so that it does not appear at its old position and then jump.
  picker->Window()->SetRect(rect);
  picker->Window()->Show(true);
  FocusGoToPickerWindow(schematic);
}

// Only a visible picker is refilled; a hidden one gets its content from ShowGoToPickerWindow when
// it next opens. A view with both a board and a schematic counts as a board.
void CMainFrame::RefillGoToPickers() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  if (view->GetBoardPtr() != nullptr) {
    if (qeSetActiveLayerDlg* picker = LayerPicker(*this); picker != nullptr && IsGoToPickerShown(false))
      picker->Init(&view->GetDisplay(), LayerTableOf(*view));
  } else if (view->GetSchematic() != nullptr) {
    if (qeSetActiveSheetDlg* picker = SheetPicker(*this); picker != nullptr && IsGoToPickerShown(true))
      picker->Init(&view->GetDisplay());
  }
}

// Init handed the pickers a pointer to the view's display, so they must hear of the view's end.
// The Gerber dialog is told only while it is running.
void CMainFrame::ReleaseViewPickers(qePCBView& view) {
  if (qeSetActiveLayerDlg* picker = LayerPicker(*this)) picker->OnViewDestroyed(view);
  if (qeSetActiveSheetDlg* picker = SheetPicker(*this)) picker->OnViewDestroyed(view);
  if (m_importGerberDlg != nullptr) m_importGerberDlg->OnViewDestroyed(view);
}

// False means either that the view has no board or that the dialog was not confirmed; the caller
// cannot tell the two apart.
bool CMainFrame::RunDraftingLayerPickerWindow(qePCBView& view) {
  if (view.GetBoardPtr() == nullptr) return false;
  qeSetDraftingLayerDlg dialog(this, this);
  // The ribbon's font, as the rest of the frame's windows use.
  dialog.m_pFont = &m_font;
  return dialog.DoModal() == plat::ui::kIdOk;
}

qeFrameView* CMainFrame::RunImportGerberTarget() {
  CImportGerberDlg dialog(this);
  dialog.m_pFont = &m_font;
  // DoModal keeps handling messages, so a view may close while the dialog is open; this pointer
  // lets ReleaseViewPickers tell the dialog.
  m_importGerberDlg = &dialog;
  const intptr_t answer = dialog.DoModal();
  // The dialog lives on this stack frame, so the pointer must be cleared before returning or it
  // would dangle.
  m_importGerberDlg = nullptr;
  return answer == plat::ui::kIdOk ? dialog.GetChosenView() : nullptr;
}

}  // namespace qeLibrary
