/*
 * Lets the user pick the layer for drafting and, on OK, stores it in the active view's display
 * settings and starts the dimension command. Presses and keys lead to ChooseRow, which only marks
 * a row and remembers its id in m_nChosen; the view stays unchanged until OnOK. The view is asked
 * from the frame whenever it is needed and is not kept. That leaves Cancel with nothing to
 * restore.
 */
#include "ui/qeSetDraftingLayerDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "render/qeDisplayDB.h"
#include "ui/qePickerGrid.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

namespace pg = qePickerGrid;
constexpr int32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22;

}  // namespace

plat::ui::DialogTemplate qeSetDraftingLayerDlg::MakeTemplate() {
    // Wide enough for every column beside the scroll bar.
  return pg::Template(IDD, "Set Drafting Layer", 340, 460);
}

qeSetDraftingLayerDlg::qeSetDraftingLayerDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame) {}

qeSetDraftingLayerDlg::~qeSetDraftingLayerDlg() = default;

// Answers the active view only when it has a board with a layer manager. FillGrid relies on this
// when it follows those pointers without testing them.
qePCBView* qeSetDraftingLayerDlg::BoardView() const {
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  const qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  return board != nullptr && board->GetLayerManager() != nullptr ? view : nullptr;
}

// Builds and fills the grid, then takes the view's present drafting layer as the starting choice.
// OK is enabled only if there is one; otherwise the first ChooseRow enables it.
bool qeSetDraftingLayerDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_grid = pg::Create(*this, this);
  if (m_grid != nullptr) {
    auto self = [](void* owner) { return static_cast<qeSetDraftingLayerDlg*>(owner); };
    // The choice follows the press (before and after the kit moved the
    // selection); the release does nothing.
    m_grid->m_pfnOnLButtonUp = [](void*, uint32_t, int32_t, int32_t, int32_t) {};
    m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
      self(owner)->OnGridLButtonDown(x, y, phase);
    };
    m_grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t) { self(owner)->OnGridKeyUp(key); };
    m_grid->m_pfnOnLButtonDblClk = [self](void* owner, uint32_t, int32_t, int32_t) {
      self(owner)->OnGridDoubleClick();
    };
    // The order of the calls must match the COL_ values used to address cells. The zero-width
    // first column holds the layer id, which ChooseRow reads back through RowId.
    m_grid->AddColumn("Layer Number", 0);
    m_grid->AddColumn("Active", 50);
    m_grid->AddColumn("#", 33);
    m_grid->AddColumn("Layer Name", 172);
    m_grid->AddColumn("Color", 40);
    for (int32_t col : {COL_ACTIVE, COL_NUMBER}) m_grid->SetProp("align." + std::to_string(col), "centre");
    // With a filter the displayed rows can be fewer than the rows added, so positions are
    // translated through DisplayRows before they are used as rows.
    m_grid->EnableFilterBar(true);
    m_grid->SetFilterPrompt("<all>");
    FillGrid();
    const plat::WindowRect r = Window()->Rect();
    OnSize(r.right - r.left, r.bottom - r.top);
  }
  if (m_pFont != nullptr) SetDialogFont(*m_pFont);
  const qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  m_nChosen = view != nullptr ? view->m_displayDB.GetDraftingLayer() : kNoLayer;
  if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->Enable(m_nChosen != kNoLayer);
  // The keys reach the list at once.
  if (m_grid != nullptr) m_grid->SetFocus();
  return true;
}

// Rebuilds the list from the board's layer manager; without a usable board view it stays empty.
// The row of the current drafting layer is selected at the end, if it is listed.
void qeSetDraftingLayerDlg::FillGrid() {
  if (m_grid == nullptr) return;
  const bool visible = Window() != nullptr && Window()->Visible();
  if (visible) m_grid->BeginUpdate();
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  qePCBView* view = BoardView();
  uint32_t drafting = kNoLayer;
  if (view != nullptr) {
    const qeDisplayDB& display = view->m_displayDB;
    drafting = display.GetDraftingLayer();
    const qeLayerStackupDB* stackup = qeStackupOf(*view);
    int64_t ordinal = 0;
    for (auto it = view->GetBoardPtr()->GetLayerManager()->GetLayerIterator(); it.GetNode() != nullptr;) {
      // The key must be read before GetNext advances the iterator.
      const uint32_t id = it.GetKey();
      const qePcbLayer* layer = it.GetNext();
      // The top four bits give the layer's class. An id of 0x60000001 yields 6 and is left out,
      // while 0x20000005 yields 2 and is listed. The stack-up's exclusions are consulted for class
      // 0 alone.
      const uint32_t cls = id >> 28;
      if (layer == nullptr || id == 0 || cls == 6 || layer->IsExcluded() ||
          (stackup != nullptr && cls == 0 && stackup->IsLayerExcluded(id)))
        continue;
      const int32_t row = m_grid->AddRow();
      m_grid->SetCell(row, COL_ID, pg::Text(std::to_string(id)));
      m_grid->SetCell(row, COL_ACTIVE, pg::Check(id == drafting));
      // Only class 0 layers are counted; the others show an empty number and do not advance the
      // count.
      m_grid->SetCell(row, COL_NUMBER, cls == 0 ? pg::Integer(++ordinal) : pg::Text(""));
      m_grid->SetCell(row, COL_NAME, pg::Text(layer->GetName().GetText()));
      m_grid->SetCell(row, COL_COLOR, pg::LayerColour(display, id));
    }
  }
  if (visible) m_grid->EndUpdate();
  m_grid->Invalidate();
  // With no drafting layer set, the search is skipped and no row is selected.
  const int32_t index = drafting != kNoLayer ? pg::FindRowIndex(*m_grid, drafting) : -1;
  if (index >= 0) pg::SelectCell(*m_grid, m_grid->DisplayRows()[static_cast<size_t>(index)], COL_NAME);
}

