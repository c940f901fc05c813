// A grid emptied and filled again inside one fill bracket: the new rows
// start from clean cells although they take over the dropped rows' storage,
// and the shown-row index a look-up built is dropped with the rows.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/grid.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using GridRefill = UiTest;

TEST_F(GridRefill, RowsOfARefillStartCleanWhateverTheDroppedRowsHeld) {
  Widget root("Pane", nullptr);
  Grid grid(&root, 3);
  for (const char* title : {"Net", "Kind", "Done", "Colour"}) grid.AddColumn(title, 50);
  for (int i = 0; i < 3; ++i) {
    const int32_t row = grid.AddRow();
    GridCell name = GridCell::Text("a long net name that does not fit a short string " + std::to_string(i));
    name.backColour = 0x112233;
    name.textColour = 0x445566;
    name.readOnly = true;
    name.image = 2;
    grid.SetCell(row, 0, name);
    grid.SetCell(row, 1, GridCell::Options({"in", "out"}, "out"));
    grid.SetCell(row, 2, GridCell::Check(true));
    grid.SetCell(row, 3, GridCell::Colour(0xFF0000));
  }
  // A look-up of a row's place keeps an index of the shown rows.
  ASSERT_EQ(grid.DisplayIndex(grid.DisplayRows().back()), 2);
  struct Case {
    const char* what;
    bool newColumns;
    int32_t rows;
  };
  for (const Case& c : {Case{"same columns, fewer rows", false, 2}, Case{"same columns, more rows", false, 5},
                        Case{"columns made again", true, 4}}) {
    SCOPED_TRACE(c.what);
    grid.BeginUpdate();
    grid.DeleteAll();
    if (c.newColumns) {
      grid.RemoveColumns();
      for (const char* title : {"Net", "Pins", "Vias", "Guides", "Colour", "Sheet"}) grid.AddColumn(title, 40);
    }
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < c.rows; ++i) {
      ids.push_back(grid.AddRow());
      grid.SetCell(ids.back(), 1, GridCell::Text("n" + std::to_string(i)));
    }
    grid.EndUpdate();
    ASSERT_EQ(grid.DisplayRows(), ids);
    for (int32_t i = 0; i < c.rows; ++i) {
      EXPECT_EQ(grid.DisplayIndex(ids[static_cast<size_t>(i)]), i);
      for (int32_t col = 0; col < grid.ColumnCount(); ++col) {
        const GridCell* cell = grid.Cell(ids[static_cast<size_t>(i)], col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type, CellType::Text);
        EXPECT_EQ(cell->text, col == 1 ? "n" + std::to_string(i) : "");
        EXPECT_TRUE(cell->options.empty());
        EXPECT_FALSE(cell->check);
        EXPECT_FALSE(cell->readOnly);
        EXPECT_EQ(cell->backColour, -1);
        EXPECT_EQ(cell->textColour, -1);
        EXPECT_EQ(cell->image, -1);
      }
    }
    // A row id is never named twice: the dropped rows are gone.
    EXPECT_EQ(grid.Cell(1, 0), nullptr);
  }
}

// Rows added with their cells: the cells given land in the first columns
// (the rest clean, also over a dropped row's storage), cells beyond the
// columns are left out, and the filters judge the row by them at once.
TEST_F(GridRefill, RowsAddedWithTheirCells) {
  Widget root("Pane", nullptr);
  Grid grid(&root, 3);
  for (const char* title : {"Net", "Pins", "Colour"}) grid.AddColumn(title, 50);
  for (int i = 0; i < 2; ++i) {
    const int32_t row = grid.AddRow();
    for (int32_t col = 0; col < 3; ++col) grid.SetCell(row, col, GridCell::Options({"a", "b"}, "b"));
  }
  grid.EnableFilterBar(true);
  grid.SetFilter(0, "n");
  grid.BeginUpdate();
  grid.DeleteAll();
  std::vector<int32_t> ids;
  for (const char* name : {"net1", "via", "net2"}) {
    GridCell cells[4] = {GridCell::Text(name), GridCell::Text("7"), GridCell::Text("x"), GridCell::Text("beyond")};
    const size_t count = std::string(name) == "net2" ? 2 : 4;
    ids.push_back(grid.AddRow(0, cells, count));
  }
  grid.EndUpdate();
  EXPECT_EQ(grid.DisplayRows(), (std::vector<int32_t>{ids[0], ids[2]}));  // "via" has no n
  EXPECT_EQ(grid.Cell(ids[0], 2)->text, "x");
  const GridCell* last = grid.Cell(ids[2], 2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->type, CellType::Text);
  EXPECT_EQ(last->text, "");
  EXPECT_TRUE(last->options.empty());
  EXPECT_EQ(grid.Cell(ids[2], 1)->text, "7");
  EXPECT_EQ(grid.Cell(ids[0], 3), nullptr);
  grid.SetFilter(0, "");
  EXPECT_EQ(grid.DisplayRows(), ids);
}

// The place of every row agrees with the shown list after each change that
// moves rows, once a look-up has indexed them; a row that does not exist
// (0 is "none") has no place.
TEST_F(GridRefill, RowPlacesFollowEveryChangeOfTheShownRows) {
  Widget root("Pane", nullptr);
  Grid grid(&root, 3);
  grid.AddColumn("Net", 50);
  auto add = [&](int32_t parent, const std::string& text) {
    const int32_t id = grid.AddRow(parent);
    grid.SetCell(id, 0, GridCell::Text(text));
    return id;
  };
  int32_t top = 0, dropped = 0;
  for (int i = 0; i < 6; ++i) top = add(0, "n" + std::to_string(5 - i));
  auto agree = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::vector<int32_t>& rows = grid.DisplayRows();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(grid.DisplayIndex(rows[i]), static_cast<int32_t>(i));
    EXPECT_EQ(grid.DisplayIndex(0), -1);
    EXPECT_EQ(grid.DisplayIndex(top + 1000), -1);
    if (dropped) {
      EXPECT_EQ(grid.DisplayIndex(dropped), -1);
    }
  };
  agree("filled");
  add(0, "n9");
  agree("a row added at the end");
  const int32_t sub = add(top, "s");
  agree("a sub-row under the last row");
  add(grid.DisplayRows()[1], "t");
  agree("a sub-row in the middle");
  grid.Expand(top, false);
  EXPECT_EQ(grid.DisplayIndex(sub), -1);
  agree("a row folded");
  dropped = grid.DisplayRows()[2];
  grid.DeleteRow(dropped);
  agree("a row deleted");
  grid.Sort(0, true);
  agree("sorted");
  grid.EnableFilterBar(true);
  grid.SetFilter(0, "n");
  agree("filtered");
  grid.BeginUpdate();
  grid.DeleteAll();
  for (int i = 0; i < 3; ++i) top = add(0, "r" + std::to_string(i));
  grid.EndUpdate();
  agree("refilled");
}

}  // namespace
}  // namespace qeLibrary::plat::ui
