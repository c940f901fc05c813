// What the small grid pickers (active layer, active sheet, drafting layer)
// share: read-only cells, check cells set and read by the dialog (never by
// a click on the box), the one-cell selection that marks a row, and the
// layout of a grid over an OK and Cancel row.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeDisplayDB;

namespace qePickerGrid {

// The grid's own id: the template's OK button holds 1.
constexpr int32_t kGridId = 1000;
// Fixed heights of rows and group rows.
constexpr int32_t kRowHeight = 20, kGroupRowHeight = 30;

// A read-only text, integer, check or layer-colour cell.
plat::ui::GridCell Text(const std::string& text);
plat::ui::GridCell Integer(int64_t value);
plat::ui::GridCell Check(bool on);
plat::ui::GridCell LayerColour(const qeDisplayDB& display, uint32_t layer);

// Builds the grid on the dialog's window with the settings every picker
// uses: read-only cells, fixed row heights, the dialog as owner.
qeCBCGPGridCtrl* Create(plat::ui::Dialog& dialog, void* owner);
// The number in column 0 read with "%u" (0 when none).
uint32_t RowId(const qeCBCGPGridCtrl& grid, int32_t row);
bool RowCheck(const qeCBCGPGridCtrl& grid, int32_t row, int32_t col);
void SetRowCheck(qeCBCGPGridCtrl& grid, int32_t row, int32_t col, bool on);
// Exactly one cell is selected and it is the current one (or nothing is
// selected besides a current cell).
bool OneCellSelected(const qeCBCGPGridCtrl& grid);
// The point (grid client coordinates) lies in the current cell.
bool PointInCurrentCell(const qeCBCGPGridCtrl& grid, int32_t x, int32_t y);
// The cell becomes current and the only one selected.
void SelectCell(qeCBCGPGridCtrl& grid, int32_t row, int32_t col);
// The display row of a number in column 0 (-1 when no row holds it).
int32_t FindRowIndex(const qeCBCGPGridCtrl& grid, uint32_t id);
// Grid over the client area less a 40-pixel strip; OK and Cancel 80 x 22
// at (w - 180, h - 30) and (w - 90, h - 30).
void Layout(plat::ui::Dialog& dialog, qeCBCGPGridCtrl* grid, int32_t width, int32_t height);
// The font of the dialog, its grid and both buttons.
void SetFont(plat::ui::Dialog& dialog, qeCBCGPGridCtrl* grid, const plat::ui::Font& font);
// A template of `caption` with OK and Cancel.
plat::ui::DialogTemplate Template(int32_t id, const char* caption, int32_t width, int32_t height);

}  // namespace qePickerGrid

}  // namespace qeLibrary