void qeSetDraftingLayerDlg::SetDialogFont(const plat::ui::Font& font) { pg::SetFont(*this, m_grid, font); }

void qeSetDraftingLayerDlg::OnSize(int32_t width, int32_t height) { pg::Layout(*this, m_grid, width, height); }

// Runs in both phases of a press. A press on another row fails the cell test in phase 0, because
// the old cell is still selected, and passes once the selection has moved. A press on the selected
// cell passes both times and simply makes the same choice again.
void qeSetDraftingLayerDlg::OnGridLButtonDown(int32_t x, int32_t y, int32_t phase) {
  if (m_grid == nullptr) return;
  // A press focuses the grid, as a click on any control does.
  if (phase == 0) m_grid->SetFocus();
  if (!m_grid->HasFocus()) return;
  // Only a press on the selected cell chooses: before the kit moved the
  // selection a press elsewhere does nothing, after it the cell is there.
  if (pg::OneCellSelected(*m_grid) && !pg::PointInCurrentCell(*m_grid, x, y)) return;
  ChooseRow(false, false);
}

// Works on key release, after the grid has moved. Page keys accept the row reached, and arrows let
// ChooseRow work out the row.
void qeSetDraftingLayerDlg::OnGridKeyUp(uint32_t key) {
  switch (static_cast<int32_t>(key)) {
    case kKeyPageUp:
    case kKeyPageDown: ChooseRow(false, false); return;
    case plat::ui::kKeyUp: ChooseRow(true, true); return;
    case plat::ui::kKeyDown: ChooseRow(true, false); return;
    default: return;
  }
}

// The presses before it have already made the choice, so this only confirms. Without a current
// row, as in an empty list, the picker stays open.
void qeSetDraftingLayerDlg::OnGridDoubleClick() {
  if (m_grid != nullptr && m_grid->HasFocus() && m_grid->CurrentRow() != 0) OnOK();
}

// Marks one row as the choice without touching the view's settings. An arrow steps from the
// position the key left, not from the current row, because the grid has already moved by then and
// a step from there would go two rows.
void qeSetDraftingLayerDlg::ChooseRow(bool byArrow, bool up) {
  if (m_grid == nullptr || BoardView() == nullptr || m_grid->CurrentRow() == 0) return;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  const int32_t count = static_cast<int32_t>(shown.size());
  int32_t index = m_grid->DisplayIndex(m_grid->CurrentRow());
  if (byArrow && count > 0) {
    // One row from the row the key left, round the list.
    const int32_t from = m_grid->m_nPrevKeyRow >= 0 && m_grid->m_nPrevKeyRow < count ? m_grid->m_nPrevKeyRow : index;
    // The added count handles both ends: with six rows, Down from 5 gives (5 + 1 + 6) % 6 = 0, and
    // Up from 0 gives (0 - 1 + 6) % 6 = 5.
    index = (from + (up ? -1 : 1) + count) % count;
    pg::SelectCell(*m_grid, shown[static_cast<size_t>(index)], std::max(0, m_grid->CurrentColumn()));
  }
  // Stops before the old mark is cleared, so a position outside the list leaves the earlier choice
  // in place.
  if (index < 0 || index >= count) return;
  const int32_t row = shown[static_cast<size_t>(index)];
  ClearActiveChecks();
  pg::SetRowCheck(*m_grid, row, COL_ACTIVE, true);
  m_nChosen = pg::RowId(*m_grid, row);
  // A layer is now chosen, so OK becomes available if it was disabled at the start.
  if (plat::ui::Widget* ok = Item(plat::ui::kIdOk)) ok->Enable(true);
  m_grid->Invalidate();
}

void qeSetDraftingLayerDlg::ClearActiveChecks() {
  for (int32_t row : m_grid->DisplayRows()) pg::SetRowCheck(*m_grid, row, COL_ACTIVE, false);
}

// The view is fetched again here, since the active one may have changed while the picker was open.
// With no choice or no view, OK ends the dialog as a cancel.
void qeSetDraftingLayerDlg::OnOK() {
  m_stroke.ReleaseDialogCapture();
  qePCBView* view = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  if (m_nChosen == kNoLayer || view == nullptr) {
    EndDialog(plat::ui::kIdCancel);
    return;
  }
  // The layer is stored before the command runs, so the dimension tool starts with it in place. If
  // the frame is already in dimension mode the command is not run again. A view can only have come
  // from a frame, so m_frame needs no test here.
  view->m_displayDB.SetDraftingLayer(m_nChosen);
  if (m_frame->GetToolMode() != kDimensionMode) m_frame->RunFrameCommand(kAddDimensionCommand);
  EndDialog(plat::ui::kIdOk);
}

// The choice lives only in m_nChosen until OK, so closing is enough.
void qeSetDraftingLayerDlg::OnCancel() {
  m_stroke.ReleaseDialogCapture();
  EndDialog(plat::ui::kIdCancel);
}

// The flag passed to the stroke helper turns false while the grid is being edited, and its value
// is worked out anew for each event.
bool qeSetDraftingLayerDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr,
                             !(m_grid != nullptr && m_grid->Editing()), [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
