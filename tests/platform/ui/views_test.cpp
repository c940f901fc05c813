// Tree, grid and property list.
#include <functional>

#include "platform/ui/driver.h"
#include "platform/ui/grid.h"
#include "platform/ui/proplist.h"
#include "platform/ui/tree.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using Views = UiTest;

// One selection notice: the item that had the caret before, the one that has it after, and the
// cause. The default comparison lets a whole list of notices be checked at once; 0 stands for no
// item.
struct SelEvent {
  TreeItem before, after;
  SelectCause cause;
  bool operator==(const SelEvent&) const = default;
};

// Selects by program, mouse and key in turn, and checks the selected set and the notices
// separately, since the caret can move to an item that is leaving the selection.
TEST_F(Views, TreeSelectionEventsCarryTheirCause) {
  Widget root("Pane", nullptr);
  TreeView tree(&root, 7, true);
  TreeItem board = tree.Insert(0, "Board");
  TreeItem a = tree.Insert(board, "U1");
  TreeItem b = tree.Insert(board, "U2");
  TreeItem c = tree.Insert(board, "U3");
  TreeItem sheet = tree.Insert(0, "Sheet");
  // An unknown parent adds nothing and answers 0, the same value that means the top level when
  // given as a parent.
  EXPECT_EQ(tree.Insert(999, "orphan"), 0);
  // The branch must be open, or the row positions computed below would fall on other items.
  tree.Expand(board, true);
  std::vector<SelEvent> events;
  tree.onSelChanged = [&](TreeItem x, TreeItem y, SelectCause why) { events.push_back({x, y, why}); };

  tree.Select(a);  // by the program
  InputEvent click;
  click.kind = InputEvent::Kind::ButtonDown;
  click.button = InputEvent::Button::Left;
  click.x = 60;
  click.y = 3 * tree.RowHeight() + 2;  // rows: Board, U1, U2, U3, Sheet
  // With Shift the click on U3 selects everything from the item selected before, U1, down to it.
  click.modifiers = kModShift;
  DeliverInput(tree.Handle(), click);
  EXPECT_EQ(tree.Selection(), (std::vector<TreeItem>{a, b, c}));
  click.modifiers = kModControl;
  // The first pixel of row 2 already belongs to that row.
  click.y = 2 * tree.RowHeight();
  DeliverInput(tree.Handle(), click);  // U2 leaves the selection
  EXPECT_EQ(tree.Selection(), (std::vector<TreeItem>{a, c}));
  InputEvent key;
  key.kind = InputEvent::Kind::KeyDown;
  key.key = kKeyDown;
  // The step starts at the caret, which stayed on U2 although U2 was deselected, so Down reaches
  // U3 and selects it alone.
  DeliverInput(tree.Handle(), key);
  EXPECT_EQ(tree.Caret(), c);
  EXPECT_EQ(tree.Selection(), (std::vector<TreeItem>{c}));
  // The third notice names U2 as the new caret even though that click took it out of the
  // selection.
  const std::vector<SelEvent> expected = {
      {0, a, SelectCause::Program},
      {a, c, SelectCause::Mouse},
      {c, b, SelectCause::Mouse},
      {b, c, SelectCause::Keyboard},
  };
  EXPECT_EQ(events, expected);
  // Deleting the selected branch tells of the change too.
  tree.Delete(board);
  EXPECT_TRUE(tree.Selection().empty());
  // The caret was on U3 inside the deleted branch, so the notice goes from U3 to none and counts
  // as made by the program.
  EXPECT_EQ(events.back(), (SelEvent{c, 0, SelectCause::Program}));
  EXPECT_FALSE(tree.Exists(b));
  EXPECT_EQ(tree.VisibleItems(), (std::vector<TreeItem>{sheet}));
}

