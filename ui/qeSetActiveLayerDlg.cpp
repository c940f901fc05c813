/*
 * Lists a board's conductor layers and lets the user make one active or mark several as toggled,
 * writing each change straight into the bound display settings. Init supplies the settings and
 * layer table, FillGrid turns them into rows, and the grid's mouse and key callbacks end in
 * ActivateRow or ToggleSelectedLayers. Both of these update the settings and the check cells
 * together, then refresh the frame's panes and the view. A press chooses through m_clickOnDown
 * whether the press or the release acts. The backup taken on showing is what OnCancel copies back,
 * so the picker must be shown before it is cancelled.
 */
#include "ui/qeSetActiveLayerDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/qePcbLayer.h"
#include "ui/qePickerGrid.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

namespace pg = qePickerGrid;
constexpr int32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22;
// Panes that show the active layer: display control, layer page, palettes.
constexpr int kLayerPanes = 0x0D;

}  // namespace

plat::ui::DialogTemplate qeSetActiveLayerDlg::MakeTemplate() {
  return pg::Template(IDD, "Set Active Layer", 309, 176);
}

qeSetActiveLayerDlg::qeSetActiveLayerDlg(qeViewFrame* frame, plat::ui::Widget* owner)
    : Dialog(MakeTemplate(), owner), m_frame(frame) {}

qeSetActiveLayerDlg::~qeSetActiveLayerDlg() = default;

// Builds the grid, hooks its callbacks and fills it. Init may run before or after this: FillGrid
// returns at once without a grid, and the call at the end here picks up whatever was bound
// earlier.
bool qeSetActiveLayerDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_grid = pg::Create(*this, this);
  if (m_grid == nullptr) return true;
  // The callbacks receive their owner as an untyped pointer, so each casts it back to this class
  // before calling the member that does the work.
  auto self = [](void* owner) { return static_cast<qeSetActiveLayerDlg*>(owner); };
  m_grid->m_pfnOnLButtonDown = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t phase) {
    self(owner)->OnGridLButtonDown(x, y, phase);
  };
  m_grid->m_pfnOnLButtonUp = [self](void* owner, uint32_t, int32_t x, int32_t y, int32_t) {
    self(owner)->OnGridLButtonUp(x, y);
  };
  m_grid->m_pfnOnKeyUp = [self](void* owner, uint32_t key, uint32_t, uint32_t) { self(owner)->OnGridKeyUp(key); };
  // The columns are added in the order of the COL_ values, because cells are later addressed by
  // those numbers. The first has width 0: it carries the layer id that RowId and FindRowIndex work
  // with, out of the user's sight.
  m_grid->AddColumn("Layer Number", 0);
  m_grid->AddColumn("Active", 50);
  m_grid->AddColumn("Toggle", 50);
  m_grid->AddColumn("#", 33);
  m_grid->AddColumn("Layer Name", 172);
  m_grid->AddColumn("Color", 40);
  for (int32_t col : {COL_ACTIVE, COL_TOGGLE, COL_NUMBER}) m_grid->SetProp("align." + std::to_string(col), "centre");
  // The grid is laid out once by hand for the window's present size.
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  FillGrid();
  return true;
}

// Settings and view are bound separately, so m_pView can be null while m_pDisplay is not;
// RepaintView allows for that.
void qeSetActiveLayerDlg::Init(qeDisplayDB* display, const LayerTable* layers) {
  m_pDisplay = display;
  m_pLayers = layers;
  m_pView = m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr;
  FillGrid();
}

