// The layer page's grid: what a click, a key or an edit in it changes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/qeColor.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::GridCell;

constexpr uint32_t kAllLayers = 0xE0000000u;
// Stored in place of the last layer's number, so a typed number equal to the layer count becomes
// this value.
constexpr uint32_t kBottom = 4094;
constexpr int32_t kKeyPageUp = 0x21, kKeyPageDown = 0x22;

// The casts to unsigned char matter: toupper is undefined for negative values, which a plain char
// can hold for bytes above 127.
bool EqualsNoCase(const std::string& a, const char* b) {
  const std::string other = b;
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(other[i])))
      return false;
  return true;
}

}  // namespace

// Phase 0 records what the press means and any other phase acts on it. In active-layer-only mode a
// press outside the check column is handled on the way down; otherwise OnGridClickUp does the work
// at release, so one click is not applied twice.
void qeQDisplayControlLayerDlg::OnGridLButtonDown(uint32_t, int32_t x, int32_t y, int32_t phase) {
  if (m_grid == nullptr) return;
  if (phase == 0) {
    m_headerClick = false;
    if (y <= m_grid->HeaderHeight()) {
      m_headerClick = true;
      return;
    }
    if (m_pDisplay != nullptr)
      SetClickOnDown(m_pDisplay->IsActiveLayerOnly() && m_grid->HitTestColumn(x) != COL_CHECK ? 1 : 0);
    return;
  }
  if (!m_headerClick && m_grid->HasFocus()) OnGridClick();
}

void qeQDisplayControlLayerDlg::OnGridClick() {
  if (m_clickOnDown == 0) return;
  switch (m_grid->CurrentColumn()) {
    case COL_ACTIVE:
    case COL_NAME: ActivateRow(false, false); break;
    case COL_CHECK: ToggleSelectedLayers(false); break;
    case COL_COLOR: EditLayerColor(); break;
    default: break;
  }
}

void qeQDisplayControlLayerDlg::OnGridLButtonUp(uint32_t, int32_t x, int32_t y) {
  if (m_grid == nullptr || !m_grid->HasFocus() || y <= m_grid->HeaderHeight() || m_headerClick) return;
  OnGridClickUp(x, y);
}

void qeQDisplayControlLayerDlg::OnGridClickUp(int32_t x, int32_t y) {
  if (m_clickOnDown != 0) return;
  if (!m_grid->HasMultiSelection()) {
    // The press and the release on the same cell.
    if (m_grid->HitTestColumn(x) != m_grid->CurrentColumn()) return;
    // HitTestRow gives a position among the shown rows while CurrentRow gives a row handle, so the
    // position goes through DisplayRows before the two are compared.
    const int32_t index = m_grid->HitTestRow(y);
    if (index < 0 || m_grid->DisplayRows()[static_cast<size_t>(index)] != m_grid->CurrentRow()) return;
  }
  ApplyToSelection(false);
}

// Shared by the mouse release and the Space key. A single selected cell acts by its column; a
// larger selection toggles its rows together, unless both the current and the last selected cell
// lie in the number column.
void qeQDisplayControlLayerDlg::ApplyToSelection(bool fromKey) {
  if (m_grid == nullptr || m_grid->CurrentRow() == 0) return;
  if (!m_grid->HasMultiSelection()) {
    const int32_t col = m_grid->CurrentColumn();
    if (col == COL_CHECK || col == COL_NAME)
      ToggleSelectedLayers(fromKey);
    else if (col == COL_COLOR)
      EditLayerColor();
  } else {
    const auto last = m_grid->LastSelected();
    if (!(m_grid->CurrentColumn() == COL_NUMBER && last.second == COL_NUMBER)) ToggleSelectedLayers(fromKey);
  }
  NormaliseSelection();
}