TEST_F(Views, TreeHitTestAndLabelEdit) {
  Widget root("Pane", nullptr);
  TreeView tree(&root, 7);
  TreeItem top = tree.Insert(0, "Layers");
  TreeItem inner = tree.Insert(top, "Inner 1");
  int32_t h = tree.RowHeight();
  EXPECT_EQ(tree.HitTest(5, 1).item, top);
  EXPECT_EQ(tree.HitTest(5, h + 1).item, 0);  // collapsed: one row only
  tree.Expand(top, true);
  // One level down the label starts further right: the row is found at kIndent + 5, but the label
  // only at twice kIndent.
  TreeHit hit = tree.HitTest(TreeView::kIndent + 5, h + 1);
  EXPECT_EQ(hit.item, inner);
  EXPECT_FALSE(hit.onLabel);  // still in the indent of level 1
  EXPECT_TRUE(tree.HitTest(2 * TreeView::kIndent, h + 1).onLabel);
  EXPECT_EQ(tree.HitTest(5, -1).item, 0);
  // Edits: refused, cancelled, rejected by the owner, taken.
  tree.onBeginEdit = [&](TreeItem i) { return i != top; };
  tree.onEndEdit = [](TreeItem, const std::string& t) { return !t.empty(); };
  EXPECT_FALSE(tree.BeginLabelEdit(top));
  ASSERT_TRUE(tree.BeginLabelEdit(inner));
  EXPECT_FALSE(tree.BeginLabelEdit(inner));  // one edit at a time
  // Null stands for a cancelled edit. It answers false like a rejected text, and both leave the
  // old label.
  EXPECT_FALSE(tree.EndLabelEdit(nullptr));
  std::string empty, name = "GND";
  tree.BeginLabelEdit(inner);
  EXPECT_FALSE(tree.EndLabelEdit(&empty));
  EXPECT_EQ(tree.ItemText(inner), "Inner 1");
  // F2 edits the item with the caret, so the item is selected first.
  tree.Select(inner);
  InputEvent f2;
  f2.kind = InputEvent::Kind::KeyDown;
  f2.key = kKeyF2;
  DeliverInput(tree.Handle(), f2);
  EXPECT_EQ(tree.Editing(), inner);
  EXPECT_TRUE(tree.EndLabelEdit(&name));
  EXPECT_EQ(tree.ItemText(inner), "GND");
}

struct GridFixture : UiTest {
  // The base goes first because it resets the kit; widgets made before that would not survive in
  // the fresh window table.
  void SetUp() override {
    UiTest::SetUp();
    root = std::make_unique<Widget>("Dialog", nullptr);
    grid = std::make_unique<Grid>(root.get(), 9);
    // The widths put the column edges at 80, 140, 180 and 210. The mouse tests rely on them: x 85
    // is column 1, x 150 column 2, x 190 column 3.
    grid->AddColumn("Net", 80);
    grid->AddColumn("Length", 60);
    grid->AddColumn("Vias", 40);
    grid->AddColumn("Done", 30);
    const struct {
      const char* net;
      double length;
      int vias;
    } rows[] = {{"GND", 120.5, 12}, {"VCC", 88.25, 4}, {"CLK", 300, 9}};
    for (auto& r : rows) {
      int32_t id = grid->AddRow();
      grid->SetCell(id, 0, GridCell::Text(r.net));
      grid->SetCell(id, 1, GridCell::Number(r.length));
      grid->SetCell(id, 2, GridCell::Integer(r.vias));
      grid->SetCell(id, 3, GridCell::Check(false));
      ids.push_back(id);
    }
  }
  // The grid goes before its parent, and both before the kit is reset. Left to the destructor of
  // the fixture, they would be destroyed only after the reset.
  void TearDown() override {
    grid.reset();
    root.reset();
    UiTest::TearDown();
  }
  std::unique_ptr<Widget> root;
  std::unique_ptr<Grid> grid;
  // Row ids in the order of adding: GND, VCC, CLK. They stay with their rows, while a row's index
  // changes with sorting and filtering.
  std::vector<int32_t> ids;
};