// Rebuilds all rows from the bound settings and layer table, or leaves the grid empty when either
// is null. m_refilling stays set until the active row is selected again, so ToggleSelectedLayers
// ignores a call made meanwhile.
void qeSetActiveLayerDlg::FillGrid() {
  if (m_grid == nullptr) return;
  m_refilling = true;
  // Kept in a variable so that BeginUpdate and EndUpdate stay paired whatever happens to the
  // window in between.
  const bool visible = Window() != nullptr && Window()->Visible();
  if (visible) m_grid->BeginUpdate();
  m_grid->ClearSelection();
  m_grid->DeleteAll();
  if (m_pDisplay != nullptr && m_pLayers != nullptr) {
    int64_t ordinal = 0;
    for (auto it = m_pLayers->GetIterator(); it.GetNode() != nullptr;) {
      // The key is read before GetNext, which moves the iterator on. The top four bits of the id
      // are its class: 4094 >> 28 is 0 and is listed, while 0x10000001 >> 28 is 1 and is skipped.
      const uint32_t id = it.GetKey();
      const qePcbLayer* layer = it.GetNext();
      // Conductor layers only; a layer switched off in the stack-up is
      // still one the user may go to.
      if (layer == nullptr || id == 0 || (id >> 28) != 0) continue;
      const int32_t row = m_grid->AddRow();
      m_grid->SetCell(row, COL_ID, pg::Text(std::to_string(id)));
      m_grid->SetCell(row, COL_ACTIVE, pg::Check(static_cast<int32_t>(id) == m_pDisplay->GetActiveLayer()));
      m_grid->SetCell(row, COL_TOGGLE, pg::Check(m_pDisplay->IsForcedLayer(id)));
      // Counts listed rows only, so the number differs from the id: with ids 1, 2, 3 and 4094 the
      // last row shows 4.
      m_grid->SetCell(row, COL_NUMBER, pg::Integer(++ordinal));
      m_grid->SetCell(row, COL_NAME, pg::Text(layer->GetName().GetText()));
      m_grid->SetCell(row, COL_COLOR, pg::LayerColour(*m_pDisplay, id));
    }
  }
  if (visible) m_grid->EndUpdate();
  m_grid->Invalidate();
  MakeActiveRowCurrent();
  m_refilling = false;
}

// FindRowIndex answers a position in the displayed list, which DisplayRows turns into the row
// handle that SelectCell takes.
void qeSetActiveLayerDlg::MakeActiveRowCurrent() {
  if (m_grid == nullptr || m_pDisplay == nullptr) return;
  // The row that holds the active layer: layer ids are not row numbers
  // (the bottom layer is 4094, logical layers carry class bits), so the
  // row is found by its id; an active layer not listed has no row.
  const int32_t index = pg::FindRowIndex(*m_grid, static_cast<uint32_t>(m_pDisplay->GetActiveLayer()));
  if (index < 0) {
    m_grid->ClearSelection();
    return;
  }
  pg::SelectCell(*m_grid, m_grid->DisplayRows()[static_cast<size_t>(index)], COL_NAME);
}

void qeSetActiveLayerDlg::SetDialogFont(const plat::ui::Font& font) { pg::SetFont(*this, m_grid, font); }

// The pointers are cleared before the refill, which therefore empties the grid. The window is
// closed with EndDialog and not OnCancel, so the backup is not written into settings that are
// going away.
void qeSetActiveLayerDlg::OnViewDestroyed(const qePCBView& view) {
  if (&view != m_pView) return;
  m_pView = nullptr;
  m_pDisplay = nullptr;
  m_pLayers = nullptr;
  FillGrid();
  if (Window() != nullptr && Window()->Visible()) EndDialog(plat::ui::kIdCancel);
}

// Each showing takes a fresh backup, so Cancel goes back to the latest showing and not to the
// first. Without bound settings there is nothing to copy.
void qeSetActiveLayerDlg::OnShowWindow(bool shown) {
  if (!shown || m_pDisplay == nullptr) return;
  m_backup.CopyFrom(m_pDisplay);
  MakeActiveRowCurrent();
}

void qeSetActiveLayerDlg::OnSize(int32_t width, int32_t height) { pg::Layout(*this, m_grid, width, height); }

void qeSetActiveLayerDlg::OnOK() {
  m_stroke.ReleaseDialogCapture();
  EndDialog(plat::ui::kIdOk);
}

// Puts the backup back, then recomputes the visible objects before the panes and view are
// refreshed, so these draw from the restored state. The -1 sets every pane bit, unlike the
// narrower kLayerPanes of a single change.
void qeSetActiveLayerDlg::OnCancel() {
  m_stroke.ReleaseDialogCapture();
  if (m_pDisplay != nullptr) {
    m_pDisplay->CopyFrom(&m_backup);
    m_pDisplay->UpdateVisibleObjects();
  }
  EndDialog(plat::ui::kIdCancel);
  if (m_pDisplay == nullptr) return;
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(-1);
  RepaintView();
}