void qeQDisplayControlLayerDlg::NormaliseSelection() {
  // Each selected row shows as its Layer Name cell; a Color cell is not
  // kept in a range (it opens a dialog on its own).
  const std::vector<plat::ui::GridRange> ranges = m_grid->SelectionRanges();
  if (ranges.empty()) return;
  std::vector<plat::ui::GridRange> out;
  for (const plat::ui::GridRange& r : ranges) {
    for (int32_t index = r.top; index <= r.bottom; ++index) {
      // Ranges are split into one-row pieces and cut at COL_NAME. A range lying wholly past that
      // column ends with left greater than right, so its rows get just the name cell added below.
      const int32_t left = r.left, right = std::min<int32_t>(r.right, COL_NAME);
      if (left <= right && left >= COL_ACTIVE)
        out.push_back({left, index, right, index});
      else if (right >= COL_ACTIVE && left <= COL_ACTIVE)
        out.push_back({COL_ACTIVE, index, right, index});
      if (!(COL_NAME >= left && COL_NAME <= right)) out.push_back({COL_NAME, index, COL_NAME, index});
    }
  }
  const int32_t row = m_grid->CurrentRow(), col = m_grid->CurrentColumn();
  // The qualified name calls the base grid's ClearSelection directly, bypassing a version in the
  // derived grid. Row and column are read before it so the current cell can be put back, moved off
  // Color if it was there.
  m_grid->plat::ui::Grid::ClearSelection();
  if (row != 0) m_grid->SetCurrent(row, col == COL_COLOR ? COL_NAME : col);
  for (const plat::ui::GridRange& r : out) m_grid->AddSelectionRange(r);
}

void qeQDisplayControlLayerDlg::OnGridKeyUp(uint32_t) {
  if (m_grid != nullptr && !m_grid->SelectionRanges().empty()) NormaliseSelection();
}

void qeQDisplayControlLayerDlg::OnGridKeyDown(uint32_t key) {
  if (m_grid == nullptr) return;
  switch (static_cast<int32_t>(key)) {
    case plat::ui::kKeySpace: {
      if (m_clickOnDown != 0 &&
          (m_logicalGroup == 0 || m_grid->ParentOf(m_grid->CurrentRow()) != m_logicalGroup))
        return;
      ApplyToSelection(true);
      return;
    }
    case kKeyPageUp:
    case kKeyPageDown: ActivateRow(false, false); return;
    case plat::ui::kKeyUp: ActivateRow(true, true); return;
    case plat::ui::kKeyDown: ActivateRow(true, false); return;
    default: return;
  }
}

// One probe row decides the new state and the whole selection gets it, so a mixed selection ends
// uniform: with rows on, off, off and the current one on, all three go off. For a group the probe
// is its first layer row; an empty group does nothing.
void qeQDisplayControlLayerDlg::ToggleSelectedLayers(bool fromKey) {
  if (m_pLayers == nullptr || m_refilling || m_pDisplay == nullptr || m_grid == nullptr) return;
  int32_t current = m_grid->CurrentRow();
  if (current == 0) return;
  int32_t probe = current;
  if (m_grid->IsGroup(current)) {
    probe = 0;
    for (int32_t row : m_layerRows)
      if (m_grid->ParentOf(row) == current) {
        probe = row;
        break;
      }
    if (probe == 0) return;
  }
  const bool old = RowCheck(probe, COL_CHECK);
  // A click on the box itself has flipped it already.
  const bool flipped = !fromKey && m_grid->CurrentColumn() == COL_CHECK && !m_grid->HasMultiSelection();
  // A box the click has just turned on reads true and stays true; for Space a box that is off
  // reads false and becomes true. Both paths end in the same state.
  const bool state = flipped ? old : !old;
  const bool activeView = m_pDisplay->IsActiveLayerOnly();
  std::vector<int32_t> rows;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  for (const plat::ui::GridRange& r : m_grid->SelectionRanges()) {
    if (r.left == COL_COLOR && r.right == COL_COLOR) continue;
    for (int32_t index = r.top; index <= r.bottom && index < static_cast<int32_t>(shown.size()); ++index) {
      const int32_t row = shown[static_cast<size_t>(index)];
      // Collected from m_layerRows and not from the shown rows, so a collapsed group still passes
      // on its state. A row picked both here and by its own range is written twice to the same
      // value, because the state is set and not flipped.
      if (m_grid->IsGroup(row)) {
        // A group row stands for its rows.
        for (int32_t sub : m_layerRows)
          if (m_grid->ParentOf(sub) == row) rows.push_back(sub);
        continue;
      }
      rows.push_back(row);
    }
  }
  if (rows.empty() && !m_grid->IsGroup(current)) rows.push_back(current);
  for (int32_t row : rows) {
    const uint32_t layer = RowLayer(row);
    if (m_grid->Cell(row, COL_CHECK) == nullptr || m_grid->Cell(row, COL_CHECK)->type != plat::ui::CellType::Check)
      continue;
    if (activeView)
      m_pDisplay->SetForcedLayer(layer, state);
    else
      m_pDisplay->SetLayerVisible(layer, state);
    SetRowCheck(row, COL_CHECK, state);
  }
  m_pDisplay->UpdateVisibleObjects();
  m_grid->Invalidate();
  Changed(0x1B);
  RepaintView();
}

