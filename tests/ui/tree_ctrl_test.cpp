// The tree with Ctrl and Shift selection, worked with the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/dialog_fixture.h"
#include "ui/qeBCGPTreeCtrl.h"

namespace {

using namespace qeLibrary;
using Item = plat::ui::TreeItem;

// Drives the tree control with made-up left-button presses and checks the selection, the caret and
// the callbacks that follow. SetUp builds a small tree for each test and hooks callbacks that
// append short texts to a shared log. Click turns an item into a point on its row and hands the
// press to the control, and SelectedItems reads the outcome back through the control's own
// iteration. The tests compare log and selection with literal lists, so the order of entries
// counts as well as their presence.
class TreeCtrlTest : public KitDialogTest {
 protected:
  void SetUp() override {
    KitDialogTest::SetUp();
    tree = dialog->Add<qeBCGPTreeCtrl>(dialog.get(), 5);
    tree->SetRect({0, 0, 300, 400});
    // A (A1, A2, A3), B, C; A expanded.
    a = tree->Insert(0, "A");
    a1 = tree->Insert(a, "A1");
    a2 = tree->Insert(a, "A2");
    a3 = tree->Insert(a, "A3");
    b = tree->Insert(0, "B");
    c = tree->Insert(0, "C");
    tree->Expand(a, true);
    // The callbacks run only while an owner is set; the callback test takes it away again to show
    // that.
    tree->m_pOwner = this;
    // The phase goes into the logged text, so a test can tell the call before the selection work
    // (0) from the one after it (1).
    tree->m_pfnOnLButtonDown = [this](void* owner, uint32_t, int32_t, int32_t, int32_t phase) {
      EXPECT_EQ(owner, this);
      calls.push_back("down " + std::to_string(phase));
    };
    tree->m_pfnOnSelChanging = [this](void*, Item, Item, bool cancelled) {
      calls.push_back(cancelled ? "changing cancelled" : "changing");
    };
    tree->m_pfnOnSelChanged = [this](void*, Item, Item, plat::ui::SelectCause) { calls.push_back("changed"); };
    tree->m_pfnOnClick = [this](void*, Item, Item) { calls.push_back("click"); };
  }
  // The item must be visible. For one under a collapsed parent the search ends at rows.end(),
  // which gives the row number just past the last row, and the press lands below the tree's items.
  void Click(Item item, uint32_t modifiers = 0) {
    const std::vector<Item> rows = tree->VisibleItems();
    const int32_t row = static_cast<int32_t>(std::find(rows.begin(), rows.end(), item) - rows.begin());
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = 60;  // on the label at every depth used here
    // Two pixels into the row, counted from an unscrolled top: A1 is row 1, so y is RowHeight() +
    // 2.
    e.y = row * tree->RowHeight() + 2;
    e.modifiers = modifiers;
    tree->OnInput(e);
  }
  std::vector<Item> SelectedItems() const {
    std::vector<Item> out;
    // Item 0 means "none" and ends the loop. The items come in the order the control yields them,
    // which the tests expect to be top to bottom even when a range was made upwards.
    for (Item i = tree->GetFirstSelectedItem(); i; i = tree->GetNextSelectedItem(i)) out.push_back(i);
    return out;
  }