// The stroke helper sees each event first and gets OnOK and OnCancel to call; only what it
// declines reaches the base dialog.
bool qeSetActiveLayerDlg::PreTranslate(const plat::ui::InputEvent& event) {
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, true,
                             [this] { OnOK(); }, [this] { OnCancel(); }))
    return true;
  return Dialog::PreTranslate(event);
}

// Keeps the flag and the grid's selection mode in step. Non-zero means the press acts on a single
// selection; zero lets a range be dragged and leaves the action to the release.
void qeSetActiveLayerDlg::SetClickOnDown(int32_t flag) {
  m_clickOnDown = flag;
  if (m_grid != nullptr) m_grid->SetSingleSelection(flag != 0);
}

// Called with phase 0 before the grid moves its selection and again after it. Phase 0 only sets
// the mode; the later call acts on the cell that is now current. A press on Layer Name sets the
// flag to 1 and activates the row in the second call, while a press on Toggle sets 0 and waits for
// OnGridLButtonUp.
void qeSetActiveLayerDlg::OnGridLButtonDown(int32_t x, int32_t, int32_t phase) {
  if (m_grid == nullptr) return;
  if (phase == 0) {
    // A press focuses the grid, as a click on any control does.
    m_grid->SetFocus();
    // A press in the Toggle column may start a range of toggles; anywhere
    // else it picks the active layer on the press.
    if (m_pDisplay != nullptr) SetClickOnDown(m_grid->HitTestColumn(x) != COL_TOGGLE ? 1 : 0);
    return;
  }
  if (!m_grid->HasFocus() || m_clickOnDown == 0) return;
  const int32_t col = m_grid->CurrentColumn();
  if (col == COL_ACTIVE || col == COL_NAME)
    ActivateRow(false, false);
  else if (col == COL_TOGGLE)
    ToggleSelectedLayers();
}

// Acts only when the press left the flag at 0, so one click is not handled twice. A single
// selected cell must also contain the release point; a dragged range may end elsewhere.
void qeSetActiveLayerDlg::OnGridLButtonUp(int32_t x, int32_t y) {
  if (m_grid == nullptr || !m_grid->HasFocus() || m_clickOnDown != 0) return;
  // The release on the cell of the press.
  if (pg::OneCellSelected(*m_grid) && !pg::PointInCurrentCell(*m_grid, x, y)) return;
  ApplyToSelection();
}

// Keys are handled on release, when the grid has already moved its current row. Page keys
// therefore take that row as it is, while the arrows need ActivateRow's own search.
void qeSetActiveLayerDlg::OnGridKeyUp(uint32_t key) {
  if (m_grid == nullptr) return;
  switch (static_cast<int32_t>(key)) {
    case plat::ui::kKeySpace:
      if (m_clickOnDown != 0 && m_grid->CurrentRow() == 0) return;
      ApplyToSelection();
      return;
    case kKeyPageUp:
    case kKeyPageDown: ActivateRow(false, false); return;
    case plat::ui::kKeyUp: ActivateRow(true, true); return;
    case plat::ui::kKeyDown: ActivateRow(true, false); return;
    default: return;
  }
}

// Shared by the mouse release and the space bar. With one cell selected, Toggle and Layer Name
// both toggle the layer; a larger selection counts only when its current column is Toggle.
void qeSetActiveLayerDlg::ApplyToSelection() {
  if (m_grid == nullptr || m_grid->CurrentRow() == 0) return;
  if (pg::OneCellSelected(*m_grid)) {
    const int32_t col = m_grid->CurrentColumn();
    if (col == COL_TOGGLE || col == COL_NAME) ToggleSelectedLayers();
    return;
  }
  // With several ranges the current cell follows the last one selected.
  if (m_grid->SelectionRanges().size() > 1) {
    const auto [row, col] = m_grid->LastSelected();
    if (row > 0 && col >= 0) m_grid->SetCurrent(row, col);
  }
  if (m_grid->CurrentColumn() == COL_TOGGLE) ToggleSelectedLayers();
}