TEST_F(GridFixture, OverlappingMergeIsRefused) {
  struct Case {
    const char* name;
    GridRange r;
    bool merged;
  };
  // The cases build on each other, since accepted merges stay in the grid. The ranges read left,
  // top, right, bottom: the first covers columns 1 to 3 of row 0 once its corners are put in
  // order, the third column 0 of rows 1 and 2, and the last takes the block that is left.
  const Case cases[] = {
      {"caption row, corners swapped", {3, 0, 1, 0}, true},
      {"overlaps the caption", {0, 0, 1, 1}, false},
      {"touches but does not overlap", {0, 1, 0, 2}, true},
      {"inside the first", {2, 0, 2, 0}, false},
      {"negative", {-1, 2, 1, 2}, false},
      {"past the last row", {1, 2, 2, 3}, false},
      {"past the last column", {3, 1, 4, 2}, false},
      {"one cell", {1, 1, 1, 1}, false},
      {"fills the rest", {1, 1, 3, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grid->Merge(c.r.left, c.r.top, c.r.right, c.r.bottom), c.merged);
  }
  ASSERT_EQ(grid->Merged().size(), 3u);
  EXPECT_EQ(grid->Merged()[0].left, 1);
  EXPECT_EQ(grid->Merged()[0].right, 3);
  // The row comes first here, unlike in a range: row 0, column 2 lies in the first merge, while
  // row 0, column 0 was never merged.
  EXPECT_EQ(grid->MergedAt(0, 2), &grid->Merged()[0]);
  EXPECT_EQ(grid->MergedAt(0, 0), nullptr);
}

TEST_F(GridFixture, ExportWithTitlesAndMergedCells) {
  EXPECT_EQ(grid->ExportText({0, 0, 2, 2}, true),
            "Net\tLength\tVias\r\nGND\t120.5\t12\r\nVCC\t88.25\t4\r\nCLK\t300\t9\r\n");
  // The corners are swapped, so columns 1 and 2 of row 1 must still come out from left to right.
  EXPECT_EQ(grid->ExportText({2, 1, 1, 1}, false, ","), "88.25,4\r\n");
  // Only the first cell of a merge carries text. The covered one exports as empty but keeps its
  // tab, so later columns stay aligned.
  grid->Merge(1, 0, 2, 0);
  EXPECT_EQ(grid->ExportText({0, 0, 2, 0}, false), "GND\t120.5\t\r\n");
  // Past the end is cut to the grid.
  EXPECT_EQ(grid->ExportText({3, 2, 9, 9}, false), "0\r\n");
  // The via counts sort as numbers: 4, 9, 12. As text, 12 would come first and GND with it.
  grid->Sort(2, true);
  EXPECT_EQ(grid->ExportText({0, 0, 0, 2}, false), "VCC\r\nCLK\r\nGND\r\n");
  EXPECT_TRUE(grid->Merged().empty());  // the rows under a merge moved
}

TEST_F(GridFixture, InPlaceEditsParseTheirTypeAndFireEvents) {
  // The events name the row by its id, so the second row, ids[1], appears as 2.
  std::vector<std::string> events;
  grid->onBeginEdit = [&](int32_t r, int32_t c) { events.push_back("begin " + IntText(r) + "," + IntText(c)); };
  grid->onEndEdit = [&](int32_t r, int32_t c) { events.push_back("end " + IntText(r) + "," + IntText(c)); };
  grid->onCellChanged = [&](int32_t r, int32_t c) { events.push_back("changed " + IntText(r) + "," + IntText(c)); };
  int32_t row = ids[1];
  ASSERT_TRUE(grid->BeginEdit(row, 2));
  // "4x" is refused and leaves the editor open with no event, so the same edit can go on; the
  // blanks around 6 are dropped.
  std::string bad = "4x", good = " 6 ";
  EXPECT_FALSE(grid->EndEdit(&bad));
  EXPECT_TRUE(grid->Editing());
  EXPECT_TRUE(grid->EndEdit(&good));
  EXPECT_EQ(grid->Cell(row, 2)->integer, 6);
  EXPECT_FALSE(grid->BeginEdit(row, 3));  // a check box toggles instead
  // A click on a check reports a change without a begin or an end, because no editor opens.
  EXPECT_TRUE(grid->ClickCheck(row, 3));
  GridCell locked = GridCell::Options({"Top", "Bottom"}, "Top");
  locked.readOnly = true;
  grid->SetCell(row, 0, locked);
  EXPECT_FALSE(grid->BeginEdit(row, 0));
  grid->SetCell(row, 0, GridCell::Options({"Top", "Bottom"}, "Top"));
  grid->BeginEdit(row, 0);
  std::string option = "Inner";
  // Text outside the options is refused; the null that follows cancels, which gives an end event
  // but no change.
  EXPECT_FALSE(grid->EndEdit(&option));
  EXPECT_FALSE(grid->EndEdit(nullptr));  // cancelled
  EXPECT_EQ(grid->Cell(row, 0)->text, "Top");
  GridCell colour = GridCell::Colour(0x123456);
  EXPECT_EQ(colour.Display(), "#123456");
  EXPECT_TRUE(colour.Parse("#ff0000"));
  EXPECT_EQ(colour.colour, 0xFF0000u);
  EXPECT_FALSE(colour.Parse("red"));
  // The end comes before the change, and the cells set by the program do not appear at all.
  const std::vector<std::string> expected = {"begin 2,2", "end 2,2", "changed 2,2", "changed 2,3",
                                             "begin 2,0", "end 2,0"};
  EXPECT_EQ(events, expected);
}

TEST_F(GridFixture, FilterBarGroupsSubRowsAndSelection) {
  grid->EnableFilterBar(true);
  // A filter matches anywhere in the text and ignores case: "c" keeps VCC and CLK and drops GND.
  grid->SetFilter(0, "c");
  EXPECT_EQ(grid->DisplayRows(), (std::vector<int32_t>{ids[1], ids[2]}));
  grid->SetFilter(0, "");
  // A sub row stands directly below its parent, so its index is 1, and collapsing the parent takes
  // it off the display.
  int32_t sub = grid->AddRow(ids[0]);
  grid->SetCell(sub, 0, GridCell::Text("GND.1"));
  EXPECT_EQ(grid->DisplayIndex(sub), 1);
  grid->Expand(ids[0], false);
  EXPECT_EQ(grid->DisplayIndex(sub), -1);
  int32_t group = grid->AddGroup("Power");
  EXPECT_TRUE(grid->IsGroup(group));
  EXPECT_FALSE(grid->BeginEdit(group, 0));
  std::vector<std::pair<int32_t, int32_t>> changes;
  grid->onChangeSelection = [&](int32_t n, int32_t o) { changes.emplace_back(n, o); };
  grid->SetCurrent(ids[2], 1);
  // The event speaks of rows, so a move to another column of the same row is silent.
  grid->SetCurrent(ids[2], 2);  // same row: no event
  // Deleting the current row reports the change to 0, meaning no row, with the deleted id as the
  // old one.
  grid->DeleteRow(ids[2]);
  EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{{ids[2], 0}, {0, ids[2]}}));
}

