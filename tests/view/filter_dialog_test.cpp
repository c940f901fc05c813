// The selection filter dialog: rows by design kind, clicks that write the
// view's object filter at once, Cancel and OK, Anything and Nothing, the
// Gerber shape rule and a view that goes away while the dialog is bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tool_dialog_fixture.h"
#include "view/qeFilterDlg.h"

namespace qeTest {
namespace {

// Runs the filter dialog against a board view and a schematic view and checks that its rows and
// the bound view's object filter stay in step. Bind comes first in each test: it makes a view the
// active one and updates the dialog, which then lists the rows for that design and keeps a copy of
// the filter for Cancel. Clicks are delivered to the grid as mouse input at a row found by its
// text. Results are read twice, from the check cell and from the filter itself, which is addressed
// by a type and a kind, with this constant standing for the type as a whole.
constexpr uint32_t kAll = QE_FILTER_ALL_ITEMS;

class FilterDialogTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    dialog = std::make_unique<qeFilterDlg>(&frame);
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override {
    // The hook reaches into the dialog, and the views can outlive it, so it is cut before the
    // dialog is destroyed. Otherwise a view closing later would call through an empty pointer.
    frame.onDestroyed = nullptr;
    dialog.reset();
  }
  // The active view must be set before Update, as the dialog gets its view through the frame.
  // Binding the same view again is meaningful too: it rereads the filter and renews the copy that
  // Cancel restores.
  void Bind(qePCBView* view) {
    frame.active = view;
    dialog->Update(true, {0, 0, 1000, 800});
  }
  // The class row with this name, 0 when not shown.
  int32_t Row(const std::string& name) {
    for (int32_t row : dialog->ClassRows())
      if (dialog->GetGrid()->Cell(row, qeFilterDlg::kColName)->text == name) return row;
    return 0;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32_t row : dialog->ClassRows()) out.push_back(dialog->GetGrid()->Cell(row, qeFilterDlg::kColName)->text);
    return out;
  }
  // Row gives 0 for a name that is not listed, and that is no class row, so ask only for names the
  // bound design shows.
  bool Checked(const std::string& name) { return dialog->GetGrid()->Cell(Row(name), qeFilterDlg::kColCheck)->check; }
  // A left click (press and release) on the row's check box.
  void Click(const std::string& name) {
    plat::ui::Grid* grid = dialog->GetGrid();
    // Row ids are not screen positions. The display index counts the rows as shown and is negative
    // for one that is not displayed, which the check below stops before a point is computed from
    // it.
    const int32_t index = grid->DisplayIndex(Row(name));
    ASSERT_GE(index, 0) << name;
    plat::ui::InputEvent e;
    e.button = plat::ui::InputEvent::Button::Left;
    e.x = 10;
    // Rows start below the header: display index 3 lies at the header height plus three row
    // heights, and 2 more pixels put the point inside the row.
    e.y = grid->HeaderHeight() + index * grid->RowHeight() + 2;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    plat::ui::DeliverInput(grid->Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    plat::ui::DeliverInput(grid->Handle(), e);
  }
  // Ctrl+A in the schematic view: what its filter lets it pick.
  size_t PickAll(qePCBView& view) {
    view.SelectAll();
    // Counted before the selection is cleared; clearing it lets the next probe start from nothing.
    const size_t n = Selected(view).size();
    Manager(view).ClearSelection();
    return n;
  }

  std::unique_ptr<qeFilterDlg> dialog;
};

TEST_F(FilterDialogTest, RowsFollowTheDesignKind) {
  Bind(schematicView.get());
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Symbols", "Pins", "Entire Nets", "Nets", "Segments", "Texts", "Shapes"}));
  EXPECT_NE(dialog->GetDesignGroupRow(), 0);
  // Group rows are not among the class rows, so Names() leaves them out; they show up only as
  // parents.
  EXPECT_EQ(dialog->GetGrid()->ParentOf(Row("Texts")), dialog->GetDraftingGroupRow());
  Bind(board.get());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Components", "Reference Designators", "Pins", "Nets", "Segments",
                                               "Fills", "Vias", "Guides", "Texts", "Dimensions", "Shapes"}));
  // Adds the one flag and keeps the board's others. The rows change with the Bind that follows.
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
  Bind(board.get());
  EXPECT_EQ(Names(), (std::vector<std::string>{"Segments", "Lines", "Circles", "Rectangles", "Oblongs", "Polygons",
                                               "Texts", "Dimensions"}));
  // Checks read the view's filter: the new view's defaults.
  Bind(schematicView.get());
  EXPECT_TRUE(Checked("Symbols"));
  EXPECT_FALSE(Checked("Pins"));
}

