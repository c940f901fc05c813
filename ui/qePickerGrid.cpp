/*
 * Stateless helpers that build, fill, read and lay out the grid and two buttons of a picker
 * dialog. Create may return null, which Layout and SetFont accept; the row helpers take a
 * reference and need a grid that exists. Two numberings are in use: row numbers address cells and
 * the current row, while display indexes, positions among the rows now shown, serve selection
 * ranges and hit tests.
 */
#include "ui/qePickerGrid.h"

#include <algorithm>
#include <cstdio>

#include "geometry/qeColor.h"
#include "render/qeDisplayDB.h"

namespace qeLibrary::qePickerGrid {

using plat::ui::GridCell;

namespace {

GridCell ReadOnly(GridCell cell) {
  cell.readOnly = true;
  return cell;
}

}  // namespace

GridCell Text(const std::string& text) { return ReadOnly(GridCell::Text(text)); }
GridCell Integer(int64_t value) { return ReadOnly(GridCell::Integer(value)); }
GridCell Check(bool on) { return ReadOnly(GridCell::Check(on)); }

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000.
GridCell LayerColour(const qeDisplayDB& display, uint32_t layer) {
  qeColor colour;
  display.GetColor(layer, QE_CLASS_LAYER, colour);
  return ReadOnly(GridCell::Colour(static_cast<uint32_t>(colour.GetRed()) << 16 |
                                   static_cast<uint32_t>(colour.GetGreen()) << 8 | colour.GetBlue()));
}

qeCBCGPGridCtrl* Create(plat::ui::Dialog& dialog, void* owner) {
  plat::ui::Widget* window = dialog.Window();
  if (window == nullptr) return nullptr;
  auto* grid = window->Add<qeCBCGPGridCtrl>(window, kGridId);
  grid->SetProp("border", "1");
  grid->m_pOwner = owner;
  grid->m_bFixedRowHeight = true;
  grid->m_nFixedRowHeight = kRowHeight;
  grid->m_nFixedLargeRowHeight = kGroupRowHeight;
  // SetRowHeight is passed no height, so the flag and both heights are put in the grid first.
  grid->SetRowHeight();
  grid->Show(true);
  return grid;
}

// Row 0 and group rows have no id. "12 Top" reads as 12; text that does not start with a number
// gives 0, the same answer as a stored 0.
uint32_t RowId(const qeCBCGPGridCtrl& grid, int32_t row) {
  if (row == 0 || grid.IsGroup(row)) return 0;
  const GridCell* cell = grid.Cell(row, 0);
  unsigned int id = 0;
  return cell != nullptr && std::sscanf(cell->text.c_str(), "%u", &id) == 1 ? id : 0;
}

bool RowCheck(const qeCBCGPGridCtrl& grid, int32_t row, int32_t col) {
  const GridCell* cell = grid.Cell(row, col);
  return cell != nullptr && cell->type == plat::ui::CellType::Check && cell->check;
}

// Changes a copy of the cell, so its read-only flag and other content survive. An unchanged state
// writes nothing.
void SetRowCheck(qeCBCGPGridCtrl& grid, int32_t row, int32_t col, bool on) {
  const GridCell* cell = grid.Cell(row, col);
  if (cell == nullptr || cell->type != plat::ui::CellType::Check || cell->check == on) return;
  GridCell changed = *cell;
  changed.check = on;
  grid.SetCell(row, col, changed);
}

bool OneCellSelected(const qeCBCGPGridCtrl& grid) {
  if (grid.CurrentRow() == 0) return false;
  const std::vector<plat::ui::GridRange>& ranges = grid.SelectionRanges();
  if (ranges.empty()) return true;
  if (ranges.size() > 1) return false;
  const plat::ui::GridRange& r = ranges.front();
  // Ranges hold display indexes, so the current row number is converted before the comparison.
  const int32_t index = grid.DisplayIndex(grid.CurrentRow());
  return r.left == r.right && r.top == r.bottom && r.left == grid.CurrentColumn() && r.top == index;
}

bool PointInCurrentCell(const qeCBCGPGridCtrl& grid, int32_t x, int32_t y) {
  if (grid.CurrentRow() == 0 || grid.HitTestColumn(x) != grid.CurrentColumn()) return false;
  const int32_t index = grid.HitTestRow(y);
  return index >= 0 && grid.DisplayRows()[static_cast<size_t>(index)] == grid.CurrentRow();
}

void SelectCell(qeCBCGPGridCtrl& grid, int32_t row, int32_t col) {
  const int32_t index = grid.DisplayIndex(row);
  if (index < 0) return;
  // The qualified call runs the base grid's own ClearSelection. Old ranges must go first, or
  // OneCellSelected would find more than one.
  grid.plat::ui::Grid::ClearSelection();
  grid.SetCurrent(row, col);
  grid.AddSelectionRange({col, index, col, index});
}

// If two shown rows hold the id, the first wins. Group rows are skipped explicitly because RowId
// gives 0 for them, which would match a search for 0.
int32_t FindRowIndex(const qeCBCGPGridCtrl& grid, uint32_t id) {
  const std::vector<int32_t>& shown = grid.DisplayRows();
  for (size_t i = 0; i < shown.size(); ++i) {
    const GridCell* cell = grid.Cell(shown[i], 0);
    if (cell != nullptr && !grid.IsGroup(shown[i]) && RowId(grid, shown[i]) == id) return static_cast<int32_t>(i);
  }
  return -1;
}

// At 400 x 300 the grid covers 400 x 260, OK spans x 220 to 300 and Cancel 310 to 390, both y 270
// to 292.
void Layout(plat::ui::Dialog& dialog, qeCBCGPGridCtrl* grid, int32_t width, int32_t height) {
  if (grid != nullptr) grid->SetRect({0, 0, std::max(0, width), std::max(0, height - 40)});
  const std::pair<int32_t, int32_t> buttons[] = {{plat::ui::kIdOk, width - 180}, {plat::ui::kIdCancel, width - 90}};
  for (const auto& [id, x] : buttons)
    if (plat::ui::Widget* button = dialog.Item(id)) button->SetRect({x, height - 30, x + 80, height - 8});
  if (dialog.Window() != nullptr) dialog.Window()->Invalidate();
}

void SetFont(plat::ui::Dialog& dialog, qeCBCGPGridCtrl* grid, const plat::ui::Font& font) {
  if (dialog.Window() != nullptr) dialog.Window()->SetFont(font);
  if (grid != nullptr) grid->SetFont(font);
  for (int32_t id : {int32_t{plat::ui::kIdOk}, int32_t{plat::ui::kIdCancel}})
    if (plat::ui::Widget* button = dialog.Item(id)) button->SetFont(font);
}

plat::ui::DialogTemplate Template(int32_t id, const char* caption, int32_t width, int32_t height) {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = id;
  t.caption = caption;
  t.rect = {0, 0, width, height};
  // The buttons get empty rectangles here; Layout places them.
  t.items = {
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {}, 0},
  };
  return t;
}

}  // namespace qeLibrary::qePickerGrid