// The shown rows are kept between queries; every change a filter decides
// by must show or hide rows at once, whichever way it reached the cells.
TEST_F(GridFixture, FilteredRowsFollowEveryWayACellChanges) {
  grid->EnableFilterBar(true);
  // Shared by two cases: the third stores the new group's id, the fourth expects it to be the only
  // row shown.
  int32_t group = 0;
  // The cases run in this order and each starts from the cells the former one left: once VCC has
  // become VDD, the filter "c" finds only CLK in the third case as well.
  const struct {
    const char* what;
    int32_t col;
    const char* filter;
    std::function<std::vector<int32_t>()> change;  // answers the rows then shown
  } cases[] = {
      {"an in-place edit", 0, "c",
       [&] {
         EXPECT_TRUE(grid->BeginEdit(ids[1], 0));
         const std::string typed = "VDD";
         EXPECT_TRUE(grid->EndEdit(&typed));
         return std::vector<int32_t>{ids[2]};
       }},
      {"a check click", 3, "1",
       [&] {
         EXPECT_TRUE(grid->ClickCheck(ids[0], 3));
         return std::vector<int32_t>{ids[0]};
       }},
      {"a group added", 0, "c",
       [&] {
         group = grid->AddGroup("Power");
         return std::vector<int32_t>{ids[2], group};
       }},
      {"the filtered column added", 4, "x",
       [&] {
         grid->AddColumn("Layer", 40);  // its empty cells fail the filter; groups stay
         return std::vector<int32_t>{group};
       }},
  };
  for (const auto& c : cases) {
    grid->SetFilter(c.col, c.filter);
    // This query makes the grid keep its list. Without it the next query would be computed afresh,
    // and a list that went stale would go unnoticed.
    const std::vector<int32_t> before = grid->DisplayRows();  // kept from here
    const std::vector<int32_t> expected = c.change();
    EXPECT_NE(grid->DisplayRows(), before) << c.what;
    EXPECT_EQ(grid->DisplayRows(), expected) << c.what;
    grid->SetFilter(c.col, "");
  }
}

