// The kit grid shown through a virtual wx table: wx asks for the cells it
// draws and the table reads them from the kit's model, so a fill, a sort or
// a click costs the rows on the screen, not every cell of the grid.
//
// The table keeps the kit's shown row list as of the last sync, so wx never
// sees a row count that changed under it; a sync takes the new list and
// tells wx how many rows came or went.
#pragma once

#include <wx/grid.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/grid.h"
#include "platform/window.h"

namespace qeLibrary::gui {

class KitGridTable : public wxGridTableBase {
 public:
  explicit KitGridTable(plat::WindowHandle grid) : grid_(grid) {}
  ~KitGridTable() override;

  int GetNumberRows() override { return static_cast<int>(rows_.size()); }
  int GetNumberCols() override { return cols_; }
  wxString GetValue(int row, int col) override;
  // An edit the person made in wx's editor: handed to the kit, which
  // checks it against the cell's type.
  void SetValue(int row, int col, const wxString& value) override;
  bool IsEmptyCell(int row, int col) override;
  wxString GetColLabelValue(int col) override;
  bool CanHaveAttributes() override { return true; }
  wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

  // Brings the table's rows and columns to the model and tells the grid
  // of the difference. False when the kit grid is gone.
  bool Refresh(wxGrid& grid);
  // The kit row id of a shown row (0 when out of range).
  int32_t RowId(int row) const;

 private:
  plat::ui::Grid* Kit() const;
  // One editor per kind of cell, handed out with a reference each time: wx
  // asks for a cell's attributes again when it hides the editor it showed,
  // and hid an editor of a fresh attribute that never made its control
  // (a crash at the end of every edit of a multi-line or options cell).
  wxGridCellEditor* SharedEditor(const std::string& key, wxGridCellEditor* (*make)(const plat::ui::GridCell&),
                                 const plat::ui::GridCell& cell);
  std::map<std::string, wxGridCellEditor*> editors_;
  plat::WindowHandle grid_;
  std::vector<int32_t> rows_;
  int cols_ = 0;
};

}  // namespace qeLibrary::gui