TEST_F(FilterDialogTest, ClicksWriteTheFilterAndCancelPutsItBack) {
  // This is the view's own filter, not a copy, so the lookups below see what the dialog writes at
  // the moment it writes it.
  qeObjectFilter& filter = *board->GetObjectFilter();
  {
    SCOPED_TRACE("Cancel restores vias");
    Bind(board.get());
    ASSERT_TRUE(filter.Lookup(0x01020203, kAll));
    Click("Vias");
    EXPECT_FALSE(Checked("Vias"));
    EXPECT_FALSE(filter.Lookup(0x01020203, kAll));  // at once, before OK
    dialog->OnCancel();
    EXPECT_TRUE(filter.Lookup(0x01020203, kAll));
    EXPECT_FALSE(dialog->Window()->Visible());
    EXPECT_EQ(plat::ui::Widget::Focused(), board.get());
  }
  {
    SCOPED_TRACE("OK keeps them off");
    Bind(board.get());
    Click("Vias");
    dialog->OnOK();
    EXPECT_FALSE(filter.Lookup(0x01020203, kAll));
    Bind(board.get());  // the saved copy is now the unchecked state
    // Cancel goes back to the state at the latest Bind, not to the one the dialog was first opened
    // with, so vias stay off.
    dialog->OnCancel();
    EXPECT_FALSE(filter.Lookup(0x01020203, kAll));
  }
  {
    SCOPED_TRACE("three selected rows follow the clicked one");
    Bind(board.get());
    // The rows must start out mixed. Pins goes from on to off and the others take that new state;
    // if each row flipped by itself, Reference Designators would come on instead.
    ASSERT_FALSE(Checked("Reference Designators"));
    ASSERT_TRUE(Checked("Pins"));
    plat::ui::Grid* grid = dialog->GetGrid();
    grid->ClearSelection();
    // Columns 0 to 3, and display positions rather than row ids, with the last row included.
    grid->AddSelectionRange({0, grid->DisplayIndex(Row("Components")), 3, grid->DisplayIndex(Row("Pins"))});
    Click("Pins");
    for (const char* name : {"Components", "Reference Designators", "Pins"}) EXPECT_FALSE(Checked(name)) << name;
    EXPECT_FALSE(filter.Lookup(0x01020201, kAll));
    EXPECT_FALSE(filter.Lookup(0x01020104, 2));
    EXPECT_FALSE(filter.Lookup(0x01020202, kAll));
    // Does not say whether nets are on, only that row and filter agree.
    EXPECT_TRUE(filter.Lookup(0x01010100, kAll) == Checked("Nets"));  // outside the selection
    // Without a selection a click flips its own row only.
    grid->ClearSelection();
    // Components was switched off with the group and comes back alone; Pins stays off.
    Click("Components");
    EXPECT_TRUE(filter.Lookup(0x01020201, kAll));
    EXPECT_FALSE(filter.Lookup(0x01020202, kAll));
  }
}

TEST_F(FilterDialogTest, NothingThenAnythingCoversEveryClassAndTheHiddenLabelKind) {
  Bind(schematicView.get());
  // Something must be pickable at first, or the zero further down would prove nothing.
  ASSERT_GT(PickAll(*schematicView), 0u);
  dialog->SetAll(false);
  dialog->OnOK();
  for (const char* name : {"Symbols", "Pins", "Texts", "Shapes"}) EXPECT_FALSE(Checked(name)) << name;
  EXPECT_EQ(PickAll(*schematicView), 0u);  // nothing can be picked
  qeObjectFilter& filter = *schematicView->GetObjectFilter();
  // Kind 7 has no row in the grid, so SetAll must reach past the visible rows to switch it off.
  EXPECT_FALSE(filter.Lookup(0x01020104, 7));
  Bind(schematicView.get());
  dialog->SetAll(true);
  EXPECT_TRUE(filter.Lookup(0x01020104, 7));  // no row shows it
  for (uint32_t type : {0x01020201u, 0x01030007u, 0x0103000Cu, 0x01030002u}) EXPECT_TRUE(filter.Lookup(type, kAll));
  // Pins is off by default in a schematic view, so a checked Pins row shows that Anything turns on
  // every class and does not just restore the defaults.
  EXPECT_TRUE(Checked("Pins"));
  EXPECT_GT(PickAll(*schematicView), 0u);
}

TEST_F(FilterDialogTest, GerberShapeKindsSwitchTheShapeClassOn) {
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
  qeObjectFilter& filter = *board->GetObjectFilter();
  for (const char* row : {"Circles", "Lines"}) {
    SCOPED_TRACE(row);
    // All entries involved start off, so the click switches the row on and the class can only have
    // come on with it. The second pass needs this again, because the first leaves the class on.
    filter.SetAt(0x01020103, kAll, false);
    filter.SetAt(0x01020103, 1, false);
    filter.SetAt(0x01020421, kAll, false);
    // Bound after the direct writes, so that the grid shows them before the click flips the row.
    Bind(board.get());
    Click(row);
    EXPECT_TRUE(Checked(row));
    EXPECT_TRUE(filter.Lookup(0x01020103, kAll));
  }
  // Switching off leaves the class alone; on another board nothing follows.
  Click("Circles");
  EXPECT_TRUE(filter.Lookup(0x01020103, kAll));
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() & ~QE_BOARD_FLAG_GERBER);
  filter.SetAt(0x01020103, kAll, false);
  Bind(board.get());
  Click("Texts");
  // On this board the Texts row answers for kind 0 of the type, so the two must agree whichever
  // way the click went.
  EXPECT_EQ(filter.Lookup(0x01020103, 0), Checked("Texts"));
  // Reads as "if the class is on, the Shapes row is checked": the Texts click alone must not have
  // switched it on.
  EXPECT_FALSE(filter.Lookup(0x01020103, kAll) && !Checked("Shapes"));
}