// Gives every selected row the same state, the opposite of the current row's check. With checks
// on, off, off and the first row current, all three become off. Setting a state instead of
// inverting each row also makes a row covered by two ranges harmless.
void qeSetActiveLayerDlg::ToggleSelectedLayers() {
  if (m_pLayers == nullptr || m_pDisplay == nullptr || m_grid == nullptr || m_refilling) return;
  const int32_t current = m_grid->CurrentRow();
  if (current == 0) return;
  const bool state = !pg::RowCheck(*m_grid, current, COL_TOGGLE);
  std::vector<int32_t> rows;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  // Ranges hold display positions, not row handles, so they are clipped to the displayed list and
  // translated through it. Group rows carry no layer and are left out.
  for (const plat::ui::GridRange& r : m_grid->SelectionRanges()) {
    if (r.left == COL_COLOR) continue;
    for (int32_t index = r.top; index <= r.bottom && index < static_cast<int32_t>(shown.size()); ++index)
      if (index >= 0 && !m_grid->IsGroup(shown[static_cast<size_t>(index)]))
        rows.push_back(shown[static_cast<size_t>(index)]);
  }
  if (m_grid->SelectionRanges().empty()) rows.push_back(current);
  // Settings and check cell are written together, which avoids a refill and keeps the user's
  // selection.
  for (int32_t row : rows) {
    m_pDisplay->SetForcedLayer(pg::RowId(*m_grid, row), state);
    pg::SetRowCheck(*m_grid, row, COL_TOGGLE, state);
  }
  m_pDisplay->UpdateVisibleObjects();
  m_grid->Invalidate();
  Changed(kLayerPanes);
  RepaintView();
}

void qeSetActiveLayerDlg::ClearActiveChecks() {
  for (int32_t row : m_grid->DisplayRows()) pg::SetRowCheck(*m_grid, row, COL_ACTIVE, false);
}

// Makes a row's layer the active one. For an arrow, m_nPrevKeyRow is the position the key left and
// the current row is where the grid went.
void qeSetActiveLayerDlg::ActivateRow(bool byArrow, bool up) {
  if (m_pDisplay == nullptr || m_grid == nullptr || m_grid->CurrentRow() == 0) return;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  const int32_t count = static_cast<int32_t>(shown.size());
  int32_t target = m_grid->DisplayIndex(m_grid->CurrentRow());
  if (byArrow && count > 0) {
    // The arrows go to the next toggled row in their direction, round the
    // list; with none toggled on the way they take one step.
    const int32_t now = target;
    const int32_t from = m_grid->m_nPrevKeyRow >= 0 && m_grid->m_nPrevKeyRow < count ? m_grid->m_nPrevKeyRow : now;
    const bool stayed = from == now;
    const int32_t step = up ? -1 : 1;
    // With five rows, 0 and 3 toggled, Down from 0 starts at 1 and stops at 3. With none toggled
    // the walk comes back to 0 and steps to 1. If the grid could not move, as with Down on row 4,
    // the walk starts at the far end, 0, so the list wraps.
    int32_t i = stayed ? (up ? count - 1 : 0) : now;
    for (int32_t n = 0; n <= count; ++n) {
      if (pg::RowCheck(*m_grid, shown[static_cast<size_t>(i)], COL_TOGGLE)) break;
      if (i == from) {
        i = (from + step + count) % count;
        break;
      }
      // Adding count keeps the remainder from going negative when the step is -1 at position 0.
      i = (i + step + count) % count;
    }
    target = i;
    pg::SelectCell(*m_grid, shown[static_cast<size_t>(target)], std::max(0, m_grid->CurrentColumn()));
  }
  if (target < 0 || target >= count) return;
  const int32_t row = shown[static_cast<size_t>(target)];
  // All checks are cleared first so that exactly one displayed row is marked active.
  ClearActiveChecks();
  pg::SetRowCheck(*m_grid, row, COL_ACTIVE, true);
  m_pDisplay->SetActiveLayer(static_cast<int32_t>(pg::RowId(*m_grid, row)));
  m_pDisplay->UpdateVisibleObjects();
  RepaintView();
  Changed(kLayerPanes);
}

void qeSetActiveLayerDlg::RepaintView() {
  if (m_pView != nullptr) m_pView->Redraw();
}

void qeSetActiveLayerDlg::Changed(int bits) {
  if (m_frame != nullptr) m_frame->UpdateDisplayPanes(bits);
}

}  // namespace qeLibrary
