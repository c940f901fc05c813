// Tree control: items named by stable ids, single or multiple selection
// with a caret, hit testing by rows, label editing, and selection events
// that carry their cause.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

using TreeItem = int32_t;  // 0: none (as a parent: the root)

enum class SelectCause { Program, Mouse, Keyboard };

struct TreeHit {
  TreeItem item = 0;
  bool onLabel = false;   // on the text (or icon), not in the indent left of it
};

class TreeView : public Widget {
 public:
  TreeView(Widget* parent, int32_t id, bool multiSelect = false);

  // Adds an item as the last child of `parent` (0: top level); 0 when the
  // parent does not exist.
  TreeItem Insert(TreeItem parent, const std::string& text, int32_t image = -1);
  // Deletes an item with its descendants.
  bool Delete(TreeItem item);
  void DeleteAll();
  bool Exists(TreeItem item) const { return items_.count(item) != 0; }
  std::string ItemText(TreeItem item) const;
  bool SetItemText(TreeItem item, const std::string& text);
  TreeItem ParentOf(TreeItem item) const;
  std::vector<TreeItem> ChildrenOf(TreeItem item) const;
  bool Expand(TreeItem item, bool expanded);
  bool Expanded(TreeItem item) const;
  // Items shown now (parents expanded), top to bottom.
  std::vector<TreeItem> VisibleItems() const;

  // Selection. Select makes `item` the only selected item and the caret;
  // Toggle (multi-select only) flips one item and moves the caret; Extend
  // selects the visible items from the anchor to `item`.
  bool Select(TreeItem item, SelectCause cause = SelectCause::Program);
  bool Toggle(TreeItem item, SelectCause cause = SelectCause::Program);
  bool Extend(TreeItem item, SelectCause cause = SelectCause::Program);
  void ClearSelection(SelectCause cause = SelectCause::Program);
  std::vector<TreeItem> Selection() const;
  bool Selected(TreeItem item) const { return selected_.count(item) != 0; }
  TreeItem Caret() const { return caret_; }
  bool MultiSelect() const { return multi_; }

  // Rows are one font height + 4 pixels; each level indents by 19 pixels.
  int32_t RowHeight() const { return GetFont().height + 4; }
  static constexpr int32_t kIndent = 19;
  TreeHit HitTest(int32_t x, int32_t y) const;

  // Label editing: the begin handler may refuse; the end handler decides
  // whether the new text is taken (a cancelled edit ends with no text).
  bool BeginLabelEdit(TreeItem item);
  bool EndLabelEdit(const std::string* text);
  TreeItem Editing() const { return editing_; }

  // Sets or clears one item's selected state; the caret stays.
  void SetItemSelected(TreeItem item, bool on);
  // Bold text marks an item that stands for what a view shows now.
  void SetItemBold(TreeItem item, bool on);
  bool ItemBold(TreeItem item) const;
  int32_t ItemImage(TreeItem item) const;
  bool SetItemImage(TreeItem item, int32_t image);
  // A colour square shown in place of the item's image (0xRRGGBB; -1: the
  // image): an item that stands for something drawn in a colour of its
  // own, such as a board layer. The image number stays what it was.
  bool SetItemSwatch(TreeItem item, int32_t rgb);
  int32_t ItemSwatch(TreeItem item) const;
  // The pictures item images name: a strip the screen knows by name (its
  // own drawings; empty: none) and the size of one picture.
  void SetImageStrip(const std::string& name, int32_t size);

  // Files dropped on the tree (only while AcceptFiles is on): the full
  // paths in the order the desktop gives them.
  void AcceptFiles(bool on);
  bool AcceptsFiles() const { return acceptFiles_; }
  void DropFiles(const std::vector<std::string>& paths);
  std::function<void(const std::vector<std::string>& paths)> onDropFiles;
  // Selection changed: the previous caret, the new caret, the cause.
  std::function<void(TreeItem before, TreeItem after, SelectCause cause)> onSelChanged;
  // Before the caret moves: answering true cancels the change.
  std::function<bool(TreeItem before, TreeItem after, SelectCause cause)> onSelChanging;
  // After an item was expanded or collapsed.
  std::function<void(TreeItem item, bool expanded)> onItemExpanded;
  std::function<bool(TreeItem item)> onBeginEdit;
  std::function<bool(TreeItem item, const std::string& text)> onEndEdit;

  // Mouse: a click selects (Control toggles, Shift extends); keys Up and
  // Down move the caret, F2 begins a label edit.
  bool OnInput(const InputEvent& event) override;

 private:
  struct Node {
    TreeItem parent;
    std::string text;
    int32_t image;
    bool expanded = false;
    std::vector<TreeItem> children;
    bool bold = false;
    int32_t swatch = -1;
  };
  int32_t Depth(TreeItem item) const;
  void Changed(TreeItem before, SelectCause cause);
  void PublishItem(TreeItem item);
  void PublishSelection();
  std::map<TreeItem, Node> items_;
  std::vector<TreeItem> roots_;
  std::set<TreeItem> selected_;
  TreeItem caret_ = 0, anchor_ = 0, editing_ = 0;
  TreeItem next_ = 1;
  bool multi_;
  bool acceptFiles_ = false;
};

}  // namespace qeLibrary::plat::ui