TEST_F(GridFixture, MouseAndKeysMoveTheCurrentCell) {
  Font f;
  f.height = 15;
  grid->SetFont(f);  // rows of 20 pixels under a 20-pixel header
  EXPECT_EQ(grid->HitTestColumn(85), 1);
  EXPECT_EQ(grid->HitTestColumn(300), -1);
  EXPECT_EQ(grid->HitTestRow(10), -1);
  EXPECT_EQ(grid->HitTestRow(45), 1);
  // The header and three rows end at 20 + 3 * 20 = 80, so 80 is the first pixel below the last
  // row.
  EXPECT_EQ(grid->HitTestRow(80), -1);
  // A row of two lines is two rows high: its lower line is still it, the
  // rows after it move down, scrolled or not.
  struct HitCase {
    // With two lines the first row covers y 20 to 59, the second 60 to 79 and the third 80 to 99.
    // Scrolled by 30, y 45 lies 45 - 20 + 30 = 55 pixels into the rows and so in the second; y 85
    // lies 95 in, past their 80 pixels.
    int32_t y, scroll, index;
  } cases[] = {{25, 0, 0}, {55, 0, 0}, {65, 0, 1}, {85, 0, 2}, {100, 0, -1}, {25, 30, 0}, {45, 30, 1}, {85, 30, -1}};
  ASSERT_TRUE(grid->SetRowLines(ids[0], 2));
  for (const HitCase& c : cases) {
    InputEvent scroll;
    scroll.kind = InputEvent::Kind::VScroll;
    scroll.scrollPos = c.scroll;
    DeliverInput(grid->Handle(), scroll);
    EXPECT_EQ(grid->HitTestRow(c.y), c.index) << "y " << c.y << " scrolled " << c.scroll;
  }
  InputEvent unscroll;
  unscroll.kind = InputEvent::Kind::VScroll;
  unscroll.scrollPos = 0;
  DeliverInput(grid->Handle(), unscroll);
  // Back to one line and no scrolling, because the clicks below count on equal rows of 20 pixels.
  ASSERT_TRUE(grid->SetRowLines(ids[0], 1));
  grid->SetFixedRowHeights(20, 30);
  EXPECT_EQ(grid->LargeRowHeight(), 30);
  InputEvent click;
  click.kind = InputEvent::Kind::ButtonDown;
  click.button = InputEvent::Button::Left;
  click.x = 5;
  click.y = 25;
  DeliverInput(grid->Handle(), click);
  EXPECT_EQ(grid->CurrentRow(), ids[0]);
  click.x = 150;
  // y 65 lies 45 pixels below the header, so in row 2; with x 150 in column 2 the range runs from
  // the first click's cell to 2, 2.
  click.y = 65;
  click.modifiers = kModShift;
  DeliverInput(grid->Handle(), click);
  ASSERT_EQ(grid->SelectionRanges().size(), 1u);
  EXPECT_EQ(grid->SelectionRanges()[0].right, 2);
  EXPECT_EQ(grid->SelectionRanges()[0].bottom, 2);
  EXPECT_EQ(grid->CurrentRow(), ids[0]);  // Shift widens, the current cell stays
  EXPECT_EQ(grid->LastSelected(), std::make_pair(ids[2], 2));
  InputEvent key;
  key.kind = InputEvent::Kind::KeyDown;
  // Keys start from the current cell, row 0 and column 0, and not from the far end of the range,
  // so Down and Right lead to row 1, column 1.
  key.key = kKeyDown;
  DeliverInput(grid->Handle(), key);
  key.key = kKeyRight;
  DeliverInput(grid->Handle(), key);
  EXPECT_EQ(grid->CurrentRow(), ids[1]);
  EXPECT_EQ(grid->CurrentColumn(), 1);
  click.kind = InputEvent::Kind::DoubleClick;
  click.modifiers = 0;
  // The point lies in the check column of the first row, so the double click ticks the cell
  // instead of opening an editor.
  click.x = 190;
  click.y = 25;
  DeliverInput(grid->Handle(), click);
  EXPECT_TRUE(grid->Cell(ids[0], 3)->check);
  grid->SetZoomRange(4.0, 0.1);
  // A zoom beyond the range answers false but is still applied as far as the limit, here 4.0.
  EXPECT_FALSE(grid->SetZoom(9));
  EXPECT_EQ(grid->Zoom(), 4.0);
  // Clearing the selection drops the current cell too: the current row becomes 0, and the last
  // selected row -1.
  grid->ClearSelection();
  EXPECT_EQ(grid->CurrentRow(), 0);
  EXPECT_EQ(grid->LastSelected().first, -1);
}