TEST_F(FilterDialogTest, ADestroyedViewsFilterIsForgotten) {
  // The same route a closing view takes in use: the frame reports it and the dialog compares it
  // with the one it is bound to.
  frame.onDestroyed = [this](qePCBView& v) { dialog->OnViewDestroyed(v); };
  Bind(schematicView.get());
  ASSERT_EQ(dialog->GetFilter(), schematicView->GetObjectFilter());
  // Closing another view changes nothing.
  frame.views = {board.get()};
  std::unique_ptr<qePCBView> other = std::make_unique<qePCBView>();
  other->SetFrame(&frame);
  other.reset();
  EXPECT_EQ(dialog->GetFilter(), schematicView->GetObjectFilter());
  // Moves the frame off the view about to die. The dialog is not updated here, so the filter
  // pointer becomes null through the destroy report and not through a new binding.
  frame.active = board.get();
  schematicView.reset();
  EXPECT_EQ(dialog->GetFilter(), nullptr);
  // Nothing writes to the freed filter: clicks and Cancel do nothing.
  dialog->ToggleRows();
  dialog->OnCancel();
  dialog->SetAll(false);
  EXPECT_EQ(dialog->GetFilter(), nullptr);
}

// A stroke over the dialog with the stroke button: right to left cancels,
// left to right confirms.
TEST_F(FilterDialogTest, StrokesActAsOkAndCancel) {
  frame.Settings().SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  qeObjectFilter& filter = *board->GetObjectFilter();
  // A level stroke made of a press, ten moves and a release, all sent to the dialog window itself.
  auto Swipe = [&](int32_t from, int32_t to) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Middle;
    e.x = from;
    e.y = 50;
    plat::ui::DeliverInput(dialog->Window()->Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::MouseMove;
    // A move reports no button of its own; the middle button is put back for the release.
    e.button = plat::ui::InputEvent::Button::None;
    for (int32_t i = 1; i <= 10; ++i) {
      // Multiplying before dividing makes the last step land exactly on the end: from 180 to 10
      // the points are 163, 146 and so on down to 10.
      e.x = from + (to - from) * i / 10;
      plat::ui::DeliverInput(dialog->Window()->Handle(), e);
    }
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    e.button = plat::ui::InputEvent::Button::Middle;
    plat::ui::DeliverInput(dialog->Window()->Handle(), e);
  };
  Bind(board.get());
  Click("Vias");
  Swipe(180, 10);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_TRUE(filter.Lookup(0x01020203, kAll));  // cancelled
  // The first stroke hid the dialog and brought vias back, so the same click switches them off
  // again and only the direction of the stroke differs.
  Bind(board.get());
  Click("Vias");
  Swipe(10, 180);
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_FALSE(filter.Lookup(0x01020203, kAll));  // kept
  EXPECT_EQ(plat::ui::Widget::Focused(), board.get());
}

// The wheel over the dialog turns as if over the active view.
TEST_F(FilterDialogTest, WheelGoesToTheActiveView) {
  Bind(board.get());
  std::vector<int32_t> wheels;
  // Only watches: it returns false for every event and notes just the wheel turns that arrive at
  // the board view.
  const int32_t token = plat::ui::AddInputFilter([&](plat::ui::Widget& target, const plat::ui::InputEvent& e) {
    if (&target == board.get() && e.kind == plat::ui::InputEvent::Kind::Wheel) wheels.push_back(e.wheelDelta);
    return false;
  });
  plat::ui::InputEvent e;
  e.kind = plat::ui::InputEvent::Kind::Wheel;
  e.wheelDelta = 120;
  // Sent to the grid, a child of the dialog, since that is what lies under the pointer most of the
  // time.
  plat::ui::DeliverInput(dialog->GetGrid()->Handle(), e);
  // The watcher holds references to locals of this test, so it has to be gone before they are.
  plat::ui::RemoveInputFilter(token);
  // Exactly one entry: the turn is passed on once, with its delta unchanged.
  EXPECT_EQ(wheels, std::vector<int32_t>{120});
  EXPECT_EQ(plat::ui::Widget::Focused(), board.get());
}

}  // namespace
}  // namespace qeTest
