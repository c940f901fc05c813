// A tree with multiple selection by Ctrl and Shift on a single-selection
// tree: the caret moves as usual, and the rules below keep the other items'
// selected states; an owner hears of every step through callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/tree.h"

namespace qeLibrary {

class qeBCGPTreeCtrl : public plat::ui::TreeView {
 public:
  using Item = plat::ui::TreeItem;
  using Cause = plat::ui::SelectCause;

  qeBCGPTreeCtrl(plat::ui::Widget* parent, int32_t id);

  bool m_bOldItemWasSelected = false;
  bool m_bMultiSelect = true;
  void* m_pOwner = nullptr;  // no callback runs while it is null
  std::vector<Item> m_lstSelected;  // the selection as the rules record it, in the order of adding
  // Callbacks, each given the owner first. Mouse buttons run with phase 0
  // before and phase 1 after the default handling.
  std::function<void(void*, Item before, Item after, Cause)> m_pfnOnSelChanged;
  std::function<void(void*, Item before, Item after, bool cancelled)> m_pfnOnSelChanging;
  std::function<void(void*, Item hit, Item caret)> m_pfnOnClick;
  std::function<void(void*, uint32_t modifiers, int32_t x, int32_t y, int32_t phase)> m_pfnOnRButtonDown;
  std::function<void(void*, uint32_t modifiers, int32_t x, int32_t y, int32_t phase)> m_pfnOnLButtonDown;
  std::function<void(void*, uint32_t modifiers, int32_t x, int32_t y)> m_pfnOnLButtonDblClk;
  std::function<void(void*, Item item, bool expanded)> m_pfnOnItemExpanded;

  // Queries over the visible items' selected states.
  int32_t GetSelectedCount() const;
  Item GetFirstSelectedItem() const;
  Item GetNextSelectedItem(Item item) const;
  // Clears the selected state of `start` (the first top-level item when 0),
  // its following siblings and all their descendants, except `keep`.
  void ClearSelectionExcept(Item keep, Item start);
  // Selects the visible items between a and b, both included (from the top
  // when a is 0; to the end when a and b are the same item).
  void SelectRange(Item a, Item b);
  // Appends every selected visible item the list does not hold yet.
  void CollectSelectedItems(std::vector<Item>& list) const;
  void DeselectSubtree(Item first);

  bool OnInput(const plat::ui::InputEvent& event) override;

 private:
  bool OnSelChanging(Item before, Item after, Cause cause);
  void OnSelChanged(Item before, Item after, Cause cause);
  // True when the click is handled whole (the caret does not move).
  bool OnClick(const plat::ui::TreeHit& hit);
  void OnItemExpanded(Item item, bool expanded);
  std::vector<Item> Siblings(Item start) const;
  void Append(Item item);
  bool m_ctrl = false;
  bool m_shift = false;
};

}  // namespace qeLibrary