// Counts what a screen would receive of the row list.
struct RowListCounter : RecordingPresenter {
  void OnChange(const ModelChange& c) override {
    // The base still has to see the change, or the mirror checked at the end would fall behind.
    RecordingPresenter::OnChange(c);
    if (c.key == "rows") {
      ++publishes;
      characters += static_cast<int64_t>(c.value.size());
    }
  }
  int64_t publishes = 0, characters = 0;
};

// While a bracket is open the row list is held back, and the outermost end sends it once. Emptying
// the grid must likewise send a single list and leave nothing of the old content behind.
TEST_F(GridFixture, FillBracketPublishesTheRowListOnceAndDeleteAllIsWhole) {
  RowListCounter screen;
  SetPresenter(&screen);
  grid->EnableFilterBar(true);
  grid->SetFilter(0, "n");  // a filter makes every SetCell re-test the rows
  // Setting the filter may have published already, so counting starts after it.
  screen.publishes = screen.characters = 0;
  grid->BeginUpdate();
  grid->BeginUpdate();  // nested brackets publish at the outer end
  for (int i = 0; i < 300; ++i) {
    int32_t id = grid->AddRow();
    grid->SetCell(id, 0, GridCell::Text(i % 2 ? "net" : "via"));
  }
  grid->EndUpdate();
  // The inner end publishes nothing, and the "updating" property stays at 1 until the outer
  // bracket closes.
  EXPECT_EQ(screen.publishes, 0);
  EXPECT_EQ(grid->Prop("updating"), "1");
  grid->EndUpdate();
  EXPECT_EQ(screen.publishes, 1);
  EXPECT_EQ(grid->Prop("updating"), "");
  EXPECT_EQ(grid->DisplayRows().size(), 151u);  // GND and the 150 "net" rows
  EXPECT_EQ(grid->DisplayIndex(ids[0]), 0);
  EXPECT_EQ(grid->DisplayIndex(ids[1]), -1);  // VCC has no n... filtered out
  ASSERT_TRUE(grid->Merge(0, 1, 2, 1));
  grid->SetCurrent(ids[0], 1);
  // Starts at -1 because 0 is the expected answer; a handler that was never called would show.
  int32_t changedTo = -1;
  grid->onChangeSelection = [&](int32_t now, int32_t) { changedTo = now; };
  screen.publishes = 0;
  grid->DeleteAll();
  EXPECT_EQ(screen.publishes, 1);
  EXPECT_EQ(changedTo, 0);
  EXPECT_TRUE(grid->DisplayRows().empty());
  EXPECT_TRUE(grid->Merged().empty());
  // No cell, group or merge is left behind, on the screen or in the model.
  for (const auto* props : {&screen.Mirror().at(grid->Handle()), &grid->Props()})
    for (const auto& [key, value] : *props)
      EXPECT_FALSE(key.starts_with("merged.") || key.starts_with("current") || key.starts_with("group.")) << key;
  EXPECT_NE(grid->AddRow(), 0);
  // The presenter is local while the grid belongs to the fixture and is destroyed later, in
  // TearDown, when it would report to a presenter that no longer exists.
  SetPresenter(nullptr);
}