void qeQDisplayControlLayerDlg::ClearActiveChecks() {
  for (int32_t row : m_layerRows) SetRowCheck(row, COL_ACTIVE, false);
}

void qeQDisplayControlLayerDlg::ActivateRow(bool byArrow, bool up) {
  if (m_pDisplay == nullptr || m_grid == nullptr) return;
  const int32_t current = m_grid->CurrentRow();
  if (current == 0) return;
  auto activate = [this](int32_t row) {
    ClearActiveChecks();
    SetRowCheck(row, COL_ACTIVE, true);
    m_pDisplay->SetActiveLayer(static_cast<int32_t>(RowLayer(row)));
    m_pDisplay->UpdateVisibleObjects();
    RepaintView();
  };
  // Without an arrow the current row becomes active if it is a physical layer; Changed is called
  // either way.
  if (!byArrow) {
    if (m_physicalGroup != 0 && m_grid->ParentOf(current) == m_physicalGroup) activate(current);
    Changed(0x18);
    return;
  }
  if (m_logicalGroup == 0) return;
  const std::vector<int32_t>& shown = m_grid->DisplayRows();
  const int32_t index = m_grid->DisplayIndex(current);
  // An unchanged index means the arrow key could not move further, which the branches below use to
  // wrap around the ends of the list.
  const bool stayed = m_grid->m_nPrevKeyRow == index;
  const int32_t col = std::max(0, m_grid->CurrentColumn());
  if (current == m_logicalGroup || m_grid->ParentOf(current) == m_logicalGroup) {
    if (stayed && !up && !shown.empty()) SelectCell(shown.front(), col);
    return;
  }
  if (current == m_physicalGroup) {
    // Up on a physical group row that did not move wraps to the end: the last shown row when the
    // logical group is open, else the logical group row itself.
    if (stayed && up && !shown.empty())
      SelectCell(m_grid->Expanded(m_logicalGroup) ? shown.back() : m_logicalGroup, col);
    return;
  }
  if (m_grid->ParentOf(current) != m_physicalGroup) return;
  // From the row the key left, on to the next group row or checked row.
  int32_t i = stayed ? index : m_grid->m_nPrevKeyRow;
  if (i < 0) i = index;
  const int32_t step = up ? -1 : 1;
  int32_t target = 0;
  // Starts one step beyond the row the key left. Leaving index 2 downwards with rows 3 and 4
  // unchecked and 5 checked lands on 5; a group row also ends the walk. With no match the current
  // cell stays where it is.
  for (i += step; i >= 0 && i < static_cast<int32_t>(shown.size()); i += step) {
    const int32_t row = shown[static_cast<size_t>(i)];
    if (m_grid->IsGroup(row) || RowCheck(row, COL_CHECK)) {
      target = row;
      break;
    }
  }
  if (target == 0) return;
  SelectCell(target, col);
  if (m_grid->ParentOf(target) != m_physicalGroup) return;
  activate(target);
  SetRowCheck(target, COL_CHECK, true);
  Changed(0x18);
}

