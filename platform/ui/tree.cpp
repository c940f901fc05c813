/*
 * Keeps a tree of items in a map from id to node, with child lists for order, and mirrors items
 * and selection into widget properties. Input is turned into a row by walking the expanded items,
 * then into Select, Toggle or Extend, which update the selection, caret and anchor and finish in
 * Changed. Calls that alter an item's look republish that item. An id of 0 means no item
 * throughout, and ids rise without being reused, so a stale id is simply not found.
 */
#include "platform/ui/tree.h"

#include <algorithm>

namespace qeLibrary::plat::ui {

TreeView::TreeView(Widget* parent, int32_t id, bool multiSelect)
    : Widget("SysTreeView32", parent, id), multi_(multiSelect) {
  PublishSelection();
}

void TreeView::PublishItem(TreeItem item) {
  const Node& n = items_.at(item);
  // The text goes last so that commas inside it cannot disturb the three fields before it:
  // "2,1,-1,a,b" is parent 2, expanded, no image, text "a,b".
  SetProp("item." + IntText(item), IntText(n.parent) + "," + (n.expanded ? "1" : "0") + "," +
                                       IntText(n.image) + "," + n.text);
  if (n.bold)
    SetProp("bold." + IntText(item), "1");
  else
    EraseProp("bold." + IntText(item));
  if (n.swatch >= 0)
    SetProp("swatch." + IntText(item), IntText(n.swatch));
  else
    EraseProp("swatch." + IntText(item));
}

void TreeView::PublishSelection() {
  std::string v;
  for (TreeItem i : selected_) v += (v.empty() ? "" : ",") + IntText(i);
  SetProp("selection", v);
  SetProp("caret", IntText(caret_));
}

TreeItem TreeView::Insert(TreeItem parent, const std::string& text, int32_t image) {
  if (parent != 0 && !Exists(parent)) return 0;
  TreeItem id = next_++;
  items_[id] = Node{parent, text, image, false, {}};
  (parent ? items_[parent].children : roots_).push_back(id);
  PublishItem(id);
  return id;
}

bool TreeView::Delete(TreeItem item) {
  auto it = items_.find(item);
  if (it == items_.end()) return false;
  // gone grows while it is scanned, so it ends up holding the item and all its descendants,
  // parents before children.
  std::vector<TreeItem> gone{item};
  for (size_t i = 0; i < gone.size(); ++i)
    for (TreeItem c : items_[gone[i]].children) gone.push_back(c);
  TreeItem parent = it->second.parent;
  // The item leaves its parent's list before any node is erased, while that list and the iterator
  // are still valid.
  std::erase(parent ? items_[parent].children : roots_, item);
  TreeItem before = caret_;
  bool selectionChanged = false;
  for (TreeItem g : gone) {
    items_.erase(g);
    EraseProp("item." + IntText(g));
    EraseProp("bold." + IntText(g));
    selectionChanged |= selected_.erase(g) != 0;
    if (caret_ == g) caret_ = 0;
    if (anchor_ == g) anchor_ = 0;
    if (editing_ == g) editing_ = 0;
  }
  // The event comes after the nodes are gone, so the previous caret passed to the handlers may
  // name an item that no longer exists.
  if (selectionChanged || before != caret_) Changed(before, SelectCause::Program);
  return true;
}

void TreeView::DeleteAll() {
  // Works on a copy because Delete removes each id from roots_.
  std::vector<TreeItem> roots = roots_;
  for (TreeItem r : roots) Delete(r);
}

std::string TreeView::ItemText(TreeItem item) const {
  auto it = items_.find(item);
  return it == items_.end() ? std::string() : it->second.text;
}

bool TreeView::SetItemText(TreeItem item, const std::string& text) {
  auto it = items_.find(item);
  if (it == items_.end()) return false;
  it->second.text = text;
  PublishItem(item);
  return true;
}

TreeItem TreeView::ParentOf(TreeItem item) const {
  auto it = items_.find(item);
  return it == items_.end() ? 0 : it->second.parent;
}

std::vector<TreeItem> TreeView::ChildrenOf(TreeItem item) const {
  if (item == 0) return roots_;
  auto it = items_.find(item);
  return it == items_.end() ? std::vector<TreeItem>() : it->second.children;
}

bool TreeView::Expand(TreeItem item, bool expanded) {
  auto it = items_.find(item);
  if (it == items_.end()) return false;
  it->second.expanded = expanded;
  PublishItem(item);
  // The handler is called even when the state was already the one asked for. Collapsing leaves a
  // caret or selection inside the branch as it is.
  if (onItemExpanded) onItemExpanded(item, expanded);
  return true;
}

// Publishes the new selection but raises no selection event, and does nothing when the state is
// already right.
void TreeView::SetItemSelected(TreeItem item, bool on) {
  if (!Exists(item)) return;
  if (on ? selected_.insert(item).second : selected_.erase(item) != 0) PublishSelection();
}

void TreeView::SetItemBold(TreeItem item, bool on) {
  auto it = items_.find(item);
  if (it == items_.end() || it->second.bold == on) return;
  it->second.bold = on;
  PublishItem(item);
}

bool TreeView::ItemBold(TreeItem item) const {
  auto it = items_.find(item);
  return it != items_.end() && it->second.bold;
}

int32_t TreeView::ItemImage(TreeItem item) const {
  auto it = items_.find(item);
  return it == items_.end() ? -1 : it->second.image;
}

void TreeView::SetImageStrip(const std::string& name, int32_t size) {
  SetProp("images", name);
  SetProp("images.size", IntText(size));
}

bool TreeView::SetItemImage(TreeItem item, int32_t image) {
  auto it = items_.find(item);
  if (it == items_.end()) return false;
  if (it->second.image != image) {
    it->second.image = image;
    PublishItem(item);
  }
  return true;
}

bool TreeView::SetItemSwatch(TreeItem item, int32_t rgb) {
  auto it = items_.find(item);
  if (it == items_.end()) return false;
  // Any negative value becomes -1, and others keep their low 24 bits: 0x12FF8000 is stored as
  // 0xFF8000.
  rgb = rgb < 0 ? -1 : rgb & 0xFFFFFF;
  if (it->second.swatch != rgb) {
    it->second.swatch = rgb;
    PublishItem(item);
  }
  return true;
}

int32_t TreeView::ItemSwatch(TreeItem item) const {
  auto it = items_.find(item);
  return it == items_.end() ? -1 : it->second.swatch;
}

void TreeView::AcceptFiles(bool on) {
  acceptFiles_ = on;
  SetProp("acceptfiles", on ? "1" : "0");
}

void TreeView::DropFiles(const std::vector<std::string>& paths) {
  if (!acceptFiles_ || !Alive() || paths.empty() || !onDropFiles) return;
  onDropFiles(paths);
}

bool TreeView::Expanded(TreeItem item) const {
  auto it = items_.find(item);
  return it != items_.end() && it->second.expanded;
}

std::vector<TreeItem> TreeView::VisibleItems() const {
  std::vector<TreeItem> out;
  // Parents come before their children, and a collapsed item hides its whole branch, even items in
  // it that are expanded themselves. A std::function lets the lambda call itself.
  std::function<void(const std::vector<TreeItem>&)> walk = [&](const std::vector<TreeItem>& level) {
    for (TreeItem i : level) {
      out.push_back(i);
      const Node& n = items_.at(i);
      if (n.expanded) walk(n.children);
    }
  };
  walk(roots_);
  return out;
}

// Top-level items have depth 0, since ParentOf answers 0 for them and ends the loop.
int32_t TreeView::Depth(TreeItem item) const {
  int32_t d = 0;
  for (TreeItem p = ParentOf(item); p; p = ParentOf(p)) ++d;
  return d;
}

// The properties are published first so that both the handler and the parent window's notification
// find the new selection in place.
void TreeView::Changed(TreeItem before, SelectCause cause) {
  PublishSelection();
  if (onSelChanged) onSelChanged(before, caret_, cause);
  Notify(kNotifySelChange);
}

bool TreeView::Select(TreeItem item, SelectCause cause) {
  if (!Exists(item)) return false;
  // Already the only selected item and the caret: succeeds without raising an event.
  if (selected_.size() == 1 && Selected(item) && caret_ == item) return true;
  TreeItem before = caret_;
  // The handler is asked only when the caret would move, and before anything is altered, so a
  // refusal leaves no trace.
  if (before != item && onSelChanging && onSelChanging(before, item, cause)) return false;
  if (multi_) {
    selected_ = {item};
  } else {
    // One item changes hands: others the program marked keep their state.
    if (before) selected_.erase(before);
    selected_.insert(item);
  }
  caret_ = anchor_ = item;
  Changed(before, cause);
  return true;
}

bool TreeView::Toggle(TreeItem item, SelectCause cause) {
  if (!multi_) return Select(item, cause);
  if (!Exists(item)) return false;
  TreeItem before = caret_;
  if (!selected_.erase(item)) selected_.insert(item);
  caret_ = anchor_ = item;
  Changed(before, cause);
  return true;
}

// The anchor stays put, so repeated calls measure from the same item. With rows 1, 2, 3, 4 and
// anchor 2, extending to 4 selects 2 to 4, and then extending to 1 selects 1 and 2.
bool TreeView::Extend(TreeItem item, SelectCause cause) {
  if (!multi_ || !anchor_) return Select(item, cause);
  if (!Exists(item)) return false;
  std::vector<TreeItem> rows = VisibleItems();
  auto a = std::find(rows.begin(), rows.end(), anchor_);
  auto b = std::find(rows.begin(), rows.end(), item);
  // The anchor or the item may be hidden in a collapsed branch. There is no range of rows then, so
  // this becomes a plain selection.
  if (a == rows.end() || b == rows.end()) return Select(item, cause);
  if (a > b) std::swap(a, b);
  TreeItem before = caret_;
  // The range constructor leaves out its end, hence b + 1 to include the last row.
  selected_ = std::set<TreeItem>(a, b + 1);
  caret_ = item;
  Changed(before, cause);
  return true;
}

void TreeView::ClearSelection(SelectCause cause) {
  if (selected_.empty() && !caret_) return;
  TreeItem before = caret_;
  selected_.clear();
  caret_ = anchor_ = 0;
  Changed(before, cause);
}

std::vector<TreeItem> TreeView::Selection() const { return {selected_.begin(), selected_.end()}; }

TreeHit TreeView::HitTest(int32_t x, int32_t y) const {
  // Division rounds toward zero, so without this check a y of -5 would land on row 0.
  if (y < 0 || x < 0) return {};
  std::vector<TreeItem> rows = VisibleItems();
  size_t row = static_cast<size_t>(y / RowHeight());
  if (row >= rows.size()) return {};
  TreeItem item = rows[row];
  // The label starts one indent past the item's depth: at depth 1 that is x = 38, and a smaller x
  // hits the row but not its label.
  return {item, x >= (Depth(item) + 1) * kIndent};
}

bool TreeView::BeginLabelEdit(TreeItem item) {
  // One edit runs at a time, so a second begin is refused until EndLabelEdit clears editing_.
  if (!Exists(item) || editing_ || !Enabled()) return false;
  if (onBeginEdit && !onBeginEdit(item)) return false;
  editing_ = item;
  SetProp("editing", IntText(item));
  return true;
}

bool TreeView::EndLabelEdit(const std::string* text) {
  if (!editing_) return false;
  TreeItem item = editing_;
  // Cleared before the handler runs, so the handler sees no edit in progress and may begin another
  // one.
  editing_ = 0;
  EraseProp("editing");
  if (!text) return false;
  if (onEndEdit && !onEndEdit(item, *text)) return false;
  SetItemText(item, *text);
  return true;
}

bool TreeView::OnInput(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (e.kind == K::ButtonDown && e.button == InputEvent::Button::Left) {
    TreeHit hit = HitTest(e.x, e.y);
    // A click outside the rows is left unused and keeps the selection.
    if (!hit.item) return false;
    if (e.modifiers & kModControl)
      Toggle(hit.item, SelectCause::Mouse);
    else if (e.modifiers & kModShift)
      Extend(hit.item, SelectCause::Mouse);
    else
      Select(hit.item, SelectCause::Mouse);
    return true;
  }
  if (e.kind == K::KeyDown && (e.key == kKeyUp || e.key == kKeyDown)) {
    std::vector<TreeItem> rows = VisibleItems();
    if (rows.empty()) return false;
    auto at = std::find(rows.begin(), rows.end(), caret_);
    TreeItem to;
    // With no caret, or one hidden in a collapsed branch, either key goes to the first row. At the
    // first or last row the caret stays where it is.
    if (at == rows.end())
      to = rows.front();
    else if (e.key == kKeyUp)
      to = at == rows.begin() ? *at : *(at - 1);
    else
      to = at + 1 == rows.end() ? *at : *(at + 1);
    if (e.modifiers & kModShift)
      Extend(to, SelectCause::Keyboard);
    else
      Select(to, SelectCause::Keyboard);
    return true;
  }
  if (e.kind == K::KeyDown && e.key == kKeyF2 && caret_) return BeginLabelEdit(caret_);
  return Widget::OnInput(e);
}

}  // namespace qeLibrary::plat::ui