// A refill after a large list was indexed: the old index is dropped whole
// (not swept once per added row) and the new rows index from 0 again.
TEST_F(GridFixture, RefillAfterALargeIndexedListIndexesTheNewRows) {
  grid->BeginUpdate();
  for (int i = 0; i < 5000; ++i) grid->AddRow();
  grid->EndUpdate();
  const int32_t last = grid->DisplayRows().back();
  // Asking for an index makes the grid index the whole list, here 5003 rows, so the last one
  // answers 5002.
  ASSERT_EQ(grid->DisplayIndex(last), static_cast<int32_t>(grid->DisplayRows().size()) - 1);
  // The first pass drops the index of the long list, the second that of a short one; the old last
  // row must stay unknown in both.
  for (int pass = 0; pass < 2; ++pass) {
    grid->DeleteAll();
    grid->BeginUpdate();
    std::vector<int32_t> added;
    for (int i = 0; i < 3; ++i) added.push_back(grid->AddRow());
    grid->EndUpdate();
    EXPECT_EQ(grid->DisplayRows(), added) << pass;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(grid->DisplayIndex(added[static_cast<size_t>(i)]), i) << pass;
    EXPECT_EQ(grid->DisplayIndex(last), -1) << pass;
  }
}

TEST_F(GridFixture, RowsAddedAnywhereShowInDepthFirstOrder) {
  grid->EnableFilterBar(true);
  grid->SetFilter(0, "x");  // rows stay only with an x in column 0
  grid->DeleteAll();
  std::vector<int32_t> shownNow;
  // A new row starts with an empty cell, which the filter refuses, so it can show only once its
  // text is set. Adding and showing are thus two separate changes for the grid to place.
  auto add = [&](int32_t parent, const char* text) {
    int32_t id = grid->AddRow(parent);
    grid->SetCell(id, 0, GridCell::Text(text));
    return id;
  };
  grid->BeginUpdate();
  int32_t a = add(0, "x a");
  int32_t a1 = add(a, "x a1");
  int32_t b = add(0, "x b");
  int32_t a2 = add(a, "x a2");   // under a row that is no longer last
  int32_t b1 = add(b, "b1");     // filtered out
  int32_t b2 = add(b, "x b2");
  // Collapsed while it still has no children, so the row added next must start out hidden.
  grid->Expand(b2, false);
  int32_t b21 = add(b2, "x b21");  // under a collapsed row
  int32_t c = add(0, "x c");
  grid->EndUpdate();
  (void)b1;
  (void)b21;
  // The late child of a comes before b, b1 fails the filter and b21 sits under a collapsed row.
  // Without the filter b1 returns, but b21 stays hidden.
  const std::vector<int32_t> expected{a, a1, a2, b, b2, c};
  EXPECT_EQ(grid->DisplayRows(), expected);
  EXPECT_EQ(grid->DisplayIndex(c), 5);
  grid->SetFilter(0, "");
  EXPECT_EQ(grid->DisplayRows(), (std::vector<int32_t>{a, a1, a2, b, b1, b2, c}));
}

