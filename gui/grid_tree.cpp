// Trees and grids brought up to the model.
#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

void WxPresenter::ApplyTree(ui::TreeView& tree, wxTreeCtrl& tc, Node& n) {
  // The structure: every item's parent, text and expansion.
  std::string sig;
  std::vector<ui::TreeItem> order;
  std::vector<ui::TreeItem> stack = tree.ChildrenOf(0);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    ui::TreeItem item = stack.back();
    stack.pop_back();
    order.push_back(item);
    sig += I(item) + "<" + I(tree.ParentOf(item)) + ":" + tree.ItemText(item) + ";";
    auto kids = tree.ChildrenOf(item);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  if (sig != n.signature) {
    n.signature = sig;
    n.treeItems.clear();
    tc.DeleteChildren(tc.GetRootItem());
    for (ui::TreeItem item : order) {
      ui::TreeItem parent = tree.ParentOf(item);
      wxTreeItemId under = parent ? n.treeItems[parent] : tc.GetRootItem();
      n.treeItems[item] = tc.AppendItem(under, W(tree.ItemText(item)));
    }
  }
  for (auto& [item, id] : n.treeItems) {
    bool open = tree.Expanded(item);
    if (tc.ItemHasChildren(id) && tc.IsExpanded(id) != open) {
      if (open)
        tc.Expand(id);
      else
        tc.Collapse(id);
    }
    if (tc.IsSelected(id) != tree.Selected(item)) tc.SelectItem(id, tree.Selected(item));
  }
}

void WxPresenter::ApplyGrid(ui::Grid& grid, wxWindow& box, Node& n) {
  wxGrid* g = n.grid;
  if (!g) return;
  const auto rows = grid.DisplayRows();
  const int cols = grid.ColumnCount();
  // The filter bar: one field per column above the grid.
  if (n.filters) {
    bool on = grid.FilterBar();
    if (on && static_cast<int>(n.filters->GetChildren().size()) != cols) {
      n.filters->DestroyChildren();
      for (int c = 0; c < cols; ++c) {
        std::string v = grid.Prop("column." + I(c));
        int width = std::atoi(v.c_str() + v.rfind(',') + 1);
        auto* field = new wxTextCtrl(n.filters, wxID_ANY, W(grid.Prop("filter." + I(c))), wxDefaultPosition,
                                     wxSize(std::max(20, width), -1));
        WindowHandle h = grid.Handle();
        field->Bind(wxEVT_TEXT, [this, h, c, field, life = std::weak_ptr<bool>(life_)](wxCommandEvent&) {
          if (life.expired()) return;
          HandlerScope scope(impl_->handlers);
          impl_->inputSeen = true;
          if (auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h))) k->SetFilter(c, U(field->GetValue()));
          impl_->dirty.insert(h);
        });
        n.filters->GetSizer()->Add(field, 0);
      }
    }
    if (n.filters->IsShown() != on) {
      n.filters->Show(on);
      box.Layout();
    }
  }
  if (g->GetNumberCols() != cols) {
    if (g->GetNumberCols() > cols)
      g->DeleteCols(cols, g->GetNumberCols() - cols);
    else
      g->AppendCols(cols - g->GetNumberCols());
  }
  for (int c = 0; c < cols; ++c) {
    std::string v = grid.Prop("column." + I(c));
    g->SetColLabelValue(c, W(grid.ColumnTitle(c)));
    g->SetColSize(c, std::atoi(v.c_str() + v.rfind(',') + 1));
  }
  const int want = static_cast<int>(rows.size());
  if (g->GetNumberRows() > want)
    g->DeleteRows(want, g->GetNumberRows() - want);
  else if (g->GetNumberRows() < want)
    g->AppendRows(want - g->GetNumberRows());
  g->SetDefaultRowSize(grid.RowHeight(), true);
  g->SetColLabelSize(grid.HeaderHeight());
  for (int r = 0; r < want; ++r) {
    const int32_t row = rows[static_cast<size_t>(r)];
    int depth = 0;
    for (int32_t p = grid.ParentOf(row); p; p = grid.ParentOf(p)) ++depth;
    for (int c = 0; c < cols; ++c) {
      g->SetCellSize(r, c, 1, 1);
      const ui::GridCell* cell = grid.Cell(row, c);
      std::string text = cell ? cell->Display() : std::string();
      wxColour back = *wxWHITE;
      if (grid.IsGroup(row)) {
        // A group row: a marker that shows whether its rows are open.
        if (c == 0) text = std::string(grid.Expanded(row) ? "\u25BE " : "\u25B8 ") + text;
        back = wxColour(0xE8, 0xE8, 0xE8);
        g->SetReadOnly(r, c, true);
      } else if (cell) {
        if (c == 0 && depth > 0) text = std::string(static_cast<size_t>(depth) * 4, ' ') + text;
        g->SetReadOnly(r, c, cell->readOnly);
        switch (cell->type) {
          case ui::CellType::Check:
            g->SetCellRenderer(r, c, new wxGridCellBoolRenderer);
            g->SetCellEditor(r, c, new wxGridCellBoolEditor);
            text = cell->check ? "1" : "";
            break;
          case ui::CellType::Colour:
            back = wxColour((cell->colour >> 16) & 0xFF, (cell->colour >> 8) & 0xFF, cell->colour & 0xFF);
            break;
          case ui::CellType::Options: {
            wxArrayString choices;
            for (const std::string& o : cell->options) choices.Add(W(o));
            g->SetCellEditor(r, c, new wxGridCellChoiceEditor(choices, cell->freeText));
            break;
          }
          default:
            break;
        }
      }
      if (U(g->GetCellValue(r, c)) != text) g->SetCellValue(r, c, W(text));
      g->SetCellBackgroundColour(r, c, back);
    }
  }
  for (const ui::GridRange& mr : grid.Merged())
    if (mr.top < want && mr.bottom < want && mr.right < cols)
      g->SetCellSize(mr.top, mr.left, mr.bottom - mr.top + 1, mr.right - mr.left + 1);
  int index = grid.DisplayIndex(grid.CurrentRow());
  if (index >= 0 && grid.CurrentColumn() >= 0 &&
      (g->GetGridCursorRow() != index || g->GetGridCursorCol() != grid.CurrentColumn()))
    g->SetGridCursor(index, grid.CurrentColumn());
  g->ForceRefresh();
}

}  // namespace qeLibrary::gui