  qeBCGPTreeCtrl* tree = nullptr;
  Item a = 0, a1 = 0, a2 = 0, a3 = 0, b = 0, c = 0;
  std::vector<std::string> calls;
};

TEST_F(TreeCtrlTest, MouseSelectionRules) {
  const uint32_t ctrl = plat::ui::kModControl, shift = plat::ui::kModShift;
  // One click and the complete state expected after it, not just what changed.
  struct Step {
    std::string name;
    char item;  // a, 1, 2, 3, b, c
    uint32_t modifiers;
    std::vector<char> selected;
    char caret;
  };
  // Steps build on each other within a script. In the second one A1 is selected alone, then Shift
  // on B takes A1, A2, A3 and B: the range follows the visible rows and crosses from the children
  // to the top level.
  const std::vector<std::vector<Step>> scripts = {
      {{"plain click", '1', 0, {'1'}, '1'},
       {"Ctrl+click adds an unselected item and keeps the others", 'b', ctrl, {'1', 'b'}, 'b'},
       {"Ctrl+click on a selected item takes it out, the caret stays", '1', ctrl, {'b'}, 'b'}},
      {{"plain click", '1', 0, {'1'}, '1'},
       {"Shift+click selects the range, both ends included", 'b', shift, {'1', '2', '3', 'b'}, 'b'},
       {"a plain click on the caret with several selected keeps it alone", 'b', 0, {'b'}, 'b'}},
      {{"plain click", 'c', 0, {'c'}, 'c'},
       {"Shift+click upwards", '2', shift, {'2', '3', 'b', 'c'}, '2'},
       {"a plain click elsewhere leaves one item", 'a', 0, {'a'}, 'a'}},
  };
  // Any letter without a case of its own yields C, so a new item needs a new case here.
  auto id = [this](char k) {
    switch (k) {
      case 'a': return a;
      case '1': return a1;
      case '2': return a2;
      case '3': return a3;
      case 'b': return b;
      default: return c;
    }
  };
  for (const auto& script : scripts) {
    // Drops what the previous script left selected. The plain click that opens each script then
    // sets the caret and the start of a Shift range anew.
    tree->ClearSelectionExcept(0, 0);
    for (const Step& s : script) {
      SCOPED_TRACE(s.name);
      Click(id(s.item), s.modifiers);
      std::vector<Item> expected;
      for (char k : s.selected) expected.push_back(id(k));
      EXPECT_EQ(SelectedItems(), expected);
      EXPECT_EQ(tree->GetSelectedCount(), static_cast<int32_t>(expected.size()));
      EXPECT_EQ(tree->Caret(), id(s.caret));
    }
  }
}

TEST_F(TreeCtrlTest, CallbacksRunInTheirPhasesAndACancelledChangeSaysSo) {
  Click(a1);
  EXPECT_EQ(calls, (std::vector<std::string>{"down 0", "click", "changing", "changed", "down 1"}));
  // Adds B to A1, so that the next click hits an item that is already selected; its own callbacks
  // are cleared from the log.
  Click(b, plat::ui::kModControl);
  calls.clear();
  Click(a1, plat::ui::kModControl);
  // Taking A1 out reports the change as cancelled, and no "changed" follows, though the closing
  // phase still runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"down 0", "click", "changing cancelled", "down 1"}));
  tree->m_pOwner = nullptr;
  calls.clear();
  Click(c);
  EXPECT_TRUE(calls.empty()) << "no callback without an owner";
}

TEST_F(TreeCtrlTest, CollapsingClearsTheHiddenSelectionAndRangesRunFromTheTop) {
  Click(a1);
  Click(a3, plat::ui::kModShift);
  Click(c, plat::ui::kModControl);
  ASSERT_EQ(SelectedItems(), (std::vector<Item>{a1, a2, a3, c}));
  // Expanding again proves that collapsing really dropped A1 to A3 and did not merely hide them.
  // C, outside the branch, stays selected.
  tree->Expand(a, false);
  tree->Expand(a, true);
  EXPECT_EQ(SelectedItems(), (std::vector<Item>{c}));

  tree->ClearSelectionExcept(0, 0);
  tree->m_lstSelected.clear();
  // A start of 0 stands for the first row, so the range is A, A1, A2.
  tree->SelectRange(0, a2);
  EXPECT_EQ(SelectedItems(), (std::vector<Item>{a, a1, a2}));
  tree->ClearSelectionExcept(0, 0);
  tree->SelectRange(b, b);
  EXPECT_EQ(SelectedItems(), (std::vector<Item>{b, c})) << "the same item twice runs to the end";
  // The list starts with C, which is selected too. It appears once in the result, so collecting
  // keeps what is there and appends only the missing B.
  std::vector<Item> list{c};
  tree->CollectSelectedItems(list);
  EXPECT_EQ(list, (std::vector<Item>{c, b}));
  EXPECT_EQ(tree->GetNextSelectedItem(0), 0);
}

}  // namespace