TEST_F(GridFixture, ReadOnlySingleSelectionScrollAndComboNotices) {
  Font f;
  f.height = 15;
  grid->SetFont(f);  // rows of 20 pixels under a 20-pixel header
  auto click = [&](int32_t x, int32_t y, uint32_t mods = 0, InputEvent::Kind kind = InputEvent::Kind::ButtonDown) {
    InputEvent e;
    e.kind = kind;
    e.button = InputEvent::Button::Left;
    e.x = x;
    e.y = y;
    e.modifiers = mods;
    DeliverInput(grid->Handle(), e);
  };
  // A read-only grid flips no check cell, by click or by double click.
  click(190, 25, 0, InputEvent::Kind::DoubleClick);
  EXPECT_TRUE(grid->Cell(ids[0], 3)->check);
  // The double click ticked the cell and this click clears it again, so a flip made while
  // read-only would show as ticked.
  EXPECT_TRUE(grid->ClickCheck(ids[0], 3));
  grid->SetReadOnly(true);
  click(190, 25, 0, InputEvent::Kind::DoubleClick);
  EXPECT_FALSE(grid->ClickCheck(ids[0], 3));
  EXPECT_FALSE(grid->Cell(ids[0], 3)->check);
  EXPECT_FALSE(grid->BeginEdit(ids[0], 0));
  grid->SetReadOnly(false);

  grid->SetSingleSelection(true);
  click(5, 25);
  click(150, 65, kModShift);
  ASSERT_EQ(grid->SelectionRanges().size(), 1u);
  EXPECT_EQ(grid->SelectionRanges()[0].top, grid->SelectionRanges()[0].bottom);
  EXPECT_EQ(grid->CurrentRow(), ids[2]);  // Shift is a plain click here
  // A range of three rows is cut to its top row instead of being refused.
  grid->AddSelectionRange(GridRange{0, 0, 2, 2});
  ASSERT_EQ(grid->SelectionRanges().size(), 1u);
  EXPECT_EQ(grid->SelectionRanges()[0].bottom, 0);

  InputEvent scroll;
  scroll.kind = InputEvent::Kind::VScroll;
  scroll.scrollCode = kScrollLineDown;
  scroll.scrollPos = 20;  // one row scrolled away
  EXPECT_TRUE(DeliverInput(grid->Handle(), scroll));
  // Scrolled by 20, y 25 lies 25 pixels into the rows and so in the second; y 65 lies 65 in, past
  // the 60 pixels of the three rows.
  EXPECT_EQ(grid->HitTestRow(25), 1);
  EXPECT_EQ(grid->HitTestRow(65), -1);
  scroll.kind = InputEvent::Kind::HScroll;
  scroll.scrollPos = 80;
  DeliverInput(grid->Handle(), scroll);
  // Scrolled by the full width of the first column, x 5 stands for 85 and falls into column 1.
  EXPECT_EQ(grid->HitTestColumn(5), 1);

  struct ComboGrid : Grid {
    using Grid::Grid;
    // Records which notices get through, so the one sent before an editor is open must be missing
    // from the list.
    void OnInplaceCombo(ComboNotify code) override { seen.push_back(code); }
    std::vector<ComboNotify> seen;
  } combo(root.get(), 10);
  combo.AddColumn("Layer", 80);
  int32_t row = combo.AddRow();
  combo.SetCell(row, 0, GridCell::Options({"Top", "Bottom"}, "Top"));
  combo.InplaceComboNotify(Grid::ComboNotify::CloseUp);  // no editor open: nothing
  ASSERT_TRUE(combo.BeginEdit(row, 0));
  combo.InplaceComboNotify(Grid::ComboNotify::SelEndOk);
  combo.InplaceComboNotify(Grid::ComboNotify::KillFocus);
  EXPECT_EQ(combo.seen, (std::vector<Grid::ComboNotify>{Grid::ComboNotify::SelEndOk, Grid::ComboNotify::KillFocus}));
}

TEST_F(Views, PropertyListEditsHonourFlagsAndKinds) {
  Widget root("Pane", nullptr);
  PropertyList list(&root, 3);
  int32_t g = list.AddGroup("Display");
  EXPECT_EQ(list.Add(5, "x", PropertyKind::Text, ""), 0);
  int32_t layer = list.Add(g, "Layer", PropertyKind::Options, "Top", {"Top", "Bottom"});
  int32_t colour = list.Add(g, "Colour", PropertyKind::Colour, "#FF0000");
  int32_t name = list.Add(g, "Name", PropertyKind::Text, "U1", {}, kPropReadOnly);
  int32_t width = list.Add(g, "Width", PropertyKind::Number, "0.2");
  std::vector<std::string> changes;
  list.onChanged = [&](int32_t id, const std::string& a, const std::string& b) {
    changes.push_back(list.Name(id) + ":" + a + ">" + b);
  };
  struct Case {
    int32_t id;
    const char* value;
    bool taken;
  };
  // Setting "Bottom" twice is accepted both times but reported only once, because the second
  // changes nothing. A colour must be written as hex digits and a number with a point, and the
  // read-only name refuses the user.
  const Case cases[] = {
      {layer, "Inner", false}, {layer, "Bottom", true}, {layer, "Bottom", true},
      {colour, "#00ff00", true}, {colour, "green", false}, {name, "U2", false},
      {width, "0.25", true}, {width, "1,5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(list.Edit(c.id, c.value), c.taken) << list.Name(c.id) << " " << c.value;
  EXPECT_EQ(changes, (std::vector<std::string>{"Layer:Top>Bottom", "Colour:#FF0000>#00ff00", "Width:0.2>0.25"}));
  // The read-only flag binds the user's edits only, and a value set by the program raises no
  // change notice.
  list.SetValue(name, "U9");  // the program may
  EXPECT_EQ(list.Value(name), "U9");
  EXPECT_EQ(changes.size(), 3u);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
