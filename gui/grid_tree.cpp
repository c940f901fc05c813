// Trees brought up to the model (grids: grid_table.cpp).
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
    if (tc.IsBold(id) != tree.ItemBold(item)) tc.SetItemBold(id, tree.ItemBold(item));
  }
  // Files dropped on a tree that takes them reach its model.
  if ((tc.GetDropTarget() != nullptr) != tree.AcceptsFiles()) tc.DragAcceptFiles(tree.AcceptsFiles());
}

}  // namespace qeLibrary::gui
