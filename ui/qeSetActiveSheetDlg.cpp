/*
 * Lists the sheets of the active schematic and shows whichever one becomes current. Control runs
 * through the grid's selection: a click, an arrow or SelectIndex moves it, and OnSelectionChanged
 * writes the sheet into the display settings and refreshes frame and view. FillGrid moves the
 * selection too, so it raises m_refilling to keep that from counting as a choice. OnShowWindow
 * saves the settings that OnCancel restores, while OnOK only closes because the sheet has already
 * been switched.
 */
#include "ui/qeSetActiveSheetDlg.h"

#include <cstdlib>
#include <string>

#include "model/qeSchematic.h"
#include "ui/qePickerGrid.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

namespace pg = qePickerGrid;
// Pane bits sent both when a sheet is chosen and when Cancel restores the earlier one.
constexpr int kSheetPanes = 0x0D;

}  // namespace

plat::ui::DialogTemplate qeSetActiveSheetDlg::MakeTemplate() {
  return pg::Template(IDD, "Display Specific Sheet", 309, 176);
}

qeSetActiveSheetDlg::qeSetActiveSheetDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame) {}

qeSetActiveSheetDlg::~qeSetActiveSheetDlg() = default;

// Creates the grid and its two callbacks, then fills it. The columns are added in the order of
// COL_SHEET and COL_NAME, which later address the cells.
bool qeSetActiveSheetDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_grid = pg::Create(*this, this);
  if (m_grid == nullptr) return true;
  auto self = [](void* owner) { return static_cast<qeSetActiveSheetDlg*>(owner); };
  m_grid->m_pfnOnChangeSelection = [self](void* owner, int32_t, int32_t) { self(owner)->OnSelectionChanged(); };
  m_grid->m_pfnOnLButtonDblClk = [self](void* owner, uint32_t, int32_t, int32_t) {
    self(owner)->OnGridDoubleClick();
  };
  // One sheet at a time.
  m_grid->SetSingleSelection(true);
  m_grid->AddColumn("Sheet", 53);
  m_grid->AddColumn("Name", 247);
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  FillGrid();
  return true;
}

// The handlers that change or restore the sheet use all three pointers without further tests, so
// they ask here first. Init can leave the view null when the frame has no active one.
bool qeSetActiveSheetDlg::IsBound() const { return m_pDisplay != nullptr && m_frame != nullptr && m_pView != nullptr; }

void qeSetActiveSheetDlg::Init(qeDisplayDB* display) {
  m_pDisplay = display;
  m_pView = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  FillGrid();
}

// Rebuilds the rows from the view's schematic; with no settings, view or schematic the list stays
// empty. m_refilling covers the clearing as well as the final selection, since either may report a
// selection change.
void qeSetActiveSheetDlg::FillGrid() {
  if (m_grid == nullptr) return;
  m_refilling = true;
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  const qeSchematic* schematic = m_pView != nullptr ? m_pView->GetSchematic() : nullptr;
  if (m_pDisplay != nullptr && schematic != nullptr) {
    const auto& sheets = schematic->GetSheets();
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
      const qeSchSheet* sheet = sheets.GetAt(i);
      if (sheet == nullptr) continue;
      const int32_t row = m_grid->AddRow();
      // The sheet number is stored as text, and OnSelectionChanged parses it back from this cell.
      m_grid->SetCell(row, COL_SHEET, pg::Text(std::to_string(sheet->GetNumber())));
      m_grid->SetCell(row, COL_NAME, pg::Text(schematic->GetSheetName(sheet->GetNumber()).GetText()));
    }
    m_grid->Invalidate();
    // Sheet numbers count from 1 and display positions from 0, so active sheet 3 selects position
    // 2. This relies on the rows standing in sheet-number order. A position outside the list
    // selects nothing.
    const int32_t index = m_pDisplay->GetActiveSheet() - 1;
    if (index >= 0 && index < static_cast<int32_t>(m_grid->DisplayRows().size()))
      pg::SelectCell(*m_grid, m_grid->DisplayRows()[static_cast<size_t>(index)], COL_NAME);
  }
  m_grid->Invalidate();
  m_refilling = false;
}

void qeSetActiveSheetDlg::SetDialogFont(const plat::ui::Font& font) { pg::SetFont(*this, m_grid, font); }