void qeQDisplayControlLayerDlg::EditLayerColor() {
  if (m_pDisplay == nullptr || m_grid == nullptr) return;
  const int32_t row = m_grid->CurrentRow();
  if (row == 0 || m_grid->IsGroup(row)) return;
  const uint32_t layer = RowLayer(row);
  qeColor old;
  m_pDisplay->GetColor(layer, QE_CLASS_LAYER, old);
  // Packed with red in the highest of three bytes for the chooser, whereas qeColor is built with
  // red lowest: 0x112233 comes back as 0x332211 with the old alpha above it.
  uint32_t rgb = static_cast<uint32_t>(old.GetRed()) << 16 | static_cast<uint32_t>(old.GetGreen()) << 8 |
                 old.GetBlue();
  SelectCell(row, COL_NAME);
  if (plat::ui::ChooseColour(Window(), rgb)) {
    GridCell swatch = GridCell::Colour(rgb & 0xFFFFFFu);
    swatch.readOnly = true;
    m_grid->SetCell(row, COL_COLOR, swatch);
    // The chosen colour keeps the layer's transparency.
    const qeColor chosen(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16) |
                         static_cast<uint32_t>(old.GetAlpha()) << 24);
    m_pDisplay->SetColor(layer, QE_CLASS_LAYER, chosen);
    m_grid->Invalidate();
    RepaintView();
  }
  // Reached on cancel too.
  Changed(0x19);
  SelectCell(row, COL_NAME);
}

// Works in two stages: the text becomes a target number or a clear request, then the target is
// translated and stored. Refused input blanks the cell and removes the mapping.
void qeQDisplayControlLayerDlg::OnMappingEdited(int32_t row, int32_t col) {
  if (m_pDisplay == nullptr || m_grid == nullptr || col != COL_NUMBER || row == 0 || m_grid->IsGroup(row)) return;
  if (m_logicalGroup != 0 && m_grid->ParentOf(row) != m_logicalGroup) return;
  if (m_logicalGroup == 0) return;
  const GridCell* cell = m_grid->Cell(row, COL_NUMBER);
  if (cell == nullptr) return;
  GridCell edited = *cell;
  const std::string text = edited.text;
  const uint32_t layer = RowLayer(row);
  const qeLayerStackupDB* stackup = m_pView != nullptr ? qeStackupOf(*m_pView) : nullptr;
  const int32_t count = m_pDisplay->GetLayerCount();
  const int32_t limit = stackup != nullptr ? stackup->GetMapCount() : count;
  bool clear = false;
  uint32_t target = 0;
  auto show = [&](const std::string& t) {
    edited.text = t;
    m_grid->SetCell(row, COL_NUMBER, edited);
  };
  if (EqualsNoCase(text, "ALL")) {
    target = kAllLayers;
  } else if (EqualsNoCase(text, "Top")) {
    target = 1;
    show("1");
  } else if (EqualsNoCase(text, "Bottom")) {
    target = static_cast<uint32_t>(limit);
    show(std::to_string(limit));
  } else if (text.empty()) {
    clear = true;
  } else if (IsNumber(text) && text.size() <= 9) {
    target = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    // Nine characters at most keep the value within 32 bits. A negative limit is raised to zero
    // first, since cast to unsigned it would accept nearly anything. With a limit of 8, a typed 9
    // blanks the cell.
    if (target > static_cast<uint32_t>(std::max(0, limit)) && target != kBottom) {
      show("");
      clear = true;
    }
  } else {
    show("");
    clear = true;
  }
  // Catches a typed 0, and Bottom when the limit is 0.
  if (!clear && target == 0) {
    show("");
    clear = true;
  }
  if (clear) {
    if (m_pDisplay->GetLayerMapping(layer) != 0) {
      m_pDisplay->SetLayerMapping(layer, 0);
      m_pDisplay->UpdateVisibleObjects();
    }
  } else {
    if (target != kAllLayers) {
      // With 8 layers a typed 8 is stored as kBottom; with a single layer, 1 stays 1. Other
      // numbers are replaced by the stackup's layer id when it returns a nonzero one.
      if (count != 1 && target == static_cast<uint32_t>(count)) target = kBottom;
      if (stackup != nullptr && target != kBottom)
        if (const uint32_t id = stackup->GetLayerOfNumber(target); id != 0) target = id;
    }
    m_pDisplay->SetLayerMapping(layer, target);
    m_pDisplay->UpdateVisibleObjects();
  }
  Changed(0x11);
  RepaintView();
}

}  // namespace qeLibrary
