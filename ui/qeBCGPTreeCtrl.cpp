/*
 * Adds Ctrl and Shift multiple selection to a tree view that moves a single caret. OnInput notes
 * the modifier keys, then a left click goes to OnClick and, unless that handled it whole, to
 * Select; Up and Down go straight to Select. The selection hooks do the rest: OnSelChanging
 * records whether the old item was selected and may cancel the move, and OnSelChanged puts
 * selections back or extends them. The selected state of the items is kept beside m_lstSelected, a
 * separate list that the clearing helpers do not touch. Each hook ends by telling the owner, if
 * both owner and callback are set.
 */
#include "ui/qeBCGPTreeCtrl.h"

#include <algorithm>

namespace qeLibrary {

// The hooks of the base tree are taken here, so the selection rules run for mouse, keyboard and
// program moves alike. Outside code listens through the m_pfn callbacks; replacing these hooks
// would switch the rules off.
qeBCGPTreeCtrl::qeBCGPTreeCtrl(plat::ui::Widget* parent, int32_t id) : TreeView(parent, id, false) {
  onSelChanging = [this](Item before, Item after, Cause cause) { return OnSelChanging(before, after, cause); };
  onSelChanged = [this](Item before, Item after, Cause cause) { OnSelChanged(before, after, cause); };
  onItemExpanded = [this](Item item, bool expanded) { OnItemExpanded(item, expanded); };
}

// Counts visible rows only. This is enough because OnItemExpanded deselects whatever a collapse
// hides.
int32_t qeBCGPTreeCtrl::GetSelectedCount() const {
  int32_t n = 0;
  for (Item i : VisibleItems()) n += Selected(i) ? 1 : 0;
  return n;
}

qeBCGPTreeCtrl::Item qeBCGPTreeCtrl::GetFirstSelectedItem() const {
  for (Item i : VisibleItems())
    if (Selected(i)) return i;
  return 0;
}

// The item itself need not be selected, but it must be a visible row; otherwise the walk ends with
// 0.
qeBCGPTreeCtrl::Item qeBCGPTreeCtrl::GetNextSelectedItem(Item item) const {
  if (!item) return 0;
  const std::vector<Item> rows = VisibleItems();
  auto at = std::find(rows.begin(), rows.end(), item);
  if (at == rows.end()) return 0;
  for (++at; at != rows.end(); ++at)
    if (Selected(*at)) return *at;
  return 0;
}

// Answers start and the siblings after it, not those before it; 0 stands for all root items.
std::vector<qeBCGPTreeCtrl::Item> qeBCGPTreeCtrl::Siblings(Item start) const {
  const std::vector<Item> all = ChildrenOf(start ? ParentOf(start) : 0);
  auto at = start ? std::find(all.begin(), all.end(), start) : all.begin();
  return std::vector<Item>(at, all.end());
}

// With start 0 this covers the whole tree, collapsed branches included, since it descends by
// children and not by visible rows. The recursion passes on a first child only when there is one,
// because 0 would begin again at the roots.
void qeBCGPTreeCtrl::ClearSelectionExcept(Item keep, Item start) {
  for (Item i : Siblings(start)) {
    if (i != keep) SetItemSelected(i, false);
    const std::vector<Item> children = ChildrenOf(i);
    if (!children.empty()) ClearSelectionExcept(keep, children.front());
  }
}

void qeBCGPTreeCtrl::DeselectSubtree(Item first) {
  // Without this test 0 would mean the root items, and the whole tree would be deselected.
  if (!first) return;
  for (Item i : Siblings(first)) {
    SetItemSelected(i, false);
    const std::vector<Item> children = ChildrenOf(i);
    if (!children.empty()) DeselectSubtree(children.front());
  }
}

void qeBCGPTreeCtrl::Append(Item item) {
  if (item && std::find(m_lstSelected.begin(), m_lstSelected.end(), item) == m_lstSelected.end())
    m_lstSelected.push_back(item);
}

void qeBCGPTreeCtrl::SelectRange(Item a, Item b) {
  const std::vector<Item> rows = VisibleItems();
  if (rows.empty()) return;
  if (!a) a = rows.front();
  bool on = false;
  for (Item i : rows) {
    // Flipping at either end makes the order of a and b irrelevant. For rows A B C D with a = C
    // and b = B, B turns the run on and C turns it off, yet C is still selected by the end test
    // below.
    if (i == a || i == b) on = !on;
    if (i == a && a == b) on = true;  // one flip: on to the end
    if (on || i == a || i == b) {
      SetItemSelected(i, true);
      Append(i);
    }
  }
}

// Only adds to the list, without duplicates; a caller that wants an exact copy of the selection
// must clear the list first.
void qeBCGPTreeCtrl::CollectSelectedItems(std::vector<Item>& list) const {
  for (Item i : VisibleItems())
    if (Selected(i) && std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
}

bool qeBCGPTreeCtrl::OnSelChanging(Item before, Item after, Cause cause) {
  bool cancel = false;
  if (!m_bMultiSelect) {
    ClearSelectionExcept(after, 0);
  } else {
    // Noted before the caret moves, for OnSelChanged to decide whether the old item is selected
    // again.
    m_bOldItemWasSelected = before && Selected(before);
    if (m_ctrl && cause == Cause::Mouse) {
      if (Selected(after)) {
        // A Ctrl+click on a selected item takes it out; the caret stays.
        std::erase(m_lstSelected, after);
        SetItemSelected(after, false);
        cancel = true;
      } else if (before && !Selected(before)) {
        m_bOldItemWasSelected = false;
      }
    } else if (m_shift && cause == Cause::Keyboard && Selected(after)) {
      m_bOldItemWasSelected = false;
    }
  }
  if (m_pOwner && m_pfnOnSelChanging) m_pfnOnSelChanging(m_pOwner, before, after, cancel);
  return cancel;
}

void qeBCGPTreeCtrl::OnSelChanged(Item before, Item after, Cause cause) {
  if (m_bMultiSelect) {
    if (m_ctrl && cause == Cause::Mouse) {
      if (before && m_bOldItemWasSelected) SetItemSelected(before, true);
      CollectSelectedItems(m_lstSelected);
    } else if (m_shift) {
      if (cause == Cause::Keyboard) {
        if (before && m_bOldItemWasSelected) SetItemSelected(before, true);
        Append(after);
      } else if (cause == Cause::Mouse) {
        SelectRange(before, after);
      }
    } else if (cause == Cause::Program) {
      // A move made by the program keeps the old item's selection, so successive Select calls can
      // build up several selected items.
      if (before && m_bOldItemWasSelected) SetItemSelected(before, true);
    } else if (cause == Cause::Keyboard) {
      m_lstSelected = {after};
    } else {
      ClearSelectionExcept(after, 0);
    }
  }
  if (m_pOwner && m_pfnOnSelChanged) m_pfnOnSelChanged(m_pOwner, before, after, cause);
}

// Runs before the caret moves and answers true when no move should follow. It treats a click on
// the caret item itself: with Ctrl its selection is toggled and the list rebuilt, with the caret
// item as fallback so the list is not left empty; without modifiers a multiple selection is
// reduced to that item.
bool qeBCGPTreeCtrl::OnClick(const plat::ui::TreeHit& hit) {
  const Item h = hit.item, k = Caret();
  bool handled = false;
  if (m_bMultiSelect && m_ctrl) {
    if (h && h == k && hit.onLabel) {
      SetItemSelected(k, !Selected(k));
      m_lstSelected.clear();
      CollectSelectedItems(m_lstSelected);
      if (m_lstSelected.empty()) m_lstSelected.push_back(k);
    }
  } else if (m_bMultiSelect && !m_shift) {
    if (h && h == k && hit.onLabel && GetSelectedCount() > 1) {
      ClearSelectionExcept(k, 0);
      handled = true;
    }
    m_lstSelected = {h};
  }
  if (m_pOwner && m_pfnOnClick) m_pfnOnClick(m_pOwner, h, k);
  return handled;
}

void qeBCGPTreeCtrl::OnItemExpanded(Item item, bool expanded) {
  if (!expanded) {
    // Hidden items keep no selection.
    const std::vector<Item> children = ChildrenOf(item);
    if (!children.empty()) DeselectSubtree(children.front());
  }
  if (m_pOwner && m_pfnOnItemExpanded) m_pfnOnItemExpanded(m_pOwner, item, expanded);
}

bool qeBCGPTreeCtrl::OnInput(const plat::ui::InputEvent& e) {
  using K = plat::ui::InputEvent::Kind;
  using B = plat::ui::InputEvent::Button;
  // Noted at every event before anything is dispatched, because the selection hooks receive only a
  // cause and no modifiers.
  m_ctrl = (e.modifiers & plat::ui::kModControl) != 0;
  m_shift = (e.modifiers & plat::ui::kModShift) != 0;
  if (e.kind == K::ButtonDown && (e.button == B::Left || e.button == B::Right)) {
    auto& callback = e.button == B::Left ? m_pfnOnLButtonDown : m_pfnOnRButtonDown;
    // The owner is told twice for each press: with 0 before the tree acts and with 1 afterwards.
    if (m_pOwner && callback) callback(m_pOwner, e.modifiers, e.x, e.y, 0);
    bool handled = false;
    if (e.button == B::Left) {
      const plat::ui::TreeHit hit = HitTest(e.x, e.y);
      // The click is told before the caret moves (K is the caret of
      // before); unless it handled the click whole, the caret then moves as
      // a plain selection, of which the rules above make Ctrl and Shift.
      const bool whole = OnClick(hit);
      if (hit.item && !whole) Select(hit.item, Cause::Mouse);
      handled = hit.item != 0;
    } else {
      handled = TreeView::OnInput(e);
    }
    if (m_pOwner && callback) callback(m_pOwner, e.modifiers, e.x, e.y, 1);
    return handled;
  }
  if (e.kind == K::DoubleClick && e.button == B::Left) {
    bool handled = TreeView::OnInput(e);
    if (m_pOwner && m_pfnOnLButtonDblClk) m_pfnOnLButtonDblClk(m_pOwner, e.modifiers, e.x, e.y);
    return handled;
  }
  if (e.kind == K::KeyDown && (e.key == plat::ui::kKeyUp || e.key == plat::ui::kKeyDown)) {
    // Keys move the caret only; Shift is read by the rules.
    const std::vector<Item> rows = VisibleItems();
    if (rows.empty()) return false;
    auto at = std::find(rows.begin(), rows.end(), Caret());
    // A caret that is not on a visible row restarts at the first one. At either end the target is
    // the caret's own row, so the selection does not wrap round.
    Item to = at == rows.end()                  ? rows.front()
              : e.key == plat::ui::kKeyUp       ? (at == rows.begin() ? *at : *(at - 1))
                                                : (at + 1 == rows.end() ? *at : *(at + 1));
    Select(to, Cause::Keyboard);
    return true;
  }
  return TreeView::OnInput(e);
}

}  // namespace qeLibrary