// Ignores views other than the bound one. The pointers are dropped before the refill, so the list
// empties and later callbacks stop at IsBound.
void qeSetActiveSheetDlg::OnViewDestroyed(const qePCBView& view) {
  if (&view != m_pView) return;
  m_pView = nullptr;
  m_pDisplay = nullptr;
  FillGrid();
  if (Window() != nullptr && Window()->Visible()) EndDialog(plat::ui::kIdCancel);
}

// Saves the settings at each showing, then focuses the grid so the arrow keys reach it.
void qeSetActiveSheetDlg::OnShowWindow(bool shown) {
  if (!shown) return;
  if (m_pDisplay != nullptr) m_backup.CopyFrom(m_pDisplay);
  if (m_grid != nullptr) m_grid->SetFocus();
}

void qeSetActiveSheetDlg::OnSize(int32_t width, int32_t height) { pg::Layout(*this, m_grid, width, height); }

// Switches to the sheet of the current row. The number comes from the cell, not the row's
// position. Choosing the sheet already shown returns early, which spares a refresh of panes,
// browser pages, title and view.
void qeSetActiveSheetDlg::OnSelectionChanged() {
  if (m_refilling || !IsBound() || m_grid == nullptr || m_grid->CurrentRow() == 0) return;
  const plat::ui::GridCell* cell = m_grid->Cell(m_grid->CurrentRow(), COL_SHEET);
  if (cell == nullptr) return;
  const int32_t sheet = static_cast<int32_t>(std::strtol(cell->text.c_str(), nullptr, 10));
  if (sheet == m_pDisplay->GetActiveSheet()) return;
  // The settings change first, so that the refreshes after it find the new sheet.
  m_pDisplay->SetActiveSheet(sheet);
  m_frame->UpdateDisplayPanes(kSheetPanes);
  m_frame->RefreshBrowserPages();
  m_pView->UpdateTitle();
  m_pView->Redraw();
}

// The selection has already switched the sheet, so a double click has only to close the picker.
void qeSetActiveSheetDlg::OnGridDoubleClick() { OnOK(); }

void qeSetActiveSheetDlg::OnOK() {
  m_stroke.ReleaseDialogCapture();
  EndDialog(plat::ui::kIdOk);
}

// Copies the backup over the settings before panes, title and drawing are refreshed from them.
void qeSetActiveSheetDlg::OnCancel() {
  m_stroke.ReleaseDialogCapture();
  if (IsBound()) {
    m_pDisplay->CopyFrom(&m_backup);
    m_frame->UpdateDisplayPanes(kSheetPanes);
    m_pView->UpdateTitle();
    m_pView->Redraw();
  }
  // Unbound there is nothing to put back; the picker still closes.
  EndDialog(plat::ui::kIdCancel);
}

// Takes a display position and ignores one outside the list. It does not test m_grid, so the
// caller must; the sheet itself changes when the grid reports the new selection.
void qeSetActiveSheetDlg::SelectIndex(int32_t index) {
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  if (index < 0 || index >= static_cast<int32_t>(shown.size())) return;
  pg::SelectCell(*m_grid, shown[static_cast<size_t>(index)], COL_NAME);
}

// Handles only the two ends of the list and leaves other arrow presses to the usual route. With
// four sheets, Up or Left on sheet 1 selects position 3, and Down or Right on sheet 4 selects
// position 0. Returning true consumes the key, so the grid does not move a second time.
bool qeSetActiveSheetDlg::PreTranslate(const plat::ui::InputEvent& event) {
  using K = plat::ui::InputEvent::Kind;
  // The arrows run round the list: before the first sheet comes the last.
  if (event.kind == K::KeyDown && IsBound() && m_grid != nullptr) {
    const int32_t count = static_cast<int32_t>(m_grid->DisplayRows().size());
    const int32_t sheet = m_pDisplay->GetActiveSheet();
    if ((event.key == plat::ui::kKeyLeft || event.key == plat::ui::kKeyUp) && sheet == 1 && count > 0) {
      SelectIndex(count - 1);
      return true;
    }
    if ((event.key == plat::ui::kKeyRight || event.key == plat::ui::kKeyDown) &&
        sheet == m_pDisplay->GetSheetCount() && count > 0) {
      SelectIndex(0);
      return true;
    }
  }
  // The stroke helper comes after the wrap-round test, so an arrow at either end never reaches it.
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
